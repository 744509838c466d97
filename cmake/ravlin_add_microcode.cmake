# ravlin_add_microcode(<target> AC_SOURCE <file> INST_SOURCE <file>
#                      [OUTPUT_DIRECTORY <dir>] [DEFINES <NAME[=value]>...]
#                      [ROM_INIT] [MEM_IMAGES] [FIELDS])
#
# Compiles a sequencer's two microcode sources with ravlin::ravlin whenever
# either source (or the compiler) changes, and makes <target> an INTERFACE
# library whose include folder is OUTPUT_DIRECTORY and which depends on the
# compilation: `target_link_libraries(firmware PRIVATE <target>)` is all a
# firmware needs to include "<target>.h".
#
# In OUTPUT_DIRECTORY (relative to the current binary folder, which is the
# default) it writes
#   <target>.h, <target>.v                the C and Verilog label headers
#   <target>_ac.hex, <target>_inst.hex    the ROM images
#   <target>_ac.map, <target>_inst.map    the map listings
# and on request
#   ROM_INIT:   <target>_ac_init.c, <target>_inst_init.c
#   MEM_IMAGES: <target>_ac.mem, <target>_inst.mem   ($readmemh images)
#   FIELDS:     <target>_fields.h, <target>_pkg.sv   (the field layouts; the
#               package is named <target>_pkg)
# Relative source names are taken from the current source folder. DEFINES are
# the -D macros, without the -D. The compiler runs with -quiet, so a build
# prints nothing of it unless something is wrong; a failed compilation fails
# the build and leaves every output as it was.
include_guard(GLOBAL)

function(ravlin_add_microcode target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ROM_INIT;MEM_IMAGES;FIELDS" "AC_SOURCE;INST_SOURCE;OUTPUT_DIRECTORY"
                        "DEFINES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ravlin_add_microcode(${target}): unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_AC_SOURCE OR NOT arg_INST_SOURCE)
    message(FATAL_ERROR "ravlin_add_microcode(${target}): AC_SOURCE and INST_SOURCE are required")
  endif()
  if(NOT TARGET ravlin::ravlin)
    message(FATAL_ERROR "ravlin_add_microcode(${target}): ravlin::ravlin is not known; use find_package(ravlin)")
  endif()

  get_filename_component(ac_source "${arg_AC_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(inst_source "${arg_INST_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(folder "${CMAKE_CURRENT_BINARY_DIR}")
  if(arg_OUTPUT_DIRECTORY)
    get_filename_component(folder "${arg_OUTPUT_DIRECTORY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(out "${folder}/${target}")

  set(outputs "${out}.h" "${out}.v" "${out}_ac.hex" "${out}_inst.hex" "${out}_ac.map" "${out}_inst.map")
  set(arguments -quiet -ac_code "${ac_source}" -inst_code "${inst_source}"
                -ac_rom "${out}_ac.hex" -inst_rom "${out}_inst.hex" -header "${out}.h" -vheader "${out}.v"
                -ac_map "${out}_ac.map" -inst_map "${out}_inst.map")
  if(arg_ROM_INIT)
    list(APPEND outputs "${out}_ac_init.c" "${out}_inst_init.c")
    list(APPEND arguments -ac_rom_init "${out}_ac_init.c" -inst_rom_init "${out}_inst_init.c")
  endif()
  if(arg_MEM_IMAGES)
    list(APPEND outputs "${out}_ac.mem" "${out}_inst.mem")
    list(APPEND arguments -ac_rom_mem "${out}_ac.mem" -inst_rom_mem "${out}_inst.mem")
  endif()
  if(arg_FIELDS)
    list(APPEND outputs "${out}_fields.h" "${out}_pkg.sv")
    list(APPEND arguments -fields_header "${out}_fields.h" -sv_package "${out}_pkg.sv")
  endif()
  foreach(define IN LISTS arg_DEFINES)
    list(APPEND arguments "-D${define}")
  endforeach()

  add_custom_command(OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND ravlin::ravlin ${arguments}
    DEPENDS "${ac_source}" "${inst_source}" "$<TARGET_FILE:ravlin::ravlin>"
    COMMENT "Compiling the microcode ${target}"
    VERBATIM)
  add_custom_target(${target}_microcode DEPENDS ${outputs})
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${folder}")
  add_dependencies(${target} ${target}_microcode)
endfunction()
