# The compiler's CMake package: `find_package(ravlin)` gives the imported
# program ravlin::ravlin and the function ravlin_add_microcode(). An
# installation holds it in lib/cmake/ravlin/; the build tree holds the same
# in <build>/lib/cmake/ravlin/, naming the program it built, so that a project
# can use the compiler without installing it (CMAKE_PREFIX_PATH=<build>, or
# ravlin_DIR=<build>/lib/cmake/ravlin, for either).
include(CMakePackageConfigHelpers)
set(RAVLIN_CMAKE_DIR lib/cmake/ravlin)
set(ravlin_package_dir ${CMAKE_BINARY_DIR}/${RAVLIN_CMAKE_DIR})

# A program runs wherever it is built for: any project may use it, 32-bit or 64-bit.
write_basic_package_version_file(${ravlin_package_dir}/ravlinConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ravlinConfig.cmake ${ravlin_package_dir}/ravlinConfig.cmake COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ravlin_add_microcode.cmake ${ravlin_package_dir}/ravlin_add_microcode.cmake
               COPYONLY)
export(EXPORT ravlinTargets NAMESPACE ravlin:: FILE ${ravlin_package_dir}/ravlinTargets.cmake)

install(EXPORT ravlinTargets NAMESPACE ravlin:: DESTINATION ${RAVLIN_CMAKE_DIR})
install(FILES ${ravlin_package_dir}/ravlinConfig.cmake ${ravlin_package_dir}/ravlinConfigVersion.cmake
              ${ravlin_package_dir}/ravlin_add_microcode.cmake
        DESTINATION ${RAVLIN_CMAKE_DIR})
