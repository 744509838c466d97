# Tests of the Tcl extension: tcltest scripts run in a real tclsh8.6 and in
# small host programs, and one GoogleTest binary for the C side.
#
# The scripts run twice in tclsh8.6: as they are (the binding layer's fast
# path), and as tcl-public/<script> with the test switch HTCL_PUBLIC_PATH=1,
# which sends every forwarded script through `namespace eval` itself.
#
# Under BRANDLE_SANITIZE the sanitized extension is loaded into the system's
# unsanitized tclsh, so the sanitizer runtimes are preloaded there. Leak
# reports are off in the processes that run the test scripts (tclsh and the
# host programs): Tcl does not free everything at exit. Sanitizer errors still
# end those processes with a failure; unload.test turns leak reports on in
# the processes it starts, and the GoogleTest binary keeps them on.
#
# In a Windows tree the same scripts run under Wine in the Tcl for Windows
# that the set-up built (tclsh86.exe), with three differences: the scripts
# that start threads run in Tcl's test shell (tcltest.exe), whose
# `testthread` command stands in for the Thread package (tcl/testthread/);
# exports.test reads the DLLs' tables on the build machine, in its tclsh;
# and there is no host linked statically with Tcl (that Tcl is DLLs only).
find_package(Threads REQUIRED)
if(NOT TCLSH_PROGRAM)
  message(FATAL_ERROR "The Tcl tests need a Tcl 8.6 shell (Debian: tcl8.6)")
endif()

set(TCL_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tcl)
set(TCL_SCRIPTS options forward help quoting load interp thread nr resolve unload exports)
if(WIN32)
  if(NOT TCLTEST_PROGRAM OR NOT TCL_SCRIPT_LIBRARY)
    message(FATAL_ERROR "The Tcl tests need the test shell and script library of the Tcl for Windows")
  endif()
  # What Windows programs are told: the build machine's files on Wine's drive.
  set(TCL_SCRIPT_DIR ${BRANDLE_WINE_DRIVE}${TCL_TEST_DIR})
  set(TCL_SCRIPT_ENVIRONMENT BRANDLE_TCL_LIB=${BRANDLE_WINE_DRIVE}${CMAKE_BINARY_DIR}/lib
      BRANDLE_MODULE_PROBE=${BRANDLE_WINE_DRIVE}${CMAKE_CURRENT_BINARY_DIR}/module_probe.dll)
  set(TCL_TCLSH_ENVIRONMENT ${TCL_SCRIPT_ENVIRONMENT})
  # The test programs that link Tcl find tcl86.dll beside them
  # (copy_package_dlls), and Tcl finds its script library and modules
  # (tcltest), as in an installed Tcl, in lib/tcl8.6 and lib/tcl8 of the
  # folder above.
  file(COPY ${TCL_SCRIPT_LIBRARY} ${TCL_SCRIPT_LIBRARY}/../tcl8 DESTINATION ${CMAKE_BINARY_DIR}/lib)
  set(TCL_SHELL ${CMAKE_CROSSCOMPILING_EMULATOR} ${TCLSH_PROGRAM})
  set(TCL_THREAD_SHELL ${CMAKE_CROSSCOMPILING_EMULATOR} ${TCLTEST_PROGRAM})
  set(TCL_THREAD_SCRIPTS thread unload)
  find_program(BUILD_MACHINE_TCLSH NAMES tclsh8.6 tclsh DOC "The build machine's tclsh, for exports.test")
else()
  set(TCL_SCRIPT_DIR ${TCL_TEST_DIR})
  set(TCL_SCRIPT_ENVIRONMENT BRANDLE_TCL_LIB=${CMAKE_BINARY_DIR}/lib)
  set(TCL_TCLSH_ENVIRONMENT ${TCL_SCRIPT_ENVIRONMENT})
  set(TCL_SHELL ${TCLSH_PROGRAM})
  set(TCL_THREAD_SHELL ${TCLSH_PROGRAM})
  set(TCL_THREAD_SCRIPTS)
endif()
if(BRANDLE_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                  OUTPUT_VARIABLE UBSAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND TCL_SCRIPT_ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
  set(TCL_TCLSH_ENVIRONMENT ${TCL_SCRIPT_ENVIRONMENT} LD_PRELOAD=${ASAN_RUNTIME}:${UBSAN_RUNTIME})
endif()

# copy_package_dlls(<program> <dll>...): on Windows, a program that links
# Tcl or the package's DLLs finds them beside itself (the loader looks in the
# program's folder first).
function(copy_package_dlls program)
  if(WIN32)
    set(dlls ${TCL_RUNTIME_LIBRARIES})
    foreach(target ${ARGN})
      list(APPEND dlls $<TARGET_FILE:${target}>)
    endforeach()
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dlls} $<TARGET_FILE_DIR:${program}>)
  endif()
endfunction()

# Host programs: one linked against the binding layer only, one against the
# extension itself (the static-package path), one linked statically with Tcl
# and nothing of ours, and one linked statically with Tcl and against the
# extension.
add_executable(htcl_host tcl/tcl_host.cpp)
target_compile_definitions(htcl_host PRIVATE HTCL_HOST)
target_link_libraries(htcl_host PRIVATE cbl_htcl ${TCL_LIBRARY})
copy_package_dlls(htcl_host cbl_htcl)
add_executable(brandle_static_host tcl/tcl_host.cpp)
target_compile_definitions(brandle_static_host PRIVATE BRANDLE_STATIC_HOST)
target_link_libraries(brandle_static_host PRIVATE corvex_brandle ${TCL_LIBRARY})
copy_package_dlls(brandle_static_host corvex_brandle cbl_htcl)
if(TCL_STATIC_LIBRARY)
  set(TCL_STATIC_LINK ${TCL_STATIC_LIBRARY} z m ${CMAKE_DL_LIBS} Threads::Threads)
  add_executable(tcl_static_host tcl/tcl_host.cpp)
  target_include_directories(tcl_static_host PRIVATE ${TCL_INCLUDE_PATH})
  target_link_libraries(tcl_static_host PRIVATE ${TCL_STATIC_LINK})
  add_executable(brandle_static_tcl_host tcl/tcl_host.cpp)
  target_compile_definitions(brandle_static_tcl_host PRIVATE BRANDLE_STATIC_HOST)
  target_link_libraries(brandle_static_tcl_host PRIVATE corvex_brandle ${TCL_STATIC_LINK})
