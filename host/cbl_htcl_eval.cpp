// cbl_htcl: quoting values for a script, and evaluating scripts for a
// package at global level, with commands found in the package's namespace.
//
// A script of one command whose words are bare (letters, digits, `_`, `:`)
// or double-quoted without substitutions (backslashes only before `\ " [ $`)
// is what quoting with htcl_transform_string produces, and what forwarding
// commands evaluate on every call. Such a literal command skips Tcl's script
// parser and compiler: its words are decoded here, exactly as Tcl reads them,
// its command is looked up in the package's namespace and then in the global
// namespace, and Tcl_EvalObjv calls it from the global level. The name
// objects are cached, so Tcl resolves a name once, not on every call.
//
// Any other script is evaluated as `namespace eval <namespace> <script>` at
// global level, which Tcl compiles each time (outside a package's command,
// the namespace is the global one and the script runs at global level).
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"

#include <array>
#include <string>

namespace {

// Character classes of the literal-command scanner, one table lookup each.
enum : unsigned char {
    BARE = 1,     // may form a bare word: letters, digits, `_`, `:`
    SPECIAL = 2,  // a backslash turns it back into itself between double quotes:
                  // `\ " [ $`; without one it would start a substitution or end the word
    STOP = 4,     // ends a run of plain text between double quotes: SPECIAL and NUL
};

constexpr std::array<unsigned char, 256> character_classes()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool bare = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                          || c == ':';
        const bool special = c == '\\' || c == '"' || c == '[' || c == '$';
        classes[c] = (bare ? BARE : 0) | (special ? SPECIAL | STOP : 0) | (c == 0 ? STOP : 0);
    }
    return classes;
}
constexpr std::array<unsigned char, 256> CLASSES = character_classes();

bool has_class(char c, unsigned char bits) { return (CLASSES[static_cast<unsigned char>(c)] & bits) != 0; }

bool is_special_in_quotes(char c) { return has_class(c, SPECIAL); }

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

/// The double-quoted word that starts at `i`, decoded, as an object (`empty`
/// for ""); null when it holds a substitution, any other backslash sequence,
/// or NUL, or has no closing quote. `i` moves past the closing quote.
Tcl_Obj* quoted_word(const std::string& script, size_t& i, std::string& text, Tcl_Obj* empty)
{
    const char* const bytes = script.data();
    const size_t n = script.size();
    size_t start = ++i;
    bool escaped = false;
    text.clear();
    while (true) {
        while (i < n && !has_class(bytes[i], STOP)) {
            ++i;
        }
        if (i == n) {
            return nullptr;
        }
        if (bytes[i] == '"') {
            break;
        }
        if (bytes[i] != '\\' || i + 1 == n || !is_special_in_quotes(bytes[i + 1])) {
            return nullptr;
        }
        text.append(bytes + start, i - start);
        escaped = true;
        start = i + 1;  // the escaped character starts the next run
        i += 2;
    }
    Tcl_Obj* word = empty;
    if (escaped) {
        text.append(bytes + start, i - start);
        word = Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
    } else if (i > start) {
        word = Tcl_NewStringObj(bytes + start, static_cast<int>(i - start));
    }
    ++i;
    return word;
}

/// The bare word that starts at `i` as a new object, or null when there is
/// none; `i` moves past it.
Tcl_Obj* bare_word(const std::string& script, size_t& i)
{
    const size_t start = i;
    while (i < script.size() && has_class(script[i], BARE)) {
        ++i;
    }
    return i > start ? Tcl_NewStringObj(script.data() + start, static_cast<int>(i - start)) : nullptr;
}

/// Cuts a literal command (see the top of this file), words separated by
/// single blanks, into words; false for any other script. Empty words share
/// the object `empty`: omitted options are common, and Tcl copies a shared
/// object before it changes it.
bool split_literal_command(const std::string& script, std::string& text, Tcl_Obj* empty, HTCL_WORDS& words)
{
    size_t i = 0;
    while (!words.full()) {
        Tcl_Obj* word = i < script.size() && script[i] == '"' ? quoted_word(script, i, text, empty)
                                                              : bare_word(script, i);
        if (word == nullptr) {
            return false;
        }
        words.add(word);
        if (i == script.size()) {
            return true;
        }
        if (script[i] != ' ' || i + 1 == script.size()) {
            return false;
        }
        ++i;
    }
    return false;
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
    int m_last_name = 0;
    std::string m_text;
    Tcl_Obj* m_empty = nullptr;

    HTCL_NAME& name(const std::string& ns, const char* text, int length)
    {
        const auto matches = [&](const HTCL_NAME& entry) {
            return entry.m_in_namespace != nullptr && entry.m_name.compare(0, std::string::npos, text, length) == 0
                   && entry.m_namespace == ns;
        };
        if (matches(m_names[m_last_name])) {
            return m_names[m_last_name];
        }
        for (int i = 0; i < NAME_CACHE_SIZE; ++i) {
            if (matches(m_names[i])) {
                m_last_name = i;
                return m_names[i];
            }
        }
        m_last_name = m_next_name;
        m_next_name = (m_next_name + 1) % NAME_CACHE_SIZE;
        HTCL_NAME& entry = m_names[m_last_name];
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

/// Evaluates `namespace eval <ns> <script>` at global level; in the global
/// namespace that is the script itself at global level.
int eval_in_namespace(Tcl_Interp* interp, const std::string& ns, const std::string& script)
{
    if (ns == "::") {
        return Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
    }
    Tcl_Obj* objv[] = {new_word("::namespace"), new_word("eval"), new_word(ns), new_word(script)};
    const int code = Tcl_EvalObjv(interp, 4, objv, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : objv) {
        Tcl_DecrRefCount(word);
    }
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
    static const std::string GLOBAL_NAMESPACE = "::";
    const std::string* current = htcl_current_namespace();
    const std::string& ns = current != nullptr ? *current : GLOBAL_NAMESPACE;
    HTCL_EVAL_THREAD& thread = eval_thread();
    if (thread.m_empty == nullptr) {
        thread.m_empty = new_word("");
    }
    HTCL_WORDS words;
    if (split_literal_command(script, thread.m_text, thread.m_empty, words)) {
        resolve_command(interp, thread, ns, words);
        return Tcl_EvalObjv(interp, words.count(), words.words(), TCL_EVAL_GLOBAL);
    }
    return eval_in_namespace(interp, ns, script);
}
