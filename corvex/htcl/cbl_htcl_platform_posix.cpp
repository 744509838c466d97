// cbl_htcl: the dynamic loader's side of the layer on ELF systems with
// glibc: whether a library is being loaded with the program or by dlopen
// later, Tcl_StaticPackage of the program's own Tcl, and pinning the layer.
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"
#include "cbl_htcl_platform.h"

#include <cstddef>
#include <dlfcn.h>
#include <link.h>

// Tcl's own, reached without the stubs table. Weak, so that the layer also
// loads into a program that has no Tcl in its global symbol scope (one
// linked statically with Tcl that exports nothing), where it stays null.
extern "C" void Tcl_StaticPackage(Tcl_Interp* interp, const char* prefix, Tcl_PackageInitProc* init,
                                  Tcl_PackageInitProc* safe_init) __attribute__((weak));

// --- Static or dynamic -------------------------------------------------------
//
// A library that the program was linked against at build time is loaded,
// with this layer, before main runs; one that Tcl's `load` brings in arrives
// through dlopen later. Two facts, both taken when this layer's own static
// initialisers run, tell these apart:
//   - whether this layer is in the program's global symbol scope, which holds
//     the executable and the libraries loaded with it (a library that dlopen
//     loads only joins it, with RTLD_GLOBAL, after its initialisers ran);
//   - how many objects the dynamic loader had loaded by then (dl_iterate_phdr's
//     dlpi_adds). A later library that finds the count unchanged came in with
//     the program; any dlopen since has raised it.
// Both are needed: a host linked against this layer alone may still `load`
// an extension later, and an extension loaded together with this layer by one
// dlopen sees the count that this layer took during that same dlopen.

extern "C" __attribute__((visibility("default"), used)) void htcl_start_up_probe() {}

namespace {

unsigned long long objects_loaded()
{
    unsigned long long adds = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) {
            if (size >= offsetof(dl_phdr_info, dlpi_adds) + sizeof(info->dlpi_adds)) {
                *static_cast<unsigned long long*>(data) = info->dlpi_adds;
            }
            return 1;  // the count is the same for every object: stop at the first
        },
        &adds);
    return adds;
}

bool in_program_scope()
{
    void* program = dlopen(nullptr, RTLD_LAZY);
    if (program == nullptr) {
        return false;
    }
    void* found = dlsym(program, "htcl_start_up_probe");
    dlclose(program);
    return found == reinterpret_cast<void*>(&htcl_start_up_probe);
}

struct HTCL_START_UP {
    bool m_with_program;
    unsigned long long m_objects_loaded;
};
const HTCL_START_UP g_start_up{in_program_scope(), objects_loaded()};

} // namespace

bool htcl_is_dynamically_loading()
{
    return !g_start_up.m_with_program || objects_loaded() != g_start_up.m_objects_loaded;
}

HTCL_STATIC_PACKAGE_PROC htcl_program_static_package() { return Tcl_StaticPackage; }

// --- Pinning -------------------------------------------------------------------

void htcl_pin_layer()
{
    // One more reference to the layer, never dropped, that also marks it as
    // never to be unloaded.
    static const bool pinned = [] {
        Dl_info self;
        return dladdr(reinterpret_cast<void*>(&htcl_start_up_probe), &self) != 0 && self.dli_fname != nullptr
               && dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    if (!pinned) {
        htcl_internal_error("the binding layer keeps itself loaded", "cbl_htcl_platform_posix", __LINE__);
    }
}
