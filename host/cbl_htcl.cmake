# cbl_htcl: the Tcl binding layer. A shared library, so that Tcl can load it
# into a plain tclsh (`load libcbl_htcl.so Htcl`) and the extension built on
# it shares the one copy of its state.
find_package(TCL REQUIRED)

add_library(cbl_htcl SHARED
  cbl_htcl.cpp cbl_htcl_args.cpp cbl_htcl_eval.cpp cbl_htcl.h cbl_htcl_internal.h)
target_include_directories(cbl_htcl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${TCL_INCLUDE_PATH})
target_link_libraries(cbl_htcl PUBLIC ${TCL_LIBRARY} PRIVATE cbl_msg ${CMAKE_DL_LIBS})
