# find_package(ravlin): the sequencer microcode compiler for CMake projects.
#
# Gives the imported program ravlin::ravlin and the function
# ravlin_add_microcode() (ravlin_add_microcode.cmake beside this file). The
# same file serves an installation (<prefix>/lib/cmake/ravlin/) and a build
# tree of the compiler (<build>/lib/cmake/ravlin/), whose program it then
# names.
include("${CMAKE_CURRENT_LIST_DIR}/ravlinTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/ravlin_add_microcode.cmake")
set(ravlin_FOUND TRUE)
