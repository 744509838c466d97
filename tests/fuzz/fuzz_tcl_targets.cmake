# The Tcl side's libFuzzer target: the binding layer's argument parsing and
# quoting, through the package's commands in a real interpreter.
if(TARGET corvex_brandle)
  add_executable(fuzz_htcl ${CMAKE_CURRENT_LIST_DIR}/fuzz_htcl.cpp)
  target_link_libraries(fuzz_htcl PRIVATE corvex_brandle_objects cbl_htcl ${TCL_LIBRARY})
  target_link_options(fuzz_htcl PRIVATE -fsanitize=fuzzer)
endif()
