// A Tcl command for the tests on Windows, where no /proc/self/maps shows
// what is mapped: `module_loaded file` answers whether the DLL `file` is
// loaded into this process now, as the Windows loader sees it.
#include <tcl.h>

#include <windows.h>

namespace {

int module_loaded(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "file");
        return TCL_ERROR;
    }
    // Tcl's native form of the normalised name: a wide string on Windows.
    const auto* name = static_cast<const wchar_t*>(Tcl_FSGetNativePath(objv[1]));
    if (name == nullptr) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("bad file name \"%s\"", Tcl_GetString(objv[1])));
        return TCL_ERROR;
    }
    HMODULE module = nullptr;
    const bool loaded = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, name, &module) != 0;
    Tcl_SetObjResult(interp, Tcl_NewBooleanObj(loaded));
    return TCL_OK;
}

} // namespace

extern "C" __declspec(dllexport) int Moduleprobe_Init(Tcl_Interp* interp)
{
    if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) {
        return TCL_ERROR;
    }
    Tcl_CreateObjCommand(interp, "module_loaded", module_loaded, nullptr, nullptr);
    return TCL_OK;
}
