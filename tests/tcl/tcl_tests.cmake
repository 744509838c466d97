# Tests of the Tcl extension: tcltest scripts run in a real tclsh8.6 and in
# two small host programs, and one GoogleTest binary for the C side.
#
# Under BRANDLE_SANITIZE the sanitized extension is loaded into the system's
# unsanitized tclsh, so the sanitizer runtimes are preloaded there. Leak
# reports are off in the processes that run Tcl scripts (tclsh and the host
# programs): Tcl does not free everything at exit. Sanitizer errors still end
# those processes with a failure, and the GoogleTest binary keeps leak
# checking on.
find_program(TCLSH_PROGRAM NAMES tclsh8.6 tclsh REQUIRED)

set(TCL_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tcl)
set(TCL_SCRIPT_ENVIRONMENT BRANDLE_TCL_LIB=${CMAKE_BINARY_DIR}/lib)
set(TCL_TCLSH_ENVIRONMENT ${TCL_SCRIPT_ENVIRONMENT})
if(BRANDLE_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                  OUTPUT_VARIABLE UBSAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND TCL_SCRIPT_ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
  set(TCL_TCLSH_ENVIRONMENT ${TCL_SCRIPT_ENVIRONMENT} LD_PRELOAD=${ASAN_RUNTIME}:${UBSAN_RUNTIME})
endif()

# Host programs: one linked against the binding layer only, one against the
# extension itself (the static-package path).
add_executable(htcl_host tcl/tcl_host.cpp)
target_link_libraries(htcl_host PRIVATE cbl_htcl)
add_executable(brandle_static_host tcl/tcl_host.cpp)
target_compile_definitions(brandle_static_host PRIVATE BRANDLE_STATIC_HOST)
target_link_libraries(brandle_static_host PRIVATE corvex_brandle)

foreach(script options forward help quoting load interp thread nr resolve exports)
  add_test(NAME tcl/${script} COMMAND ${TCLSH_PROGRAM} ${TCL_TEST_DIR}/${script}.test)
  set_tests_properties(tcl/${script} PROPERTIES ENVIRONMENT "${TCL_TCLSH_ENVIRONMENT}" TIMEOUT 60)
endforeach()
add_test(NAME tcl/static COMMAND brandle_static_host ${TCL_TEST_DIR}/static.test)
add_test(NAME tcl/host COMMAND htcl_host ${TCL_TEST_DIR}/host.test)
set_tests_properties(tcl/static tcl/host PROPERTIES ENVIRONMENT "${TCL_SCRIPT_ENVIRONMENT}" TIMEOUT 60)

# GoogleTest for the extension's tables and records and for the binding layer.
add_executable(brandle_tcl_unit_tests
  unit/brandle_tcl_args_auto_test.cpp
  unit/brandle_tcl_commands_test.cpp
  unit/cbl_htcl_test.cpp
  tcl/tcl_test_support.cpp tcl/tcl_test_support.h
)
target_include_directories(brandle_tcl_unit_tests PRIVATE ${TCL_TEST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../unit)
target_link_libraries(brandle_tcl_unit_tests PRIVATE corvex_brandle_objects cbl_htcl cbl_msg GTest::gtest_main)
gtest_discover_tests(brandle_tcl_unit_tests DISCOVERY_TIMEOUT 60)
