// A small Tcl shell for the tests: tclsh's main loop, built four ways.
//
// htcl_host links the binding layer and hands it its interpreter at start-up,
// as a host program does, so the extension can come in later through Tcl's
// `load`. brandle_static_host also links the extension at build time, so its
// static initialisers run before main and announce it to Tcl as the static
// package "Brandle". tcl_static_host links nothing of ours and is linked
// statically with Tcl, as an application with a Tcl console often is: the
// package must come in through `package require` and use the Tcl it finds.
// brandle_static_tcl_host is brandle_static_host linked statically with Tcl.
#if defined(HTCL_HOST) || defined(BRANDLE_STATIC_HOST)
#include "cbl_htcl.h"
#endif
#ifdef BRANDLE_STATIC_HOST
#include "brandle_tcl_args_auto.h"
#endif

#include <tcl.h>

namespace {

int host_init(Tcl_Interp* interp)
{
    if (Tcl_Init(interp) != TCL_OK) {
        return TCL_ERROR;
    }
#if defined(HTCL_HOST) || defined(BRANDLE_STATIC_HOST)
    htcl_set_interpreter(interp);
#endif
#ifdef BRANDLE_STATIC_HOST
    // Referring to the extension keeps it among the program's libraries.
    Tcl_SetVar2Ex(interp, "brandle_status", nullptr, Tcl_NewIntObj(brandle_status()), TCL_GLOBAL_ONLY);
#endif
    return TCL_OK;
}

} // namespace

int main(int argc, char** argv)
{
    Tcl_Main(argc, argv, host_init);
    return 0;
}
