// The compiler's command line: file options, -D macros, -quiet, the message
// format (-diagnostics, -Werror), the banner, the usage line, --help and
// --version, and the required options.
#ifndef RAVLIN_COMMAND_LINE_H
#define RAVLIN_COMMAND_LINE_H

#include "ravlin_file_table.h"
#include "seq_diagnostics.h"

#include <array>
#include <string>

class SEQ_MACRO_TABLE;

/// What the command line gives.
struct RAVLIN_OPTIONS {
    /// The file names, by row of the file table; empty until the row's option
    /// is given. Kept exactly as typed: messages show them that way.
    std::array<std::string, RAVLIN_FILE_COUNT> m_file_names;
    /// -quiet: print nothing but warnings and errors.
    bool m_quiet = false;
    /// -diagnostics plain|gnu: how messages are printed.
    SEQ_DIAGNOSTICS_FORMAT m_diagnostics = SEQ_DIAGNOSTICS_FORMAT::PLAIN;
    /// -Werror: warnings end the run with status 1, as errors do.
    bool m_warnings_are_errors = false;
};

/// What the command line asks for.
enum class RAVLIN_REQUEST { COMPILE, HELP, VERSION };

/// The outcome of the argument scan.
struct RAVLIN_SCAN {
    RAVLIN_REQUEST m_request = RAVLIN_REQUEST::COMPILE;
    std::string m_error;  ///< the first argument error (no "Error: "), or empty
};

/// Reads the arguments after the program name into `options` and `macros`,
/// in order, and stops at the first unexpected argument or invalid macro
/// name (its error is returned, to be reported after the banner), or at
/// --help or --version in the place of an option. Past an error only
/// -diagnostics and -Werror still count, so that the error is shown in the
/// format asked for. Nothing is printed.
RAVLIN_SCAN scan_arguments(int argc, const char** argv, RAVLIN_OPTIONS& options, SEQ_MACRO_TABLE& macros);

/// The two banner lines that open every compiler run (a progress line: not
/// under -quiet).
void print_banner();

/// Ends the run with the scan's error and the usage line, if it found one.
void report_argument_error(const RAVLIN_SCAN& scan, const std::string& program_name);

/// Ends the run with the first missing required option's error (in table
/// order) and the usage line.
void check_required_options(const RAVLIN_OPTIONS& options, const std::string& program_name);

/// Prints the usage line for `program_name` and ends the run with `status`.
[[noreturn]] void print_usage(const std::string& program_name, int status);

/// --help: every option on a line of its own, and where the documentation is.
void print_help(const std::string& program_name);

/// --version: the product name with its version, and the copyright line.
void print_version();

#endif
