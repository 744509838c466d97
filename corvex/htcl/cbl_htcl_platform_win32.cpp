// cbl_htcl: the Windows loader's side of the layer: whether a DLL is being
// loaded with the program or by LoadLibrary later, Tcl_StaticPackage of the
// program's own Tcl, and pinning the layer.
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"
#include "cbl_htcl_platform.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <vector>

// --- Static or dynamic -------------------------------------------------------
//
// The DLLs that a program imports, directly or through each other, are all
// mapped before the first of them is initialised; a DLL that Tcl's `load`
// brings in arrives through LoadLibrary later. So a DLL came with the
// program when it was already mapped as this layer was initialised during
// the program's start-up (its DllMain is told so). The DLL that asks is the
// one whose code called: its static initialiser runs before that DLL
// returns from its own initialisation. A layer that LoadLibrary brought in
// (with an extension, or by `load`) finds every asking DLL loaded later.

namespace {

/// Every module of the process, in the loader's order (the program first),
/// or an empty list when the loader does not say.
std::vector<HMODULE> loaded_modules()
{
    std::vector<HMODULE> modules(64);
    DWORD needed = 0;
    for (;;) {
        const DWORD size = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!EnumProcessModules(GetCurrentProcess(), modules.data(), size, &needed)) {
            return {};
        }
        if (needed <= size) {
            modules.resize(needed / sizeof(HMODULE));
            return modules;
        }
        modules.resize(needed / sizeof(HMODULE));
    }
}

/// The modules mapped when the layer was initialised with the program;
/// empty when LoadLibrary brought the layer in.
std::vector<HMODULE> g_program_modules;

} // namespace

// Called by the C runtime's entry point after this library's static
// initialisers (at DLL_PROCESS_ATTACH) and before its static destructors.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH && reserved != nullptr) {
        g_program_modules = loaded_modules();
    }
    return TRUE;
}

bool htcl_is_dynamically_loading()
{
    HMODULE caller = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(__builtin_return_address(0)), &caller)) {
        // Announcing a static package under Tcl's `load` would wait forever:
        // when in doubt, the answer is the one that cannot.
        return true;
    }
    return std::find(g_program_modules.begin(), g_program_modules.end(), caller) == g_program_modules.end();
}

HTCL_STATIC_PACKAGE_PROC htcl_program_static_package()
{
    // The program's Tcl is whichever module exports Tcl_StaticPackage: the
    // program itself when it was linked statically with Tcl (and exports
    // Tcl's functions), else the Tcl DLL it imports; the program first.
    for (HMODULE module : loaded_modules()) {
        if (FARPROC found = GetProcAddress(module, "Tcl_StaticPackage")) {
            return reinterpret_cast<HTCL_STATIC_PACKAGE_PROC>(reinterpret_cast<void (*)()>(found));
        }
    }
    return nullptr;
}

// --- Pinning -------------------------------------------------------------------

void htcl_pin_layer()
{
    // Marks the layer as never to be unloaded, whatever FreeLibrary calls follow.
    static const bool pinned = [] {
        HMODULE self = nullptr;
        return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                  reinterpret_cast<LPCWSTR>(&htcl_pin_layer), &self)
               != 0;
    }();
    if (!pinned) {
        htcl_internal_error("the binding layer keeps itself loaded", "cbl_htcl_platform_win32", __LINE__);
    }
}
