// cbl_htcl internals shared by its source files: the command call in
// progress, whose package's namespace htcl_tcl_eval evaluates in.
#ifndef CBL_HTCL_INTERNAL_H
#define CBL_HTCL_INTERNAL_H

#include "cbl_htcl.h"

#include <string>

/// The namespace ("::"-qualified) of the package whose command is the
/// innermost call running through the layer on this thread, or null.
const std::string* htcl_current_namespace();

/// The observer set by htcl_set_eval_observer, or null.
HTCL_EVAL_OBSERVER htcl_eval_observer();

#endif
