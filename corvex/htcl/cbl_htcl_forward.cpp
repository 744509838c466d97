// cbl_htcl: evaluating a command's script as `namespace eval <package>
// $script`, evaluated at global level, would, through Tcl's non-recursive
// engine.
//
// The public path hands every script to `namespace eval` itself. That costs
// a compilation of the script on every call, more than the rest of the call,
// so when the fast path is on (cbl_htcl_tcl_internals.h says when) a literal
// command, whose words are already known (cbl_htcl_eval.cpp), is evaluated
// doing what `namespace eval` does, without the compiler:
//   - it finds the namespace as `namespace eval` does, keeping it in the
//     object of the package's name;
//   - it pushes the frame `namespace eval` pushes at global level: the
//     package's namespace, level 1, the global frame as the frame whose
//     variables are visible above it, and the words `namespace eval
//     <package> <script>` for `info level 1` and the errorstack;
//   - it evaluates the words in that frame: Tcl resolves the command in the
//     namespace, through its path and the global namespace, and calls the
//     namespace's unknown handler when it finds none;
//   - on an error it adds to errorInfo what `namespace eval` adds for its
//     script: the script as the failed command ("while executing" or
//     "invoked from within"), then the "(in namespace eval ...)" line.
// tests/unit/cbl_htcl_test.cpp compares both ways on result, return code,
// return options and frames. What remains different on the fast path: Tcl
// counts one nesting level fewer (the `namespace eval` command itself)
// against `interp recursionlimit`; `info frame` has no entry for the script;
// and the errorstack's innermost entry, when the forwarded call itself
// fails, holds the script's text where bytecode names its instruction and
// words.
#include "cbl_htcl_internal.h"
#include "cbl_htcl_tcl_internals.h"

#include <cstring>
#include <string>

namespace {

// --- The script's word -----------------------------------------------------------

/// The script of a forward. A literal command's is its words, each quoted
/// again as it was: htcl_transform_string gives back exactly the text a
/// double-quoted word of a literal command had.
std::string script_text(const HTCL_FORWARD& forward)
{
    if (!forward.m_literal) {
        return forward.m_script;
    }
    std::string script;
    std::string text;
    for (int i = 0; i < forward.m_word_count; ++i) {
        int length = 0;
        const char* bytes = Tcl_GetStringFromObj(forward.m_words[i], &length);
        text.assign(bytes, length);
        script += i > 0 ? " " : "";
        if ((forward.m_quoted >> i & 1) != 0) {
            htcl_transform_string(text);
            script += '"' + text + '"';
        } else {
            script += text;
        }
    }
    return script;
}

/// Gives `word` the text of its forward's script.
void make_script_text(Tcl_Obj* word)
{
    const std::string script = script_text(*static_cast<const HTCL_FORWARD*>(word->internalRep.twoPtrValue.ptr1));
    word->bytes = Tcl_Alloc(static_cast<unsigned>(script.size()) + 1);
    std::memcpy(word->bytes, script.data(), script.size());
    word->bytes[script.size()] = '\0';
    word->length = static_cast<int>(script.size());
}

void forget_script(Tcl_Obj*) {}

/// A copy is a plain string: only the forward's own word follows it. Tcl has
/// already copied the text when the source had one.
void copy_script_word(Tcl_Obj* source, Tcl_Obj* copy)
{
    if (copy->bytes == nullptr) {
        copy->internalRep.twoPtrValue.ptr1 = source->internalRep.twoPtrValue.ptr1;
        make_script_text(copy);
    }
    copy->typePtr = nullptr;
}

const Tcl_ObjType SCRIPT_WORD_TYPE = {"htcl script", forget_script, copy_script_word, make_script_text, nullptr};

// --- Errors ----------------------------------------------------------------------

Tcl_Obj* key(const char* text) { return Tcl_NewStringObj(text, -1); }

/// Sets the error state again from the return options; the errorstack
/// starts afresh at the next logged command, as after Tcl_ResetResult. A C
/// caller cannot clear the mark that errorInfo is complete (set by `return
/// -errorinfo`) otherwise, and Tcl_SetReturnOptions would set it again if
/// given -errorinfo.
void reset_error_state(Tcl_Interp* interp)
{
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(result);
    Tcl_Obj* options = Tcl_GetReturnOptions(interp, TCL_ERROR);
    Tcl_IncrRefCount(options);
    Tcl_Obj* info_key = key("-errorinfo");
    Tcl_IncrRefCount(info_key);
    Tcl_Obj* info = nullptr;
    Tcl_DictObjGet(nullptr, options, info_key, &info);
    Tcl_IncrRefCount(info);
    Tcl_DictObjRemove(nullptr, options, info_key);
    Tcl_Obj* stack_key = key("-errorstack");
    Tcl_IncrRefCount(stack_key);
    Tcl_DictObjRemove(nullptr, options, stack_key);
    Tcl_DecrRefCount(stack_key);
    Tcl_ResetResult(interp);
    Tcl_SetReturnOptions(interp, options);
    Tcl_AppendObjToErrorInfo(interp, info);  // errorInfo starts from the (empty) result
    Tcl_SetObjResult(interp, result);
    Tcl_DecrRefCount(info);
    Tcl_DecrRefCount(info_key);
    Tcl_DecrRefCount(options);
    Tcl_DecrRefCount(result);
}

/// What evaluating the script logs for its command that failed, then what
/// `namespace eval` adds.
void log_error(Tcl_Interp* interp, const HTCL_FORWARD& forward)
{
    int length = 0;
    const char* script = Tcl_GetStringFromObj(forward.m_frame_words[3], &length);
    const int line_before = Tcl_GetErrorLine(interp);
    Tcl_SetErrorLine(interp, 0);
    Tcl_LogCommandInfo(interp, script, script, length);
    if (Tcl_GetErrorLine(interp) == 0) {
        // Nothing was logged: the error came with its errorInfo complete.
        // Evaluating the script would now clear that mark, or the caller's
        // line would be left out as well.
        Tcl_SetErrorLine(interp, line_before);
        reset_error_state(interp);
    }
    int ns_length = 0;
    const char* ns = Tcl_GetStringFromObj(forward.m_frame_words[2], &ns_length);
    constexpr int LIMIT = 200;
    Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (in namespace eval \"%.*s%s\" script line %d)",
                                                   ns_length > LIMIT ? LIMIT : ns_length, ns,
                                                   ns_length > LIMIT ? "..." : "", Tcl_GetErrorLine(interp)));
}

