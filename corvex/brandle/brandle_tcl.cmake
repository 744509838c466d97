# corvex_brandle: the Tcl extension providing ::zentor::brandle 1.0.
#
# The extension, the binding layer and the package index share one folder,
# brandle1.0/: lib/brandle1.0/ in the build tree (`lappend auto_path
# <build>/lib` finds it), and in an installation a folder that the stock
# tclsh of the prefix searches (cmake/tcl_install_dir.cmake).
set(BRANDLE_TCL_VERSION 1.0)
set(BRANDLE_TCL_PACKAGE_DIR lib/brandle${BRANDLE_TCL_VERSION})

# The extension's code, shared by the library and the unit tests (which call
# its inner functions); the library exports its five entry points only
# (brandle_tcl_exports.map), not the host stand-ins linked into it. Built
# against Tcl's stubs, like the binding layer: neither links libtcl, so both
# load into any Tcl 8.6 process, one linked statically with Tcl included.
add_library(corvex_brandle_objects OBJECT
  brandle_tcl_args_auto.cpp brandle_tcl_args_auto.h
  brandle_tcl_commands.cpp
)
target_include_directories(corvex_brandle_objects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(corvex_brandle_objects PRIVATE USE_TCL_STUBS)
target_link_libraries(corvex_brandle_objects
  PUBLIC cbl_htcl ${TCL_STUB_LIBRARY} cbl_ktl cbl_mem cbl_msg cbl_gen)
add_library(corvex_brandle SHARED)
target_link_libraries(corvex_brandle PUBLIC corvex_brandle_objects)
if(WIN32)
  set(BRANDLE_TCL_EXPORTS ${CMAKE_CURRENT_SOURCE_DIR}/brandle_tcl_exports.def)
  target_sources(corvex_brandle PRIVATE ${BRANDLE_TCL_EXPORTS})
else()
  set(BRANDLE_TCL_EXPORTS ${CMAKE_CURRENT_SOURCE_DIR}/brandle_tcl_exports.map)
  target_link_options(corvex_brandle PRIVATE "LINKER:--version-script=${BRANDLE_TCL_EXPORTS}")
endif()
set_target_properties(corvex_brandle PROPERTIES LINK_DEPENDS ${BRANDLE_TCL_EXPORTS})

# The build tree's package folder is laid out as an installed one, and both
# libraries find each other there through $ORIGIN alone: a RUNPATH that
# CMake builds from the link line may hold empty entries, which mean the
# process's current folder. (Windows looks for a DLL's imports beside it
# when Tcl loads it.) On Windows the DLLs are named without "lib", as
# Windows' own are; their import libraries, which only the test programs
# link against, stay outside the package folder.
set_target_properties(corvex_brandle cbl_htcl PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${BRANDLE_TCL_PACKAGE_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${BRANDLE_TCL_PACKAGE_DIR}
  INSTALL_RPATH "$ORIGIN"
  BUILD_WITH_INSTALL_RPATH ON)
set(BRANDLE_LIBRARY_PREFIX ${CMAKE_SHARED_LIBRARY_PREFIX})
if(WIN32)
  set(BRANDLE_LIBRARY_PREFIX "")
  set_target_properties(corvex_brandle cbl_htcl PROPERTIES PREFIX "" IMPORT_PREFIX ""
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/import-libraries)
endif()

set(HTCL_LIBRARY_FILE ${BRANDLE_LIBRARY_PREFIX}cbl_htcl${CMAKE_SHARED_LIBRARY_SUFFIX})
set(BRANDLE_LIBRARY_FILE ${BRANDLE_LIBRARY_PREFIX}corvex_brandle${CMAKE_SHARED_LIBRARY_SUFFIX})
configure_file(pkgIndex.tcl.in ${CMAKE_BINARY_DIR}/${BRANDLE_TCL_PACKAGE_DIR}/pkgIndex.tcl @ONLY)

include(${PROJECT_SOURCE_DIR}/cmake/tcl_install_dir.cmake)
set(BRANDLE_TCL_INSTALL_PACKAGE_DIR ${BRANDLE_TCL_INSTALL_BASE}/brandle${BRANDLE_TCL_VERSION})
# (On Windows the DLLs are RUNTIME files; their import libraries, ARCHIVE
# files, are for the test programs only and installed by no package.)
install(TARGETS corvex_brandle cbl_htcl
        LIBRARY DESTINATION ${BRANDLE_TCL_INSTALL_PACKAGE_DIR}
        RUNTIME DESTINATION ${BRANDLE_TCL_INSTALL_PACKAGE_DIR}
        ARCHIVE DESTINATION lib COMPONENT import-libraries EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/${BRANDLE_TCL_PACKAGE_DIR}/pkgIndex.tcl DESTINATION ${BRANDLE_TCL_INSTALL_PACKAGE_DIR})
# The folder was chosen for the configured prefix; `cmake --install --prefix`
# may put it under one that no tclsh searches, so the install says where it
# went and what a tclsh then needs.
if(IS_ABSOLUTE "${BRANDLE_TCL_INSTALL_BASE}")
  set(tcl_search_dir "${BRANDLE_TCL_INSTALL_BASE}")
else()
  set(tcl_search_dir "\${CMAKE_INSTALL_PREFIX}/${BRANDLE_TCL_INSTALL_BASE}")
endif()
install(CODE "message(STATUS \"Tcl package: ${tcl_search_dir}/brandle${BRANDLE_TCL_VERSION} (where tclsh does not search ${tcl_search_dir}: lappend auto_path ${tcl_search_dir})\")")

# `cmake --build <dir> --target brandle_shell`: a tclsh that finds the fresh
# package (`package require ::zentor::brandle`).
if(NOT CMAKE_CROSSCOMPILING)
  add_custom_target(brandle_shell
    COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR}/lib ${TCLSH_PROGRAM}
    DEPENDS corvex_brandle cbl_htcl
    USES_TERMINAL)
endif()
