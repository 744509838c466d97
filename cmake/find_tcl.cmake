# Finds Tcl 8.6, and only Tcl: its header, its library, its stub library and
# its shell. CMake's own FindTCL also looks for Tk and, when asked to
# require Tcl, fails on a machine without Tk's headers, which the Tcl
# package does not use.
#
# Sets TCL_FOUND, TCL_INCLUDE_PATH, TCL_LIBRARY, TCL_STUB_LIBRARY,
# TCLSH_PROGRAM and TCL_VERSION_STRING (from tcl.h). Every path may be given
# on the command line instead (-DTCL_INCLUDE_PATH=... and so on).
#
# Also, when they are there: TCL_STATIC_LIBRARY (libtcl8.6.a, for the test
# host linked statically with Tcl) and TCL_PRIVATE_INCLUDE_PATH, the folders
# of Tcl's internal header tclInt.h and of the platform headers it includes
# (Debian's tcl8.6-dev keeps them under tcl8.6/tcl-private/, the set-up's
# Tcl for Windows under include/tcl-private/), which must be those of the
# same Tcl as tcl.h.
#
# For Windows (a cross-build: the toolchain file's find root holds a Tcl
# for Windows) everything comes from that Tcl: the import library
# (libtcl86.dll.a) as TCL_LIBRARY, its tclsh86.exe as TCLSH_PROGRAM, and
# besides TCLTEST_PROGRAM (Tcl's test shell, tcltest.exe),
# TCL_RUNTIME_LIBRARIES (tcl86.dll and the zlib1.dll it needs, for programs
# that link Tcl) and TCL_SCRIPT_LIBRARY (the folder of init.tcl). Never the
# build machine's tclsh: it cannot load a DLL.
include_guard(GLOBAL)

find_path(TCL_INCLUDE_PATH tcl.h PATH_SUFFIXES tcl8.6 tcl86 tcl
          DOC "Folder of Tcl 8.6's tcl.h")
find_library(TCL_LIBRARY NAMES tcl8.6 tcl86 tcl86t DOC "Tcl 8.6's library")
find_library(TCL_STUB_LIBRARY NAMES tclstub8.6 tclstub86 DOC "Tcl 8.6's stub library")
find_library(TCL_STATIC_LIBRARY NAMES libtcl8.6.a libtcl86.a DOC "Tcl 8.6's static library")
if(WIN32 AND CMAKE_CROSSCOMPILING)
  find_program(TCLSH_PROGRAM NAMES tclsh86.exe tclsh86t.exe ONLY_CMAKE_FIND_ROOT_PATH
               DOC "A Tcl 8.6 shell for Windows")
  find_program(TCLTEST_PROGRAM NAMES tcltest.exe ONLY_CMAKE_FIND_ROOT_PATH
               DOC "Tcl 8.6's test shell for Windows")
  find_file(TCL_DLL NAMES tcl86.dll tcl86t.dll PATH_SUFFIXES bin ONLY_CMAKE_FIND_ROOT_PATH
            DOC "Tcl 8.6's DLL")
  set(TCL_RUNTIME_LIBRARIES "")
  set(TCL_SCRIPT_LIBRARY "")
  if(TCL_DLL)
    get_filename_component(tcl_bin ${TCL_DLL} DIRECTORY)
    file(GLOB TCL_RUNTIME_LIBRARIES ${tcl_bin}/tcl86*.dll ${tcl_bin}/zlib1.dll)
    get_filename_component(TCL_SCRIPT_LIBRARY ${tcl_bin}/../lib/tcl8.6 ABSOLUTE)
  endif()
else()
  find_program(TCLSH_PROGRAM NAMES tclsh8.6 tclsh86 tclsh86t tclsh DOC "A Tcl 8.6 shell")
endif()

if(TCL_INCLUDE_PATH AND NOT DEFINED TCL_PRIVATE_INCLUDE_PATH)
  set(TCL_PRIVATE_INCLUDE_PATH "")
  if(WIN32 AND EXISTS ${TCL_INCLUDE_PATH}/tcl-private/win/tclWinPort.h)
    set(TCL_PRIVATE_INCLUDE_PATH ${TCL_INCLUDE_PATH}/tcl-private/generic ${TCL_INCLUDE_PATH}/tcl-private/win)
  elseif(EXISTS ${TCL_INCLUDE_PATH}/tcl-private/generic/tclInt.h)
    set(TCL_PRIVATE_INCLUDE_PATH ${TCL_INCLUDE_PATH}/tcl-private/generic ${TCL_INCLUDE_PATH}/tcl-private/unix)
  elseif(EXISTS ${TCL_INCLUDE_PATH}/tclInt.h)
    set(TCL_PRIVATE_INCLUDE_PATH ${TCL_INCLUDE_PATH})
  endif()
  set(TCL_PRIVATE_INCLUDE_PATH "${TCL_PRIVATE_INCLUDE_PATH}" CACHE STRING "Folders of Tcl's tclInt.h and its platform headers")
endif()

set(TCL_VERSION_STRING "")
if(TCL_INCLUDE_PATH AND EXISTS ${TCL_INCLUDE_PATH}/tcl.h)
  file(STRINGS ${TCL_INCLUDE_PATH}/tcl.h version_line REGEX "^#define[ \t]+TCL_PATCH_LEVEL[ \t]+\"")
  string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" TCL_VERSION_STRING "${version_line}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(TCL
  REQUIRED_VARS TCL_INCLUDE_PATH TCL_LIBRARY TCL_STUB_LIBRARY
  VERSION_VAR TCL_VERSION_STRING)
if(TCL_FOUND AND NOT TCL_VERSION_STRING MATCHES "^8\\.6")
  message(STATUS "Tcl ${TCL_VERSION_STRING} in ${TCL_INCLUDE_PATH} is not Tcl 8.6")
  set(TCL_FOUND FALSE)
endif()