else()
  message(STATUS "Tcl's static library not found: no test in a program linked statically with Tcl")
endif()
if(WIN32)
  # unload.test's view of the loader on Windows (`module_loaded file`),
  # where Linux reads /proc/self/maps.
  add_library(module_probe MODULE tcl/module_probe_win32.cpp)
  target_include_directories(module_probe PRIVATE ${TCL_INCLUDE_PATH})
  target_compile_definitions(module_probe PRIVATE USE_TCL_STUBS)
  target_link_libraries(module_probe PRIVATE ${TCL_STUB_LIBRARY})
  set_target_properties(module_probe PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

# tcltest makes its scratch files (makeFile, makeDirectory) in the working
# folder and removes them: each run of a script gets a folder of its own, so
# that the two runs of one script, run at once, cannot remove each other's.
set(work_dir ${CMAKE_CURRENT_BINARY_DIR}/tcl-work)
foreach(script ${TCL_SCRIPTS})
  if(WIN32 AND script STREQUAL "exports")
    if(BUILD_MACHINE_TCLSH)
      add_test(NAME tcl/exports COMMAND ${BUILD_MACHINE_TCLSH} ${TCL_TEST_DIR}/exports.test)
      set_tests_properties(tcl/exports PROPERTIES
        ENVIRONMENT "BRANDLE_TCL_LIB=${CMAKE_BINARY_DIR}/lib;BRANDLE_OBJDUMP=${CMAKE_OBJDUMP}")
    endif()
    continue()
  endif()
  set(shell ${TCL_SHELL})
  if(script IN_LIST TCL_THREAD_SCRIPTS)
    set(shell ${TCL_THREAD_SHELL})
  endif()
  file(MAKE_DIRECTORY ${work_dir}/${script} ${work_dir}/public-${script})
  add_test(NAME tcl/${script} COMMAND ${shell} ${TCL_SCRIPT_DIR}/${script}.test
           WORKING_DIRECTORY ${work_dir}/${script})
  set_tests_properties(tcl/${script} PROPERTIES ENVIRONMENT "${TCL_TCLSH_ENVIRONMENT}" TIMEOUT 120)
  add_test(NAME tcl-public/${script} COMMAND ${shell} ${TCL_SCRIPT_DIR}/${script}.test
           WORKING_DIRECTORY ${work_dir}/public-${script})
  set_tests_properties(tcl-public/${script} PROPERTIES
    ENVIRONMENT "${TCL_TCLSH_ENVIRONMENT};HTCL_PUBLIC_PATH=1" TIMEOUT 120)
endforeach()
add_test(NAME tcl/static COMMAND brandle_static_host ${TCL_SCRIPT_DIR}/static.test)
add_test(NAME tcl/host COMMAND htcl_host ${TCL_SCRIPT_DIR}/host.test)
set(TCL_HOST_TESTS tcl/static tcl/host)
if(TARGET tcl_static_host)
  # What a static Tcl must do as well as tclsh does: load the package through
  # its index and directly, unload it, forward, run on the non-recursive
  # engine, and serve several threads.
  foreach(script load forward nr thread unload)
    add_test(NAME tcl-static-tcl/${script} COMMAND tcl_static_host ${TCL_SCRIPT_DIR}/${script}.test)
    list(APPEND TCL_HOST_TESTS tcl-static-tcl/${script})
  endforeach()
  add_test(NAME tcl-static-tcl/static COMMAND brandle_static_tcl_host ${TCL_SCRIPT_DIR}/static.test)
  list(APPEND TCL_HOST_TESTS tcl-static-tcl/static)
endif()
set_tests_properties(${TCL_HOST_TESTS} PROPERTIES ENVIRONMENT "${TCL_SCRIPT_ENVIRONMENT}" TIMEOUT 120)

# GoogleTest for the extension's tables and records and for the binding layer.
# The tests that compare the layer's evaluation with `namespace eval` run a
# second time on the public path.
add_executable(brandle_tcl_unit_tests
  unit/brandle_tcl_args_auto_test.cpp
  unit/brandle_tcl_commands_test.cpp
  unit/cbl_htcl_test.cpp
  tcl/tcl_test_support.cpp tcl/tcl_test_support.h
)
target_include_directories(brandle_tcl_unit_tests PRIVATE ${TCL_TEST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../unit)
target_link_libraries(brandle_tcl_unit_tests PRIVATE corvex_brandle_objects cbl_htcl cbl_msg ${TCL_LIBRARY}
                                                     GTest::gtest_main GTest::gmock)
copy_package_dlls(brandle_tcl_unit_tests cbl_htcl)
gtest_discover_tests(brandle_tcl_unit_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${GTEST_DISCOVERY_MODE})
gtest_discover_tests(brandle_tcl_unit_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${GTEST_DISCOVERY_MODE}
  TEST_PREFIX public-path/
  TEST_FILTER "CblHtclForwarding.*:CblHtclEval.*:BrandleTclCommands.*"
  PROPERTIES ENVIRONMENT HTCL_PUBLIC_PATH=1)
