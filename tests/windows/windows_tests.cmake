# The compiler's tests in a Windows tree, run under Wine (included by
# tests/CMakeLists.txt; the unit tests are registered there).
#
# ravlin-under-wine, beside ravlin.exe, runs it as a Linux program is run,
# so that the end-to-end cases and the consumers take it in place of a
# Linux compiler: their sources and outputs are files of this machine, which
# a program under Wine names on drive Z:. Cases that pass under Wine only
# because Wine opens Linux paths (/dev/full) are skipped, and say so.
set(RAVLIN_UNDER_WINE ${CMAKE_BINARY_DIR}/ravlin-under-wine)
set(PYTHON ${Python3_EXECUTABLE})
get_filename_component(LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/wine_run.py ABSOLUTE)
set(PREFIX ${BRANDLE_WINE_PREFIX})
set(PROGRAM ${CMAKE_BINARY_DIR}/ravlin${CMAKE_EXECUTABLE_SUFFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/ravlin_under_wine.in ${RAVLIN_UNDER_WINE} @ONLY)

# What the Windows runs hold files with, and serve sources from: a Windows
# program of its own (see launcher_probe.cpp).
add_executable(launcher_probe ${CMAKE_CURRENT_LIST_DIR}/launcher_probe.cpp)
target_link_options(launcher_probe PRIVATE -municode)

# End-to-end cases, as in a Linux tree: line ends are CR LF in the outputs
# and on standard output, and compared as LF once every line is seen to end
# so.
file(GLOB CASE_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cases/*/*)
foreach(case_dir ${CASE_DIRS})
  get_filename_component(case_name ${case_dir} NAME)
  get_filename_component(group_dir ${case_dir} DIRECTORY)
  get_filename_component(group_name ${group_dir} NAME)
  if(IS_DIRECTORY ${case_dir} AND NOT group_name STREQUAL "defaults")
    add_test(NAME case/${group_name}/${case_name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/run_case.py --windows
                     --ravlin ${RAVLIN_UNDER_WINE} ${case_dir})
    set_tests_properties(case/${group_name}/${case_name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endforeach()

# The real consumers read the Windows outputs as they are, CR LF and all.
foreach(consumer check_rom_widths check_c_outputs check_verilog_outputs check_rom_mem check_fields
                 check_warned_outputs)
  add_test(NAME consumer/${consumer}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/consumers/${consumer}.py ${RAVLIN_UNDER_WINE})
endforeach()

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
