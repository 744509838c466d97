// The compiler's command line: file options, -D macros, -quiet, the message
// format (-diagnostics, -Werror), the banner, the usage line, --help and
// --version, and the required options.
//
// Option names match whole arguments, case-sensitively; -D is a prefix. An
// option takes the next argument as its value whatever it looks like, so
// "-ac_code -inst_code" names an AC source called "-inst_code", and
// "-header --help" names a header called "--help".
#include "ravlin_command_line.h"

#include "cbl_ver.h"
#include "seq_diagnostics.h"
#include "seq_macro_table.h"
#include "seq_platform.h"

namespace {

constexpr const char* PRODUCT_NAME = "Tessaro Sequencer Microcode Compiler";

[[noreturn]] void fail_with_usage(const std::string& message, const std::string& program_name)
{
    print_error(message);
    print_usage(program_name, USER_ERROR_STATUS);
}

/// The value of -diagnostics; false when it names no format.
bool diagnostics_format(const std::string& value, SEQ_DIAGNOSTICS_FORMAT& format)
{
    if (value == "plain" || value == "gnu") {
        format = value == "gnu" ? SEQ_DIAGNOSTICS_FORMAT::GNU : SEQ_DIAGNOSTICS_FORMAT::PLAIN;
        return true;
    }
    return false;
}

/// -D<name>[=<value>]: the name must start with "A" to "Z"; a later
/// definition of the same name replaces the earlier value. Returns the error,
/// or an empty text.
std::string define_macro(const std::string& argument, SEQ_MACRO_TABLE& macros)
{
    const std::string text = argument.substr(2);
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    if (text.empty() || text[0] < 'A' || text[0] > 'Z') {
        return "Macro identifier \"" + name + "\" is invalid.  It must start with a capital letter";
    }
    macros.define(name, equals == std::string::npos ? std::string() : text.substr(equals + 1));
    return std::string();
}

/// The installed documentation folder, RAVLIN_DOC_FOLDER (share/doc/ravlin,
/// on Windows doc) beside the bin folder of this program, when there is one.
std::string installed_documentation()
{
    std::string folder = seq_program_path();
    for (int up = 0; up < 2; ++up) {  // .../bin/ravlin, then .../bin
        const size_t separator = folder.find_last_of(SEQ_FOLDER_SEPARATORS);
        if (separator == std::string::npos) {
            return std::string();
        }
        folder.resize(separator);
    }
    folder.append(1, SEQ_FOLDER_SEPARATORS[0]).append(RAVLIN_DOC_FOLDER);
    return seq_is_folder(folder) ? folder : std::string();
}

} // namespace

RAVLIN_SCAN scan_arguments(int argc, const char** argv, RAVLIN_OPTIONS& options, SEQ_MACRO_TABLE& macros)
{
    RAVLIN_SCAN scan;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool after_error = !scan.m_error.empty();
        const size_t row = find_file_option(argument);
        if (row < RAVLIN_FILE_COUNT || argument == "-diagnostics") {
            if (++i >= argc) {
                break;  // a value-less last option leaves its slot as it was
            }
            if (row < RAVLIN_FILE_COUNT) {
                if (!after_error) {
                    options.m_file_names[row] = argv[i];
                }
            } else if (!diagnostics_format(argv[i], options.m_diagnostics) && !after_error) {
                scan.m_error = "Unknown diagnostics format \"" + std::string(argv[i]) + "\": use plain or gnu";
            }
        } else if (argument == "-Werror") {
            options.m_warnings_are_errors = true;
        } else if (after_error) {
            continue;  // the first error is the one reported
        } else if (argument.compare(0, 2, "-D") == 0) {
            scan.m_error = define_macro(argument, macros);
        } else if (argument == "-quiet") {
            options.m_quiet = true;
        } else if (argument == "--help") {
            scan.m_request = RAVLIN_REQUEST::HELP;
        } else if (argument == "--version") {
            scan.m_request = RAVLIN_REQUEST::VERSION;
        } else {
            scan.m_error = "Unexpected argument \"" + argument + "\"";
        }
        if (scan.m_request != RAVLIN_REQUEST::COMPILE) {
            break;
        }
    }
    return scan;
}

void print_banner()
{
    print_progress(PRODUCT_NAME);
    print_progress(ver_get_copyright_string());
}

void report_argument_error(const RAVLIN_SCAN& scan, const std::string& program_name)
{
    if (!scan.m_error.empty()) {
        fail_with_usage(scan.m_error, program_name);
    }
}

void check_required_options(const RAVLIN_OPTIONS& options, const std::string& program_name)
{
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        const char* value_name = RAVLIN_FILE_TABLE[row].m_value_name;
        if (value_name != nullptr && options.m_file_names[row].empty()) {
            fail_with_usage(std::string(value_name) + " not specified", program_name);
        }
    }
}

void print_usage(const std::string& program_name, int status)
{
    std::string line = "Usage: " + program_name;
    for (const RAVLIN_FILE_ROW& file : RAVLIN_FILE_TABLE) {
        if (file.m_value_name != nullptr) {
            line.append(" ").append(file.m_option).append(" ").append(file.m_value_name);
        }
    }
    print_line(line + " [-D<macro>[=<value>]]...");
    end_run(status);
}

void print_help(const std::string& program_name)
{
    std::string usage = "Usage: " + program_name;
    for (const RAVLIN_FILE_ROW& file : RAVLIN_FILE_TABLE) {
        if (file.m_value_name != nullptr) {
            usage.append(" ").append(file.m_option).append(" <file>");
        }
    }
    print_line(usage + " [option <file>]... [-D<macro>[=<value>]]... [-diagnostics plain|gnu] [-Werror]");
    print_line("Compiles the sequencer's AC and instruction microcode into ROM images, map listings,");
    print_line("a C header, a Verilog header and, on request, other ROM forms and the field layouts.");
    print_line("");
    print_line("Options:");
    for (const RAVLIN_FILE_ROW& file : RAVLIN_FILE_TABLE) {
        if (file.m_option != nullptr) {
            std::string line = "  " + std::string(file.m_option) + " <file>";
            line.resize(26, ' ');
            print_line(line + file.m_help);
        }
    }
    print_line("  -D<macro>[=<value>]     defines a macro for `if conditions, numbers and bit strings");
    print_line("  -quiet                  prints nothing but warnings and errors");
    print_line("  -diagnostics plain|gnu  the form of messages: plain (the default), or gnu: every error");
    print_line("                          as <file>:<line>:<column>: error: <text>, with the source line,");
    print_line("                          notes and hints");
    print_line("  -Werror                 treats warnings as errors (exit status 1, outputs left as they were)");
    print_line("  --help                  prints this help");
    print_line("  --version               prints the version");
    print_line("");
    print_line("Exit status: 0 on success, 1 for any error, 3 for an internal error; after an error");
    print_line("every output is left as it was.");
    const std::string documentation = installed_documentation();
    // RAVLIN_MANUAL_PAGE: whether installations hold the manual page (a
    // Windows installation does not).
    print_line(std::string("Documentation: ") + (RAVLIN_MANUAL_PAGE ? "the manual page ravlin(1), and " : "") +
               (documentation.empty() ? std::string("the docs/ folder of the source tree") : documentation) + ".");
}

void print_version()
{
    print_line(std::string(PRODUCT_NAME) + " " + RAVLIN_VERSION);
    print_line(ver_get_copyright_string());
}
