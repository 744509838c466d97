// cbl_htcl: the three steps of `namespace eval` that the forwarding fast path
// (cbl_htcl_forward.cpp) takes straight from Tcl's internals, and the check
// that decides whether it may. Everything the layer takes from Tcl's
// internal header sits in cbl_htcl_tcl_internals.cpp, behind this interface.
//
// The fast path runs only with the Tcl whose internal header the layer was
// compiled against (the same version, down to the patch level): that is the
// Tcl the test suite runs both paths with. With any other Tcl, or when the
// layer was built without Tcl's internal header, or when the environment
// variable HTCL_PUBLIC_PATH is set to a value other than "" or "0" (a switch
// for the tests, read once), every script goes through `namespace eval`
// itself.
#ifndef CBL_HTCL_TCL_INTERNALS_H
#define CBL_HTCL_TCL_INTERNALS_H

#include <tcl.h>

/// The frame that `namespace eval`, evaluated at global level, pushes, and
/// what popping it gives back.
struct HTCL_NAMESPACE_FRAME {
    /// Tcl's call frame: tcl.h sizes Tcl_CallFrame to hold one.
    alignas(Tcl_CallFrame) unsigned char m_storage[sizeof(Tcl_CallFrame)];
    void* m_caller_var_frame;  ///< the frame whose variables the caller saw
};

/// Whether the fast path may run in this process (decided on the first call).
bool htcl_fast_path_enabled();

/// Finds the namespace named by `name` as `namespace eval` does, keeping it
/// in the object; false, leaving the interpreter's result alone, when there
/// is none (`namespace eval` would then create it).
bool htcl_find_namespace(Tcl_Interp* interp, Tcl_Obj* name, Tcl_Namespace** ns);

/// Pushes the frame `namespace eval` pushes at global level: `ns` as the
/// current namespace, level 1, the global frame as the frame whose variables
/// are visible above it, and `objc` words (kept by the caller until the pop)
/// for `info level 1` and the errorstack.
void htcl_push_namespace_frame(Tcl_Interp* interp, HTCL_NAMESPACE_FRAME& frame, Tcl_Namespace* ns, int objc,
                               Tcl_Obj* const* objv);

/// Pops that frame: the caller's variables are visible again, as after a
/// command evaluated at global level.
void htcl_pop_namespace_frame(Tcl_Interp* interp, HTCL_NAMESPACE_FRAME& frame);

#endif
