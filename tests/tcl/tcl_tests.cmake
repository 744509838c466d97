# Tests of the Tcl extension: tcltest scripts run in a real tclsh8.6 and in
# three small host programs, and one GoogleTest binary for the C side.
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
find_package(Threads REQUIRED)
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
# extension itself (the static-package path), one linked statically with Tcl
# and nothing of ours, and one linked statically with Tcl and against the
# extension.
add_executable(htcl_host tcl/tcl_host.cpp)
target_compile_definitions(htcl_host PRIVATE HTCL_HOST)
target_link_libraries(htcl_host PRIVATE cbl_htcl ${TCL_LIBRARY})
add_executable(brandle_static_host tcl/tcl_host.cpp)
target_compile_definitions(brandle_static_host PRIVATE BRANDLE_STATIC_HOST)
target_link_libraries(brandle_static_host PRIVATE corvex_brandle ${TCL_LIBRARY})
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

set(TCL_SCRIPTS options forward help quoting load interp thread nr resolve unload exports)
# tcltest makes its scratch files (makeFile, makeDirectory) in the working
# folder and removes them: each run of a script gets a folder of its own, so
# that the two runs of one script, run at once, cannot remove each other's.
foreach(script ${TCL_SCRIPTS})
  set(work_dir ${CMAKE_CURRENT_BINARY_DIR}/tcl-work)
  file(MAKE_DIRECTORY ${work_dir}/${script} ${work_dir}/public-${script})
  add_test(NAME tcl/${script} COMMAND ${TCLSH_PROGRAM} ${TCL_TEST_DIR}/${script}.test
           WORKING_DIRECTORY ${work_dir}/${script})
  set_tests_properties(tcl/${script} PROPERTIES ENVIRONMENT "${TCL_TCLSH_ENVIRONMENT}" TIMEOUT 120)
  add_test(NAME tcl-public/${script} COMMAND ${TCLSH_PROGRAM} ${TCL_TEST_DIR}/${script}.test
           WORKING_DIRECTORY ${work_dir}/public-${script})
  set_tests_properties(tcl-public/${script} PROPERTIES
    ENVIRONMENT "${TCL_TCLSH_ENVIRONMENT};HTCL_PUBLIC_PATH=1" TIMEOUT 120)
endforeach()
add_test(NAME tcl/static COMMAND brandle_static_host ${TCL_TEST_DIR}/static.test)
add_test(NAME tcl/host COMMAND htcl_host ${TCL_TEST_DIR}/host.test)
set(TCL_HOST_TESTS tcl/static tcl/host)
if(TARGET tcl_static_host)
  # What a static Tcl must do as well as tclsh does: load the package through
  # its index and directly, unload it, forward, run on the non-recursive
  # engine, and serve several threads.
  foreach(script load forward nr thread unload)
    add_test(NAME tcl-static-tcl/${script} COMMAND tcl_static_host ${TCL_TEST_DIR}/${script}.test)
    list(APPEND TCL_HOST_TESTS tcl-static-tcl/${script})
  endforeach()
  add_test(NAME tcl-static-tcl/static COMMAND brandle_static_tcl_host ${TCL_TEST_DIR}/static.test)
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
                                                     GTest::gtest_main)
gtest_discover_tests(brandle_tcl_unit_tests DISCOVERY_TIMEOUT 60)
gtest_discover_tests(brandle_tcl_unit_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX public-path/
  TEST_FILTER "CblHtclForwarding.*:CblHtclEval.*:BrandleTclCommands.*"
  PROPERTIES ENVIRONMENT HTCL_PUBLIC_PATH=1)
