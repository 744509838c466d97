// The compiler's command line: file options, -D macros, the usage line and
// the required options.
//
// Option names match whole arguments, case-sensitively; -D is a prefix. An
// option takes the next argument as its value whatever it looks like, so
// "-ac_code -inst_code" names an AC source called "-inst_code".
#include "ravlin_command_line.h"

#include "seq_diagnostics.h"

#include <cstring>

namespace {

struct FILE_OPTION {
    const char* m_name;
    std::string RAVLIN_OPTIONS::*m_slot;
};

const FILE_OPTION FILE_OPTIONS[] = {
    {"-ac_code", &RAVLIN_OPTIONS::m_ac_code},
    {"-inst_code", &RAVLIN_OPTIONS::m_inst_code},
    {"-ac_rom", &RAVLIN_OPTIONS::m_ac_rom},
    {"-inst_rom", &RAVLIN_OPTIONS::m_inst_rom},
    {"-ac_rom_init", &RAVLIN_OPTIONS::m_ac_rom_init},
    {"-inst_rom_init", &RAVLIN_OPTIONS::m_inst_rom_init},
    {"-header", &RAVLIN_OPTIONS::m_header},
    {"-vheader", &RAVLIN_OPTIONS::m_vheader},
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
/// definition of the same name replaces the earlier value.
void define_macro(const std::string& argument, SEQ_MACRO_TABLE& macros, const std::string& program_name)
{
    const std::string text = argument.substr(2);
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    if (text.empty() || text[0] < 'A' || text[0] > 'Z') {
        fail_with_usage("Macro identifier \"" + name + "\" is invalid.  It must start with a capital letter",
                        program_name);
    }
    macros[name] = equals == std::string::npos ? std::string() : text.substr(equals + 1);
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

} // namespace

void scan_arguments(int argc, const char** argv, const std::string& program_name, RAVLIN_OPTIONS& options,
                    SEQ_MACRO_TABLE& macros)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (const FILE_OPTION* option = find_file_option(argv[i])) {
            if (++i >= argc) {
                return;  // a value-less last option leaves its slot as it was
            }
            options.*(option->m_slot) = argv[i];
        } else if (argument.compare(0, 2, "-D") == 0) {
            define_macro(argument, macros, program_name);
        } else {
            fail_with_usage("Unexpected argument \"" + argument + "\"", program_name);
        }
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
