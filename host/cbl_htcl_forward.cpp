// cbl_htcl: evaluating a command's script as `namespace eval <package>
// $script`, evaluated at global level, would, through Tcl's non-recursive
// engine.
//
// A script that is not a literal command is handed to `namespace eval`
// itself. A literal command's words are already known (cbl_htcl_eval.cpp),
// and compiling a fresh script on every call would cost more than the rest
// of the call, so the layer does what `namespace eval` does without the
// compiler:
//   - a hidden command of the layer, the forwarder, is called at global
//     level, with the words `namespace eval <package> <script>`;
//   - it pushes a frame for the package's namespace that carries those words
//     (`info level 1`, errorstack), and evaluates the words of the script in
//     it: Tcl resolves the command there, through the namespace path and the
//     global namespace, and calls the namespace's unknown handler when it
//     finds none;
//   - on an error it adds to errorInfo what the bytecode engine and
//     `namespace eval` add: the script as its command ("while executing" or
//     "invoked from within"), then the "(in namespace eval ...)" line.
// The checks in tests/unit/cbl_htcl_test.cpp compare both ways on result,
// return code, return options and frames.
//
// Tcl 8.6 declares Tcl_PushCallFrame and Tcl_PopCallFrame only in its
// internal header, although libtcl exports them and tcl.h describes them;
// and a frame's words sit in fields that tcl.h names dummy2 and dummy3.
#include "cbl_htcl_internal.h"

#include <cstring>

extern "C" {
int Tcl_PushCallFrame(Tcl_Interp* interp, Tcl_CallFrame* frame, Tcl_Namespace* ns, int is_proc_call_frame);
void Tcl_PopCallFrame(Tcl_Interp* interp);
}

namespace {

/// Sets the words that `info level` and the errorstack show for a frame:
/// CallFrame's objc and objv, which follow nsPtr and isProcCallFrame.
void set_frame_words(Tcl_CallFrame& frame, int objc, Tcl_Obj* const* objv)
{
    frame.dummy2 = objc;
    frame.dummy3 = const_cast<Tcl_Obj**>(objv);
}

Tcl_Obj* key(const char* text) { return Tcl_NewStringObj(text, -1); }

/// Sets the error state again from the return options, with `error_stack`
/// as the errorstack; without one the errorstack starts afresh at the next
/// logged command, as after Tcl_ResetResult. Unlike bytecode, a C caller
/// cannot clear the mark that errorInfo is complete (set by `return
/// -errorinfo`) otherwise, and Tcl_SetReturnOptions would set it again if
/// given -errorinfo.
void reset_error_state(Tcl_Interp* interp, Tcl_Obj* error_stack)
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
    if (error_stack != nullptr) {
        Tcl_DictObjPut(nullptr, options, stack_key, error_stack);
    } else {
        Tcl_DictObjRemove(nullptr, options, stack_key);
    }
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

/// The errorstack entry that bytecode makes for a failed invocation of the
/// words, in place of the one Tcl_LogCommandInfo made from the script text;
/// null when the errorstack does not start with the latter.
Tcl_Obj* bytecode_inner_context(Tcl_Interp* interp, const HTCL_FORWARD& forward, const char* script, int length)
{
    Tcl_Obj* options = Tcl_GetReturnOptions(interp, TCL_ERROR);
    Tcl_IncrRefCount(options);
    Tcl_Obj* stack = nullptr;
    Tcl_Obj* fixed = nullptr;
    Tcl_Obj** items = nullptr;
    int count = 0;
    Tcl_Obj* stack_key = key("-errorstack");
    Tcl_IncrRefCount(stack_key);
    if (Tcl_DictObjGet(nullptr, options, stack_key, &stack) == TCL_OK && stack != nullptr
        && Tcl_ListObjGetElements(nullptr, stack, &count, &items) == TCL_OK && count >= 2
        && std::strcmp(Tcl_GetString(items[0]), "INNER") == 0) {
        int inner_length = 0;
        const char* inner = Tcl_GetStringFromObj(items[1], &inner_length);
        if (inner_length == length && std::memcmp(inner, script, length) == 0) {
            Tcl_Obj* context = Tcl_NewListObj(0, nullptr);
            Tcl_ListObjAppendElement(nullptr, context, key(forward.m_word_count <= 255 ? "invokeStk1" : "invokeStk4"));
            for (int i = 0; i < forward.m_word_count; ++i) {
                Tcl_ListObjAppendElement(nullptr, context, forward.m_words[i]);
            }
            fixed = Tcl_DuplicateObj(stack);
            Tcl_ListObjReplace(nullptr, fixed, 1, 1, 1, &context);
        }
    }
    Tcl_DecrRefCount(stack_key);
    Tcl_DecrRefCount(options);
    return fixed;
}

/// What bytecode does for a command of the script that failed, then what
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
        // Bytecode would now clear that mark, or the caller's line would be
        // left out as well.
        Tcl_SetErrorLine(interp, line_before);
        reset_error_state(interp, nullptr);
    } else if (Tcl_Obj* error_stack = bytecode_inner_context(interp, forward, script, length)) {
        reset_error_state(interp, error_stack);
    }
    int ns_length = 0;
    const char* ns = Tcl_GetStringFromObj(forward.m_frame_words[2], &ns_length);
    constexpr int LIMIT = 200;
    Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (in namespace eval \"%.*s%s\" script line %d)",
                                                   ns_length > LIMIT ? LIMIT : ns_length, ns,
                                                   ns_length > LIMIT ? "..." : "", Tcl_GetErrorLine(interp)));
}

