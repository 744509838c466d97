// cbl_htcl: the only file that reads Tcl's internal header (tclInt.h). See
// cbl_htcl_tcl_internals.h for what it offers and when the fast path runs.
//
// Tcl's internal functions (TclGetNamespaceFromObj, Tcl_PushCallFrame,
// Tcl_PopCallFrame) are reached through the internal stubs table, which
// Tcl_InitStubs takes with the public one. The interpreter and the call frame
// are read with the layout of the tclInt.h this file was compiled with,
// which is why the fast path runs only with that very Tcl.
//
// CMake defines HTCL_TCL_INTERNALS when it found tclInt.h; without it the
// fast path stays off.
#include "cbl_htcl_tcl_internals.h"

#include "cbl_htcl_internal.h"

#ifdef HTCL_TCL_INTERNALS

#include <tclInt.h>

#include <cstdlib>
#include <cstring>
#include <new>

static_assert(sizeof(CallFrame) <= sizeof(Tcl_CallFrame) && alignof(CallFrame) <= alignof(Tcl_CallFrame),
              "Tcl_CallFrame has room for Tcl's call frame");

namespace {

/// The test switch HTCL_PUBLIC_PATH.
bool public_path_forced()
{
    const char* value = std::getenv("HTCL_PUBLIC_PATH");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

/// Whether the running Tcl is the one whose tclInt.h this file was compiled
/// with, and it handed over its internal stubs.
bool running_the_compiled_tcl()
{
    int major = 0;
    int minor = 0;
    int serial = 0;
    int level = 0;
    Tcl_GetVersion(&major, &minor, &serial, &level);
    return major == TCL_MAJOR_VERSION && minor == TCL_MINOR_VERSION && serial == TCL_RELEASE_SERIAL
           && level == TCL_RELEASE_LEVEL && tclIntStubsPtr != nullptr;
}

Interp& interpreter(Tcl_Interp* interp) { return *reinterpret_cast<Interp*>(interp); }

} // namespace

bool htcl_fast_path_enabled()
{
    static const bool enabled = !public_path_forced() && running_the_compiled_tcl();
    return enabled;
}

bool htcl_find_namespace(Tcl_Interp* interp, Tcl_Obj* name, Tcl_Namespace** ns)
{
    if (TclGetNamespaceFromObj(interp, name, ns) != TCL_OK) {
        Tcl_ResetResult(interp);
        return false;
    }
    return true;
}

void htcl_push_namespace_frame(Tcl_Interp* interp, HTCL_NAMESPACE_FRAME& frame, Tcl_Namespace* ns, int objc,
                               Tcl_Obj* const* objv)
{
    // As evaluating `namespace eval` at global level would: the command runs
    // with the global frame as the variable frame, and pushes its own above.
    Interp& state = interpreter(interp);
    frame.m_caller_var_frame = state.varFramePtr;
    state.varFramePtr = state.rootFramePtr;
    CallFrame* pushed = new (frame.m_storage) CallFrame;
    Tcl_PushCallFrame(interp, reinterpret_cast<Tcl_CallFrame*>(pushed), ns, 0);
    pushed->objc = objc;
    pushed->objv = objv;
}

void htcl_pop_namespace_frame(Tcl_Interp* interp, HTCL_NAMESPACE_FRAME& frame)
{
    Tcl_PopCallFrame(interp);
    interpreter(interp).varFramePtr = static_cast<CallFrame*>(frame.m_caller_var_frame);
}

#else

bool htcl_fast_path_enabled() { return false; }

bool htcl_find_namespace(Tcl_Interp*, Tcl_Obj*, Tcl_Namespace**)
{
    htcl_internal_error("the fast path is off", "cbl_htcl_tcl_internals", __LINE__);
}

void htcl_push_namespace_frame(Tcl_Interp*, HTCL_NAMESPACE_FRAME&, Tcl_Namespace*, int, Tcl_Obj* const*)
{
    htcl_internal_error("the fast path is off", "cbl_htcl_tcl_internals", __LINE__);
}

void htcl_pop_namespace_frame(Tcl_Interp*, HTCL_NAMESPACE_FRAME&)
{
    htcl_internal_error("the fast path is off", "cbl_htcl_tcl_internals", __LINE__);
}

#endif
