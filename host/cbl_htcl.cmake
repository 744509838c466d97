# cbl_htcl: the Tcl binding layer. A shared library, so that Tcl can load it
# into a plain tclsh (`load libcbl_htcl.so Htcl`) and the extension built on
# it shares the one copy of its per-interpreter state.
#
# It exports its own API only (cbl_htcl_exports.map): the host stand-ins
# linked into it stay private. It is never unloaded once loaded (-z
# nodelete): interpreters keep pointers to its procedures (associated data,
# hidden commands, coroutines waiting in it) after every package on it is gone.
include(${PROJECT_SOURCE_DIR}/cmake/find_tcl.cmake)
if(NOT TCL_FOUND)
  message(FATAL_ERROR "The Tcl package needs Tcl 8.6's headers and libraries (Debian: tcl8.6-dev)")
endif()

add_library(cbl_htcl SHARED
  cbl_htcl.cpp cbl_htcl_interp.cpp cbl_htcl_eval.cpp cbl_htcl_forward.cpp cbl_htcl_args.cpp
  cbl_htcl.h cbl_htcl_internal.h)
target_include_directories(cbl_htcl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${TCL_INCLUDE_PATH})
target_link_libraries(cbl_htcl PUBLIC ${TCL_LIBRARY} PRIVATE cbl_msg ${CMAKE_DL_LIBS})
set(HTCL_EXPORTS ${CMAKE_CURRENT_SOURCE_DIR}/cbl_htcl_exports.map)
target_link_options(cbl_htcl PRIVATE "LINKER:--version-script=${HTCL_EXPORTS}" "LINKER:-z,nodelete")
set_target_properties(cbl_htcl PROPERTIES LINK_DEPENDS ${HTCL_EXPORTS})
# Every call of a package's command runs through several of the layer's
# files; optimised builds let the compiler see across them.
include(CheckIPOSupported)
check_ipo_supported(RESULT HTCL_IPO_SUPPORTED LANGUAGES CXX)
if(HTCL_IPO_SUPPORTED)
  set_target_properties(cbl_htcl PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
endif()
