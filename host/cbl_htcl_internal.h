// cbl_htcl internals shared by its source files: the command call in
// progress, which htcl_tcl_eval needs to find the package's namespace, and
// the helper command through which scripts run in that namespace.
#ifndef CBL_HTCL_INTERNAL_H
#define CBL_HTCL_INTERNAL_H

#include "cbl_htcl.h"

#include <string>

/// The helper command the layer creates in every interpreter it serves.
constexpr const char* HTCL_FORWARD_COMMAND = "::htcl::forward";

/// Where a package's scripts are evaluated.
struct HTCL_SCOPE {
    std::string m_namespace;      ///< the package's namespace, "::"-qualified
    Tcl_Obj* m_lambda = nullptr;  ///< `{} ::htcl::forward <namespace>`, for `apply`
};

/// The scope of the package whose command is the innermost call running
/// through the layer on this thread, or null outside such a call.
const HTCL_SCOPE* htcl_current_scope();

/// The observer set by htcl_set_eval_observer, or null.
HTCL_EVAL_OBSERVER htcl_eval_observer();

/// The helper's command procedure (cbl_htcl_eval.cpp): it runs the script
/// that htcl_tcl_eval left pending in the frame it is called from.
int htcl_forward(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

#endif
