# Where `cmake --install` puts the Tcl package: a folder that the stock tclsh
# of the install prefix searches, so that `package require` works with no
# auto_path set-up.
#
# Tcl looks for pkgIndex.tcl in every folder of auto_path and in their
# immediate subfolders, and auto_path starts out as tclsh's tcl_pkgPath. That
# list differs between builds of Tcl: Debian's holds <prefix>/lib/tcltk for
# /usr and /usr/local (and /usr/lib, but not /usr/local/lib), a tclsh built
# from source holds <prefix>/lib. So the folder is chosen from the found
# tclsh's own tcl_pkgPath, at configure time, among its entries under the
# install prefix:
#   1. the first entry one level below <prefix>/lib (Debian's lib/tcltk),
#   2. else <prefix>/lib itself,
#   3. else the first entry anywhere under <prefix>;
# none of them (a prefix the tclsh does not search, such as a staging folder)
# gives lib, and the package then needs `lappend auto_path <prefix>/lib`.
#
# On Windows the folder is lib: a Tcl for Windows has no tcl_pkgPath and
# searches the lib folder beside its script library (and beside its
# program's folder), so the package folder of the zip, lib/brandle<version>,
# joins a Tcl that is installed in the same place.
#
# BRANDLE_TCL_INSTALL_DIR overrides the choice: a folder relative to the
# prefix (or absolute) that receives brandle<version>/. The result is kept
# relative to the prefix, so that `cmake --install --prefix` and CPack, which
# installs with its own prefix, put the package in the same place below it.
set(BRANDLE_TCL_INSTALL_DIR "" CACHE STRING
    "Folder, relative to the install prefix, that receives the Tcl package's brandle<version>/ (empty: chosen from tclsh's tcl_pkgPath)")

function(brandle_choose_tcl_install_dir result)
  if(WIN32)
    set(${result} lib PARENT_SCOPE)
    return()
  endif()
  set(search_path "")
  if(TCLSH_PROGRAM)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/print_tcl_pkg_path.tcl)
    file(WRITE ${script} "if {[info exists tcl_pkgPath]} {puts [join $tcl_pkgPath \\n]}\n")
    execute_process(COMMAND ${TCLSH_PROGRAM} ${script}
                    OUTPUT_VARIABLE output RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
      string(REPLACE "\n" ";" search_path "${output}")
    endif()
  endif()

  set(prefix ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/+$" "" prefix "${prefix}")
  set(one_below_lib "")
  set(lib_itself "")
  set(under_prefix "")
  foreach(entry IN LISTS search_path)
    string(REGEX REPLACE "/+$" "" entry "${entry}")
    if(entry STREQUAL "")
      continue()
    endif()
    string(FIND "${entry}/" "${prefix}/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    file(RELATIVE_PATH relative "${prefix}" "${entry}")
    if(relative MATCHES "^lib/[^/]+$" AND one_below_lib STREQUAL "")
      set(one_below_lib ${relative})
    elseif(relative STREQUAL "lib")
      set(lib_itself lib)
    elseif(NOT relative STREQUAL "" AND under_prefix STREQUAL "")
      set(under_prefix ${relative})
    endif()
  endforeach()

  foreach(candidate IN ITEMS "${one_below_lib}" "${lib_itself}" "${under_prefix}")
    if(NOT candidate STREQUAL "")
      set(${result} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} lib PARENT_SCOPE)
  message(STATUS "The Tcl package goes to <prefix>/lib: ${TCLSH_PROGRAM} does not search "
                 "${CMAKE_INSTALL_PREFIX}, so `lappend auto_path <prefix>/lib` will be needed")
endfunction()

if(BRANDLE_TCL_INSTALL_DIR STREQUAL "")
  brandle_choose_tcl_install_dir(BRANDLE_TCL_INSTALL_BASE)
else()
  set(BRANDLE_TCL_INSTALL_BASE ${BRANDLE_TCL_INSTALL_DIR})
endif()
if(IS_ABSOLUTE "${BRANDLE_TCL_INSTALL_BASE}")
  message(STATUS "Tcl package install folder: ${BRANDLE_TCL_INSTALL_BASE}")
else()
  message(STATUS "Tcl package install folder: <prefix>/${BRANDLE_TCL_INSTALL_BASE}")
endif()
