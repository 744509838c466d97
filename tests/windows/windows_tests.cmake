# The compiler's tests that only a Windows tree has, run under Wine
# (included by tests/CMakeLists.txt, which registers the unit tests, the
# message table, the end-to-end cases and the consumers for both kinds of
# tree).
#
# ravlin-under-wine, beside ravlin.exe, runs it as a Linux program is run,
# so that the end-to-end cases and the consumers take it in place of a
# Linux compiler: their sources and outputs are files of this machine, which
# a program under Wine names on drive Z:. Cases that pass under Wine only
# because Wine opens Linux paths (/dev/full) are skipped, and say so.
set(PYTHON ${Python3_EXECUTABLE})
get_filename_component(LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/wine_run.py ABSOLUTE)
set(PREFIX ${BRANDLE_WINE_PREFIX})
set(PROGRAM ${CMAKE_BINARY_DIR}/ravlin${CMAKE_EXECUTABLE_SUFFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/ravlin_under_wine.in ${RAVLIN_UNDER_TEST} @ONLY)

# What the Windows runs hold files with, and serve sources from: a Windows
# program of its own (see launcher_probe.cpp).
add_executable(launcher_probe ${CMAKE_CURRENT_LIST_DIR}/launcher_probe.cpp)
target_link_options(launcher_probe PRIVATE -municode)

# What only Windows has: files held open by another program, the read-only
# attribute, Ctrl-C, long and Unicode paths, reserved device names, named
# pipes, the wide command line.
add_test(NAME windows/runs
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/windows_runs.py --prefix ${BRANDLE_WINE_PREFIX}
                 $<TARGET_FILE:ravlin> $<TARGET_FILE:launcher_probe>)
set_tests_properties(windows/runs PROPERTIES TIMEOUT 300)

# The release zip: its files, and the compiler and (with Tcl) the Tcl
# package running from the extracted folder.
add_test(NAME install/windows-zip
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/install/check_zip.py ${CMAKE_CPACK_COMMAND}
                 ${CMAKE_BINARY_DIR} "${TCLSH_PROGRAM}" ${BRANDLE_WINE_PREFIX})
set_tests_properties(install/windows-zip PROPERTIES TIMEOUT 120)