int end_forward(ClientData data[], Tcl_Interp* interp, int result)
{
    const HTCL_FORWARD& forward = *static_cast<const HTCL_FORWARD*>(data[0]);
    if (result == TCL_ERROR) {
        log_error(interp, forward);
    }
    Tcl_PopCallFrame(interp);
    return result;
}

} // namespace

int htcl_schedule_forward(Tcl_Interp* interp, HTCL_FORWARD& forward)
{
    constexpr int FLAGS = TCL_EVAL_GLOBAL | TCL_EVAL_NOERR;
    HTCL_INTERP& state = *forward.m_package->m_state;
    if (forward.m_literal && state.forwarder() != nullptr) {
        state.push_pending(&forward);
        return Tcl_NRCmdSwap(interp, state.forwarder(), 4, forward.m_frame_words, FLAGS);
    }
    return Tcl_NREvalObjv(interp, 4, forward.m_frame_words, FLAGS);
}

int htcl_forwarder_nr_proc(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    HTCL_INTERP& state = *static_cast<HTCL_INTERP*>(data);
    HTCL_FORWARD* forward = state.top_pending();
    if (forward == nullptr || objv != forward->m_frame_words) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("htcl_forward is for the Tcl binding layer's own use", -1));
        Tcl_SetErrorCode(interp, "HTCL", "FORWARD", nullptr);
        return TCL_ERROR;
    }
    state.drop_pending(forward);
    Tcl_Namespace* ns = Tcl_FindNamespace(interp, forward->m_package->m_name.c_str(), nullptr, 0);
    if (ns == nullptr) {
        // `namespace eval` makes the namespace first: let it.
        return Tcl_NREvalObjv(interp, objc, objv, TCL_EVAL_NOERR);
    }
    Tcl_PushCallFrame(interp, &forward->m_frame, ns, 0);
    set_frame_words(forward->m_frame, objc, objv);
    Tcl_NRAddCallback(interp, end_forward, forward, nullptr, nullptr, nullptr);
    return Tcl_NREvalObjv(interp, forward->m_word_count, forward->m_words, TCL_EVAL_NOERR);
}

int htcl_forwarder_proc(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return Tcl_NRCallObjProc(interp, htcl_forwarder_nr_proc, data, objc, objv);
}
