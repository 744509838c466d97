# What `cmake --install` adds besides the two deliverables, and the Debian
# package (`cpack -G DEB` in a Release build tree) or, in a Windows tree, the
# release zip (`cpack -G ZIP`).
#
# A plain install puts the manual page into share/man/man1 and the README,
# the user documentation, the examples (examples/) and LICENSE into
# share/doc/ravlin. The .deb holds the
# same tree under /usr, except that Debian wants the licence in the doc
# folder's copyright file instead of LICENSE; that file, the changelog and
# lintian's overrides form the install component `debian`, which plain
# installs leave out, and LICENSE is the component `licence`, which the .deb
# leaves out.
#
# The Windows zip, ravlin-<version>-win64.zip, holds one folder of that name
# with bin/ravlin.exe, the Tcl package in lib/brandle1.0 (the folder a Tcl for
# Windows searches beside its own library) and, in doc/, the README, LICENSE,
# the user documentation and the examples; no manual page.

set(BRANDLE_PACKAGE_CONTACT "Tessaro sequencer tools <ravlin@tessaro.example>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")

# The manual page is installed compressed, as Debian wants it; man reads it so
# everywhere. -n keeps the file name and time out of the archive, so the same
# page always gives the same bytes.
set(man_page ${CMAKE_BINARY_DIR}/ravlin.1)
add_custom_command(OUTPUT ${man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/ravlin.1 ${man_page}
  COMMAND gzip -9 -n -f ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/ravlin.1
  COMMENT "Compressing the manual page ravlin(1)"
  VERBATIM)
add_custom_target(ravlin_man_page ALL DEPENDS ${man_page}.gz)
if(NOT WIN32)
  install(FILES ${man_page}.gz DESTINATION share/man/man1)
endif()

# The user documentation lies flat in the doc folder, where the README lies
# too: the installed README's links to docs/<page> lead to <page>.
file(GLOB user_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/ravlin-*.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme_text)
string(REPLACE "](docs/" "](" readme_text "${readme_text}")
file(WRITE ${CMAKE_BINARY_DIR}/installed-doc/README.md "${readme_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
install(FILES ${CMAKE_BINARY_DIR}/installed-doc/README.md
              ${user_docs}
              ${PROJECT_SOURCE_DIR}/docs/tcl-package.md
              ${PROJECT_SOURCE_DIR}/docs/rom-images.md
              ${PROJECT_SOURCE_DIR}/docs/windows.md
        DESTINATION ${BRANDLE_DOC_DIR})
# The screenshots the output page shows.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${BRANDLE_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION ${BRANDLE_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${BRANDLE_DOC_DIR} COMPONENT licence)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME ravlin)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_STRIP_FILES ON)
  # What a plain install puts in, and LICENSE.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};licence;/")
  include(CPack)
  return()
endif()

# Debian's copyright file: the LICENSE terms in the machine-readable format.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
if(NOT licence_text MATCHES "^Copyright \\(C\\) ([0-9]+) ([^.\n]+)\\.")
  message(FATAL_ERROR "LICENSE must begin with its copyright line")
endif()
set(copyright_years ${CMAKE_MATCH_1})
set(copyright_holder ${CMAKE_MATCH_2})
string(REGEX REPLACE "^.*SPDX-License-Identifier:[^\n]*\n\n" "" licence_terms "${licence_text}")
string(REGEX REPLACE "\n+$" "" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n" "\n " licence_terms " ${licence_terms}")
set(debian_dir ${CMAKE_BINARY_DIR}/debian-doc)
file(WRITE ${debian_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ravlin

Files: *
Copyright: ${copyright_years} ${copyright_holder}
License: BSD-3-clause

License: BSD-3-clause
${licence_terms}
")

# A one-entry changelog. The version has no Debian revision (the project
# packages itself), which makes it a native package: its changelog is
# changelog.gz. string(TIMESTAMP) follows SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${debian_dir}/changelog
"ravlin (${PROJECT_VERSION}) unstable; urgency=medium

  * Package built from the project's sources.

 -- ${BRANDLE_PACKAGE_CONTACT}  ${changelog_date}
")
execute_process(COMMAND gzip -9 -n -f ${debian_dir}/changelog RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${debian_dir}/changelog")
endif()
# The compiler's messages are matched by the tools that run it, so their
# spelling stays as it is.
# The compiler is linked statically on purpose, as a position-independent
# executable (which lintian takes for a shared library without dependencies):
# a run lasts about a millisecond, and loading the shared runtimes took a good
# part of it.
file(WRITE ${debian_dir}/ravlin
"ravlin: spelling-error-in-binary statment statement [usr/bin/ravlin]
ravlin: shared-library-lacks-prerequisites [usr/bin/ravlin]
")
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
        DESTINATION ${BRANDLE_DOC_DIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_dir}/ravlin
        DESTINATION share/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${copyright_holder})
set(CPACK_PACKAGE_CONTACT ${BRANDLE_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tessaro Sequencer Microcode Compiler and its Tcl package")
set(CPACK_PACKAGE_DESCRIPTION
"ravlin compiles the two microcode programs of a memory sequencer, for its
40-word AC ROM and its 128-word instruction ROM, into ROM images, map
listings, C and Verilog headers, ROM-initialisation C sources and images
for Verilog's $readmemh.

The package also holds the Tcl 8.6 package ::zentor::brandle, whose five
commands check their options and forward them to Tcl procedures that the
host application supplies.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# What a plain install puts in (rules without a component are
# "Unspecified"), but LICENSE, then the Debian files.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps CPack would build a package that lacks the C and C++
# runtimes among its dependencies: cpack refuses instead.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_deb_tools.cmake)
# The Tcl package is built against Tcl's stubs and links no libtcl, so
# dpkg-shlibdeps cannot see that it needs a Tcl 8.6 to be loaded into.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtcl8.6 (>= 8.6.0)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
