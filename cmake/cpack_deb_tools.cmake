# Read by cpack before it builds a package. A Debian package's dependencies
# on the C and C++ runtimes are worked out by dpkg-shlibdeps, which finds the
# programs and libraries to examine with `file`; without either tool CPack
# would quietly build a package that installs where the Tcl package cannot
# load, so the run stops here instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(BRANDLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(BRANDLE_FILE_PROGRAM file)
  if(NOT BRANDLE_DPKG_SHLIBDEPS OR NOT BRANDLE_FILE_PROGRAM)
    message(FATAL_ERROR "Building the Debian package needs dpkg-shlibdeps and file to work out its dependencies: "
                        "apt-get install dpkg-dev file")
  endif()
endif()
