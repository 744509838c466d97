// The compiler's command line: file options, -D macros, the usage line and
// the required options.
#ifndef RAVLIN_COMMAND_LINE_H
#define RAVLIN_COMMAND_LINE_H

#include "seq_program.h"

#include <string>

/// The eight file options; a slot is empty until its option is given. Names
/// are kept exactly as typed: they are shown in messages that way.
struct RAVLIN_OPTIONS {
    std::string m_ac_code;
    std::string m_inst_code;
    std::string m_ac_rom;
    std::string m_inst_rom;
    std::string m_ac_rom_init;
    std::string m_inst_rom_init;
    std::string m_header;
    std::string m_vheader;
};

/// Reads the arguments after the program name into `options` and `macros`.
/// An unexpected argument or an invalid macro name prints its error and the
/// usage line and ends the run with status 1.
void scan_arguments(int argc, const char** argv, const std::string& program_name, RAVLIN_OPTIONS& options,
                    SEQ_MACRO_TABLE& macros);

/// Ends the run with the first missing required option's error and the usage
/// line.
void check_required_options(const RAVLIN_OPTIONS& options, const std::string& program_name);

/// Prints the usage line for `program_name` and ends the run with `status`.
[[noreturn]] void print_usage(const std::string& program_name, int status);

#endif
