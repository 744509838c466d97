// The compiler's command line: file options, -D macros, the banner, the usage
// line, --help and --version, and the required options.
//
// Option names match whole arguments, case-sensitively; -D is a prefix. An
// option takes the next argument as its value whatever it looks like, so
// "-ac_code -inst_code" names an AC source called "-inst_code", and
// "-header --help" names a header called "--help".
#include "ravlin_command_line.h"

#include "cbl_ver.h"
#include "seq_diagnostics.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* PRODUCT_NAME = "Tessaro Sequencer Microcode Compiler";

struct FILE_OPTION {
    const char* m_name;
    std::string RAVLIN_OPTIONS::*m_slot;
    const char* m_help;  ///< what --help says of it
};

const FILE_OPTION FILE_OPTIONS[] = {
    {"-ac_code", &RAVLIN_OPTIONS::m_ac_code, "AC microcode source (required)"},
    {"-inst_code", &RAVLIN_OPTIONS::m_inst_code, "instruction microcode source (required)"},
    {"-ac_rom", &RAVLIN_OPTIONS::m_ac_rom, "AC ROM image, hexadecimal object records (required)"},
    {"-inst_rom", &RAVLIN_OPTIONS::m_inst_rom, "instruction ROM image, hexadecimal object records (required)"},
    {"-ac_rom_init", &RAVLIN_OPTIONS::m_ac_rom_init, "AC ROM-initialisation C source"},
    {"-inst_rom_init", &RAVLIN_OPTIONS::m_inst_rom_init, "instruction ROM-initialisation C source"},
    {"-header", &RAVLIN_OPTIONS::m_header, "C header: address and word of every label (required)"},
    {"-vheader", &RAVLIN_OPTIONS::m_vheader, "Verilog header: address of every instruction label (required)"},
    {"-ac_rom_mem", &RAVLIN_OPTIONS::m_ac_rom_mem, "AC ROM contents for Verilog's $readmemh"},
    {"-inst_rom_mem", &RAVLIN_OPTIONS::m_inst_rom_mem, "instruction ROM contents for Verilog's $readmemh"},
};

struct REQUIRED_OPTION {
    std::string RAVLIN_OPTIONS::*m_slot;
    const char* m_message;
};

// Checked in this order; the first missing one is reported.
const REQUIRED_OPTION REQUIRED_OPTIONS[] = {
    {&RAVLIN_OPTIONS::m_ac_code, "<ac_code_file> not specified"},
    {&RAVLIN_OPTIONS::m_inst_code, "<inst_code_file> not specified"},
    {&RAVLIN_OPTIONS::m_ac_rom, "<ac_rom_file> not specified"},
    {&RAVLIN_OPTIONS::m_inst_rom, "<inst_rom_file> not specified"},
    {&RAVLIN_OPTIONS::m_header, "<header_file> not specified"},
    {&RAVLIN_OPTIONS::m_vheader, "<rtl_header_file> not specified"},
};

[[noreturn]] void fail_with_usage(const std::string& message, const std::string& program_name)
{
    print_line("Error: " + message);
    print_usage(program_name, USER_ERROR_STATUS);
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

const FILE_OPTION* find_file_option(const char* argument)
{
    for (const FILE_OPTION& option : FILE_OPTIONS) {
        if (std::strcmp(argument, option.m_name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

/// The installed documentation folder, share/doc/ravlin beside the bin
/// folder of this program, when there is one.
std::string installed_documentation()
{
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        return std::string();
    }
    std::string folder(program, static_cast<size_t>(length));
    folder = folder.substr(0, folder.find_last_of('/'));                   // .../bin
    folder = folder.substr(0, folder.find_last_of('/')) + "/share/doc/ravlin";  // .../share/doc/ravlin
    struct stat status;
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? folder : std::string();
}

} // namespace

RAVLIN_SCAN scan_arguments(int argc, const char** argv, RAVLIN_OPTIONS& options, SEQ_MACRO_TABLE& macros)
{
    RAVLIN_SCAN scan;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (const FILE_OPTION* option = find_file_option(argv[i])) {
            if (++i >= argc) {
                break;  // a value-less last option leaves its slot as it was
            }
            options.*(option->m_slot) = argv[i];
        } else if (argument.compare(0, 2, "-D") == 0) {
            scan.m_error = define_macro(argument, macros);
        } else if (argument == "--help") {
            scan.m_request = RAVLIN_REQUEST::HELP;
        } else if (argument == "--version") {
            scan.m_request = RAVLIN_REQUEST::VERSION;
        } else {
            scan.m_error = "Unexpected argument \"" + argument + "\"";
        }
        if (!scan.m_error.empty() || scan.m_request != RAVLIN_REQUEST::COMPILE) {
            break;
        }
    }
    return scan;
}

void print_banner()
{
    print_line(PRODUCT_NAME);
    print_line(ver_get_copyright_string());
}

void report_argument_error(const RAVLIN_SCAN& scan, const std::string& program_name)
{
    if (!scan.m_error.empty()) {
        fail_with_usage(scan.m_error, program_name);
    }
}

void check_required_options(const RAVLIN_OPTIONS& options, const std::string& program_name)
{
    for (const REQUIRED_OPTION& required : REQUIRED_OPTIONS) {
        if ((options.*(required.m_slot)).empty()) {
            fail_with_usage(required.m_message, program_name);
        }
    }
}

void print_usage(const std::string& program_name, int status)
{
    print_line("Usage: " + program_name +
               " -ac_code <ac_code_file> -inst_code <inst_code_file> -ac_rom <ac_rom_file>"
               " -inst_rom <inst_rom_file> -header <header_file> -vheader <rtl_header_file>"
               " [-D<macro>[=<value>]]...");
    end_run(status);
}

void print_help(const std::string& program_name)
{
    print_line("Usage: " + program_name + " -ac_code <file> -inst_code <file> -ac_rom <file> -inst_rom <file>"
                                          " -header <file> -vheader <file> [option <file>]... [-D<macro>[=<value>]]...");
    print_line("Compiles the sequencer's AC and instruction microcode into ROM images, map listings");
    print_line("(<source>.map), a C header, a Verilog header and, on request, other ROM forms.");
    print_line("");
    print_line("Options:");
    for (const FILE_OPTION& option : FILE_OPTIONS) {
        std::string line = "  " + std::string(option.m_name) + " <file>";
        line.resize(26, ' ');
        print_line(line + option.m_help);
    }
    print_line("  -D<macro>[=<value>]     defines a macro for `if conditions, numbers and bit strings");
    print_line("  --help                  prints this help");
    print_line("  --version               prints the version");
    print_line("");
    print_line("Exit status: 0 on success, 1 for any error, 3 for an internal error; after an error");
    print_line("every output is left as it was.");
    const std::string documentation = installed_documentation();
    print_line("Documentation: the manual page ravlin(1), and " +
               (documentation.empty() ? std::string("the docs/ folder of the source tree") : documentation) + ".");
}

void print_version()
{
    print_line(std::string(PRODUCT_NAME) + " " + RAVLIN_VERSION);
    print_line(ver_get_copyright_string());
}
