// A small Tcl shell for the tests: tclsh's main loop with an interpreter that
// is handed to the binding layer at start-up, as a host program does.
//
// Built twice. htcl_host links only the binding layer, so the extension can
// come in later through Tcl's `load`. brandle_static_host also links the
// extension at build time, so its static initialisers run before main and
// announce it to Tcl as the static package "Brandle".
#include "cbl_htcl.h"
#ifdef BRANDLE_STATIC_HOST
#include "brandle_tcl_args_auto.h"
#endif

#include <cstdio>

namespace {

int host_init(Tcl_Interp* interp)
{
    if (Tcl_Init(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    htcl_set_interpreter(interp);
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
