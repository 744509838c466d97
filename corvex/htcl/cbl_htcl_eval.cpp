// cbl_htcl: quoting values for a script, and taking the script a command
// hands to htcl_tcl_eval. How it is then evaluated is in cbl_htcl_forward.cpp.
//
// A script of one command whose words are bare (letters, digits, `_`, `:`)
// or double-quoted without substitutions (backslashes only before `\ " [ $`)
// is what quoting with htcl_transform_string produces, and what forwarding
// commands build on every call. Such a literal command is cut into its words
// here, exactly as Tcl's parser reads them, so that Tcl need not parse and
// compile a fresh script on every call. Any other script, and every script
// when the fast path is off (cbl_htcl_tcl_internals.h), is left to Tcl whole.
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"

#include <array>
#include <cstring>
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

/// One word of a literal command, as Tcl reads it: a view of the script, or
/// of `scratch` when backslashes had to be removed.
struct HTCL_WORD {
    const char* m_text;
    int m_length;
};

/// The double-quoted word that starts at `i`; false when it holds a
/// substitution, any other backslash sequence, or NUL, or has no closing
/// quote. `i` moves past the closing quote.
bool quoted_word(std::string_view script, size_t& i, std::string& scratch, HTCL_WORD& word)
{
    const char* const bytes = script.data();
    const size_t n = script.size();
    size_t start = ++i;
    bool escaped = false;
    while (true) {
        while (i < n && !has_class(bytes[i], STOP)) {
            ++i;
        }
        if (i == n) {
            return false;
        }
        if (bytes[i] == '"') {
            break;
        }
        if (bytes[i] != '\\' || i + 1 == n || !is_special_in_quotes(bytes[i + 1])) {
            return false;
        }
        if (!escaped) {
            scratch.clear();
            escaped = true;
        }
        scratch.append(bytes + start, i - start);
        start = i + 1;  // the escaped character starts the next run
        i += 2;
    }
    if (escaped) {
        scratch.append(bytes + start, i - start);
        word = {scratch.data(), static_cast<int>(scratch.size())};
    } else {
        word = {bytes + start, static_cast<int>(i - start)};
    }
    ++i;
    return true;
}

/// The bare word that starts at `i`; false when there is none. `i` moves
/// past it.
bool bare_word(std::string_view script, size_t& i, HTCL_WORD& word)
{
    const size_t start = i;
    while (i < script.size() && has_class(script[i], BARE)) {
        ++i;
    }
    word = {script.data() + start, static_cast<int>(i - start)};
    return i > start;
}

/// The word of the call with exactly this text, or null. Forwarded values
/// are mostly the call's own arguments: passing those objects on saves
/// making and freeing one per word, and keeps what Tcl knows of them (a list
/// stays a parsed list).
Tcl_Obj* call_word(const HTCL_CALL& call, const HTCL_WORD& word)
{
    for (int i = 1; i < call.m_objc; ++i) {
        if (call.m_lengths[i] == word.m_length && call.m_argv[i][0] == word.m_text[0]
            && std::memcmp(call.m_argv[i], word.m_text, word.m_length) == 0) {
            return call.m_objv[i];
        }
    }
    return nullptr;
}

/// Cuts a literal command (see the top of this file), words separated by
/// single blanks, into the forward's words; false for any other script. The
/// command name and empty words are shared objects (omitted options are
/// common), and so are words that the call was given: Tcl copies a shared
/// object before it changes it.
bool split_literal_command(std::string_view script, const HTCL_CALL& call, HTCL_INTERP& state,
                           HTCL_FORWARD& forward)
{
    std::string scratch;
    size_t i = 0;
    if (Tcl_Obj* name = state.last_command_word(*forward.m_package, script, i)) {
        forward.m_words[forward.m_word_count++] = name;
        if (i == script.size()) {
            return true;
        }
        if (i + 1 == script.size()) {
            return false;
        }
        ++i;
    }
    while (forward.m_word_count < HTCL_FORWARD::MAX_WORDS) {
        HTCL_WORD word;
        const bool quoted = i < script.size() && script[i] == '"';
        const bool found = quoted ? quoted_word(script, i, scratch, word) : bare_word(script, i, word);
        if (!found) {
            return false;
        }
        if (quoted) {
            forward.m_quoted |= uint64_t{1} << forward.m_word_count;
        }
        Tcl_Obj* object;
        if (forward.m_word_count == 0) {
            object = state.command_word(*forward.m_package, word.m_text, word.m_length, !quoted);
        } else if (word.m_length == 0) {
            object = state.empty_word();
            Tcl_IncrRefCount(object);
        } else {
            object = call_word(call, word);
            if (object == nullptr) {
                object = Tcl_NewStringObj(word.m_text, word.m_length);
            }
            Tcl_IncrRefCount(object);
        }
        forward.m_words[forward.m_word_count++] = object;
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

Tcl_Obj* new_word(Tcl_Obj* word)
{
    Tcl_IncrRefCount(word);
    return word;
}

/// Takes the script a command hands over, for its call to give to Tcl.
HTCL_FORWARD* take_script(HTCL_CALL& call, std::string_view script)
{
    HTCL_PACKAGE& package = *call.m_package;
    HTCL_INTERP& state = *package.m_state;
    HTCL_FORWARD* forward = state.new_forward(package);
    if (package.m_name_word == nullptr) {
        package.m_name_word = new_word(Tcl_NewStringObj(package.m_name.data(), static_cast<int>(package.m_name.size())));
    }
    forward->m_frame_words[0] = state.namespace_word();
    forward->m_frame_words[1] = state.eval_word();
    forward->m_frame_words[2] = package.m_name_word;
    forward->m_frame_words[3] = htcl_script_word(*forward);
    forward->m_literal = htcl_fast_path_enabled() && split_literal_command(script, call, state, *forward);
    if (!forward->m_literal) {
        for (int i = 0; i < forward->m_word_count; ++i) {
            Tcl_DecrRefCount(forward->m_words[i]);
        }
        forward->m_word_count = 0;
        forward->m_script.assign(script);
    }
    return forward;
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

int htcl_tcl_eval(Tcl_Interp* interp, std::string_view script)
{
    if (HTCL_EVAL_OBSERVER observer = htcl_eval_observer()) {
        observer(script);
    }
    const HTCL_INTERPRETER_SCOPE* scope = htcl_innermost_scope();
    HTCL_CALL* call = scope != nullptr && scope->interpreter() == interp ? scope->call() : nullptr;
    if (call == nullptr) {
        return Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
    }
    if (call->m_forward != nullptr) {
        htcl_internal_error("a command procedure hands htcl_tcl_eval one script, as its last step", "cbl_htcl_eval",
                            __LINE__);
    }
    call->m_forward = take_script(*call, script);
    return TCL_OK;
}
