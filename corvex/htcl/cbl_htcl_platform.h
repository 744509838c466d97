// cbl_htcl: what the layer asks of the system's dynamic loader. Besides the
// two public calls declared in cbl_htcl.h (htcl_is_dynamically_loading and
// htcl_program_static_package), the layer pins itself.
//
// cbl_htcl_platform_posix.cpp answers these for ELF systems with glibc's
// dynamic loader, cbl_htcl_platform_win32.cpp for Windows (DllMain, the
// loader's notifications, GetModuleHandleExW).
#ifndef CBL_HTCL_PLATFORM_H
#define CBL_HTCL_PLATFORM_H

/// Keeps this library in the process until the process ends, whoever loaded
/// it and whatever unloads it later. Called before the layer first gives Tcl
/// a pointer into itself (an interpreter's state, a delete callback).
void htcl_pin_layer();

#endif
