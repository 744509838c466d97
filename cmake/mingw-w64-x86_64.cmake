# Cross-building for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64; scripts/lib/windows.sh installs it):
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# Tcl 8.6 for Windows is looked for in BRANDLE_MINGW_TCL_ROOT: given on the
# command line, or else the newest one that the set-up built and cached
# (ensure_windows_tcl in scripts/lib/windows.sh). Programs built here run
# under Wine through tests/windows/wine_run.py, with a Wine prefix of the
# build tree's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BRANDLE_MINGW_HOST x86_64-w64-mingw32)

# Debian ships two thread models of the compiler; the default one (win32)
# has no std::thread in GCC 12, which the tests use.
set(CMAKE_C_COMPILER ${BRANDLE_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRANDLE_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${BRANDLE_MINGW_HOST}-windres)

# The C and C++ runtimes and the thread library are linked in (-static), so
# that ravlin.exe and the Tcl package's DLLs need only what every Windows
# has (KERNEL32, msvcrt and the like), not libstdc++-6.dll,
# libgcc_s_seh-1.dll or libwinpthread-1.dll. Libraries named by their full
# path, like Tcl's import library, are still linked as DLLs.
#
# The stack protector of Debian's hardening flags; for MinGW it also links
# libssp, where the checked string and memory calls of the project's
# _FORTIFY_SOURCE live (without it the link fails on __memcpy_chk).
set(CMAKE_C_FLAGS_INIT -fstack-protector-strong)
set(CMAKE_CXX_FLAGS_INIT -fstack-protector-strong)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -fstack-protector-strong")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -fstack-protector-strong")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -fstack-protector-strong")

if(NOT BRANDLE_MINGW_TCL_ROOT)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(tcl_cache "$ENV{XDG_CACHE_HOME}/ravlin-mingw-tcl8.6")
  else()
    set(tcl_cache "$ENV{HOME}/.cache/ravlin-mingw-tcl8.6")
  endif()
  file(GLOB tcl_builds LIST_DIRECTORIES true "${tcl_cache}/*/.complete")
  if(tcl_builds)
    list(SORT tcl_builds COMPARE NATURAL ORDER DESCENDING)
    list(GET tcl_builds 0 tcl_newest)
    get_filename_component(tcl_newest "${tcl_newest}" DIRECTORY)
    set(BRANDLE_MINGW_TCL_ROOT "${tcl_newest}" CACHE PATH "A Tcl 8.6 installed for Windows (MinGW-w64)")
  endif()
endif()

# Headers and libraries come only from the MinGW-w64 tree and that Tcl;
# programs (python3, the host's tclsh for scripts) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BRANDLE_MINGW_HOST} ${BRANDLE_MINGW_TCL_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# How a program under Wine names a file of the build machine: Wine's drive
# Z: is the build machine's root (Z:/work/x is /work/x).
set(BRANDLE_WINE_DRIVE Z:)

# What add_test() and gtest_discover_tests() put before a program built
# here. A toolchain file is read again for every check the configuration
# compiles, in a folder of its own: the prefix is set once, from the tree
# being configured.
if(NOT BRANDLE_WINE_PREFIX)
  set(BRANDLE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The Wine prefix the tests run in")
endif()
# Debian's own Python when there is one: it starts in a few hundredths of a
# second, which counts at one start per test.
get_filename_component(wine_run "${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine_run.py" ABSOLUTE)
if(EXISTS /usr/bin/python3)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/python3 "${wine_run}" --prefix "${BRANDLE_WINE_PREFIX}")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${wine_run}" --prefix "${BRANDLE_WINE_PREFIX}")
endif()