// --- Evaluation ------------------------------------------------------------------

int end_forward(ClientData data[], Tcl_Interp* interp, int result)
{
    HTCL_FORWARD& forward = *static_cast<HTCL_FORWARD*>(data[0]);
    if (result == TCL_ERROR) {
        log_error(interp, forward);
    }
    htcl_pop_namespace_frame(interp, forward.m_frame);
    htcl_end_call(forward.m_package, &forward);
    return result;
}

int end_namespace_eval(ClientData data[], Tcl_Interp*, int result)
{
    HTCL_FORWARD& forward = *static_cast<HTCL_FORWARD*>(data[0]);
    htcl_end_call(forward.m_package, &forward);
    return result;
}

} // namespace

Tcl_Obj* htcl_script_word(HTCL_FORWARD& forward)
{
    Tcl_Obj* word = forward.m_script_word;
    if (word == nullptr) {
        word = Tcl_NewObj();
        Tcl_IncrRefCount(word);
        word->typePtr = &SCRIPT_WORD_TYPE;
        forward.m_script_word = word;
    }
    Tcl_InvalidateStringRep(word);  // a text made for the last use
    word->internalRep.twoPtrValue.ptr1 = &forward;
    return word;
}

void htcl_release_script_word(HTCL_FORWARD& forward)
{
    Tcl_Obj* word = forward.m_script_word;
    if (word == nullptr || (word->typePtr == &SCRIPT_WORD_TYPE && !Tcl_IsShared(word))) {
        return;
    }
    if (word->typePtr == &SCRIPT_WORD_TYPE) {
        Tcl_GetString(word);
        word->typePtr = nullptr;
    }
    forward.m_script_word = nullptr;
    Tcl_DecrRefCount(word);
}

int htcl_schedule_forward(Tcl_Interp* interp, HTCL_FORWARD& forward)
{
    Tcl_Namespace* ns = nullptr;
    if (!forward.m_literal || !htcl_find_namespace(interp, forward.m_frame_words[2], &ns)) {
        // `namespace eval` itself; after a failed lookup of the namespace it
        // makes the namespace, as it would have.
        Tcl_NRAddCallback(interp, end_namespace_eval, &forward, nullptr, nullptr, nullptr);
        return Tcl_NREvalObjv(interp, 4, forward.m_frame_words, TCL_EVAL_GLOBAL | TCL_EVAL_NOERR);
    }
    htcl_push_namespace_frame(interp, forward.m_frame, ns, 4, forward.m_frame_words);
    Tcl_NRAddCallback(interp, end_forward, &forward, nullptr, nullptr, nullptr);
    return Tcl_NREvalObjv(interp, forward.m_word_count, forward.m_words, TCL_EVAL_NOERR);
}
