# libFuzzer targets (configured by scripts/fuzz with clang and BRANDLE_FUZZ=ON).
add_executable(fuzz_ravlin ${CMAKE_CURRENT_LIST_DIR}/fuzz_ravlin.cpp)
target_link_libraries(fuzz_ravlin PRIVATE ravlin_core)
target_link_options(fuzz_ravlin PRIVATE -fsanitize=fuzzer)

# The Tcl side's target, when the Tcl extension is part of the build.
include(${CMAKE_CURRENT_LIST_DIR}/fuzz_tcl_targets.cmake OPTIONAL)
