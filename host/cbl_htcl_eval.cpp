// cbl_htcl: quoting values for a script, and evaluating scripts for a
// package at global level, with commands found in the package's namespace.
//
// A script of one command whose words are bare (letters, digits, `_`, `:`)
// or double-quoted without substitutions (backslashes only before `\ " [ $`)
// is what quoting with htcl_transform_string produces. Such a literal
// command skips Tcl's script parser: its words are decoded here, exactly as
// Tcl would read them, its command is looked up in the package's namespace
// and then in the global namespace, and Tcl_EvalObjv calls it from the
// global level. Name objects are cached, so Tcl resolves each name once and
// not on every call.
//
// Any other script runs through Tcl_EvalEx in a frame of the package's
// namespace whose caller is the global frame: htcl_tcl_eval applies, with
// TCL_EVAL_GLOBAL, the package's lambda `{} ::htcl::forward <namespace>`,
// whose body (compiled once, kept in the lambda object) calls the helper that
// evaluates the pending script. No `namespace eval` body is compiled per call.
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"

#include <string>

namespace {

/// The characters that a backslash turns back into themselves between double
/// quotes, and that without one would start a substitution or end the word.
bool is_special_in_quotes(char c) { return c == '\\' || c == '"' || c == '[' || c == '$'; }

bool is_bare(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

/// The words of a literal command, each holding a reference.
class HTCL_WORDS {
public:
    static constexpr int MAX_WORDS = 64;

    HTCL_WORDS() = default;
    HTCL_WORDS(const HTCL_WORDS&) = delete;
    HTCL_WORDS& operator=(const HTCL_WORDS&) = delete;
    ~HTCL_WORDS()
    {
        for (int i = 0; i < m_count; ++i) {
            Tcl_DecrRefCount(m_words[i]);
        }
    }
    bool full() const { return m_count == MAX_WORDS; }
    int count() const { return m_count; }
    Tcl_Obj** words() { return m_words; }
    void add(Tcl_Obj* word)
    {
        Tcl_IncrRefCount(word);
        m_words[m_count++] = word;
    }
    void replace_first(Tcl_Obj* word)
    {
        Tcl_IncrRefCount(word);
        Tcl_DecrRefCount(m_words[0]);
        m_words[0] = word;
    }

private:
    Tcl_Obj* m_words[MAX_WORDS];
    int m_count = 0;
};

/// Cuts a literal command into words (see the top of this file); false for
/// any other script.
bool split_literal_command(const std::string& script, std::string& text, HTCL_WORDS& words)
{
    const size_t n = script.size();
    size_t i = 0;
    while (true) {
        text.clear();
        if (i < n && script[i] == '"') {
            size_t start = ++i;
            for (;; ++i) {
                if (i == n) {
                    return false;
                }
                const char c = script[i];
                if (c == '"') {
                    break;
                }
                if (c == '\\') {
                    if (i + 1 == n || !is_special_in_quotes(script[i + 1])) {
                        return false;
                    }
                    text.append(script, start, i - start);
                    start = ++i;  // the escaped character starts the next run
                } else if (c == '$' || c == '[' || c == '\0') {
                    return false;
                }
            }
            text.append(script, start, i - start);
            ++i;
        } else {
            const size_t start = i;
            while (i < n && is_bare(script[i])) {
                ++i;
            }
            if (i == start) {
                return false;
            }
            text.assign(script, start, i - start);
        }
        if (words.full()) {
            return false;
        }
        words.add(Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
        if (i == n) {
            return true;
        }
        if (script[i] != ' ' || i + 1 == n) {
            return false;
        }
        ++i;
    }
}

/// A command name as seen from one namespace: the candidates tried in order,
/// each an object in which Tcl keeps the command it resolved to.
struct HTCL_NAME {
    std::string m_namespace;
    std::string m_name;
    Tcl_Obj* m_in_namespace = nullptr;  // <namespace>::<name>
    Tcl_Obj* m_global = nullptr;        // ::<name>
};

Tcl_Obj* new_word(const std::string& text)
{
    Tcl_Obj* word = Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
    Tcl_IncrRefCount(word);
    return word;
}

/// Per-thread working state: Tcl objects belong to the thread that made them.
struct HTCL_EVAL_THREAD {
    static constexpr int NAME_CACHE_SIZE = 16;
    HTCL_NAME m_names[NAME_CACHE_SIZE];
    int m_next_name = 0;
    std::string m_text;
    const std::string* m_pending_script = nullptr;  // for the helper
    Tcl_Obj* m_apply = nullptr;

    HTCL_NAME& name(const std::string& ns, const char* text, int length)
    {
        for (HTCL_NAME& entry : m_names) {
            if (entry.m_in_namespace != nullptr && entry.m_name.compare(0, std::string::npos, text, length) == 0
                && entry.m_namespace == ns) {
                return entry;
            }
        }
        HTCL_NAME& entry = m_names[m_next_name];
        m_next_name = (m_next_name + 1) % NAME_CACHE_SIZE;
        if (entry.m_in_namespace != nullptr) {
            Tcl_DecrRefCount(entry.m_in_namespace);
            Tcl_DecrRefCount(entry.m_global);
        }
        entry.m_namespace = ns;
        entry.m_name.assign(text, length);
        const bool qualified = entry.m_name.compare(0, 2, "::") == 0;
        entry.m_in_namespace = new_word(qualified ? entry.m_name : (ns == "::" ? "" : ns) + "::" + entry.m_name);
        entry.m_global = new_word(qualified ? entry.m_name : "::" + entry.m_name);
        return entry;
    }
};

HTCL_EVAL_THREAD& eval_thread()
{
    static thread_local HTCL_EVAL_THREAD the_thread;
    return the_thread;
}

/// Makes the first word name the command found in `ns` or else globally; a
/// name found in neither stays as written, for Tcl's own error.
void resolve_command(Tcl_Interp* interp, HTCL_EVAL_THREAD& thread, const std::string& ns, HTCL_WORDS& words)
{
    int length = 0;
    const char* text = Tcl_GetStringFromObj(words.words()[0], &length);
    const HTCL_NAME& name = thread.name(ns, text, length);
    if (Tcl_GetCommandFromObj(interp, name.m_in_namespace) != nullptr) {
        words.replace_first(name.m_in_namespace);
    } else if (Tcl_GetCommandFromObj(interp, name.m_global) != nullptr) {
        words.replace_first(name.m_global);
    }
}

/// Runs the script through the package's lambda at global level.
int apply_in_namespace(Tcl_Interp* interp, HTCL_EVAL_THREAD& thread, Tcl_Obj* lambda, const std::string& script)
{
    if (thread.m_apply == nullptr) {
        thread.m_apply = new_word("::apply");
    }
    Tcl_Obj* objv[] = {thread.m_apply, lambda};
    const std::string* outer = thread.m_pending_script;
    thread.m_pending_script = &script;
    const int code = Tcl_EvalObjv(interp, 2, objv, TCL_EVAL_GLOBAL);
    thread.m_pending_script = outer;
    return code;
}

} // namespace

void htcl_transform_string(std::string& text)
{
    size_t at = 0;
    while (at < text.size() && !is_special_in_quotes(text[at])) {
        ++at;
    }
    if (at == text.size()) {
        return;
    }
    std::string quoted;
    quoted.reserve(text.size() + 8);
    quoted.append(text, 0, at);
    for (; at < text.size(); ++at) {
        if (is_special_in_quotes(text[at])) {
            quoted += '\\';
        }
        quoted += text[at];
    }
    text.swap(quoted);
}

int htcl_tcl_eval(Tcl_Interp* interp, const std::string& script)
{
    if (HTCL_EVAL_OBSERVER observer = htcl_eval_observer()) {
        observer(script);
    }
    HTCL_EVAL_THREAD& thread = eval_thread();
    const HTCL_SCOPE* scope = htcl_current_scope();
    static const std::string GLOBAL_NAMESPACE = "::";
    HTCL_WORDS words;
    if (split_literal_command(script, thread.m_text, words)) {
        resolve_command(interp, thread, scope != nullptr ? scope->m_namespace : GLOBAL_NAMESPACE, words);
        return Tcl_EvalObjv(interp, words.count(), words.words(), TCL_EVAL_GLOBAL);
    }
    if (scope != nullptr) {
        return apply_in_namespace(interp, thread, scope->m_lambda, script);
    }
    return Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
}

int htcl_forward(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const[])
{
    HTCL_EVAL_THREAD& thread = eval_thread();
    const std::string* script = thread.m_pending_script;
    thread.m_pending_script = nullptr;  // used once: a script cannot call the helper itself
    if (script == nullptr || objc != 1) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s is used by the binding layer only", HTCL_FORWARD_COMMAND));
        return TCL_ERROR;
    }
    return Tcl_EvalEx(interp, script->data(), static_cast<int>(script->size()), 0);
}
