// The command line: file options, -D macros, the usage line and the
// required options.
#include "ravlin_command_line.h"
#include "test_support.h"

namespace {

const std::string USAGE =
    "Usage: ravlin -ac_code <ac_code_file> -inst_code <inst_code_file> -ac_rom <ac_rom_file>"
    " -inst_rom <inst_rom_file> -header <header_file> -vheader <rtl_header_file> [-D<macro>[=<value>]]...\n";

void scan(std::vector<const char*> args, RAVLIN_OPTIONS& options, SEQ_MACRO_TABLE& macros)
{
    args.insert(args.begin(), "ravlin");
    scan_arguments(static_cast<int>(args.size()), args.data(), "ravlin", options, macros);
}

} // namespace

TEST(RavlinCommandLine, MacroDefinitions)
{
    RAVLIN_OPTIONS options;
    SEQ_MACRO_TABLE macros;
    scan({"-DEBUG", "-DA=1=2", "-DB=", "-DC", "-DD=1", "-DD=0", "-DE_x.y-=v"}, options, macros);
    const std::pair<const char*, const char*> expected[] = {
        {"EBUG", ""}, {"A", "1=2"}, {"B", ""}, {"C", ""}, {"D", "0"}, {"E_x.y-", "v"},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(macros.exists(name)) << name;
        EXPECT_EQ(macros[name], value) << name;
    }
    EXPECT_EQ(macros.size(), 6u);
}

TEST(RavlinCommandLine, FileOptionsTakeTheNextArgumentWhateverItIs)
{
    RAVLIN_OPTIONS options;
    SEQ_MACRO_TABLE macros;
    scan({"-ac_code", "first.txt", "-ac_code", "second.txt", "-ac_rom", "-inst_code", "-header", "h", "-inst_code"},
         options, macros);
    EXPECT_EQ(options.m_ac_code, "second.txt");
    EXPECT_EQ(options.m_ac_rom, "-inst_code");
    EXPECT_EQ(options.m_header, "h");
    EXPECT_EQ(options.m_inst_code, "") << "a last option without value leaves its slot as it was";

    scan({"-ac_code"}, options, macros);
    EXPECT_EQ(options.m_ac_code, "second.txt");
}

TEST(RavlinCommandLine, ArgumentErrorsPrintTheUsageLine)
{
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"-ac_code=a.txt"}, "Error: Unexpected argument \"-ac_code=a.txt\"\n"},
        {{"-AC_CODE", "a.txt"}, "Error: Unexpected argument \"-AC_CODE\"\n"},
        {{"x"}, "Error: Unexpected argument \"x\"\n"},
        {{"-D"}, "Error: Macro identifier \"\" is invalid.  It must start with a capital letter\n"},
        {{"-Dx=1"}, "Error: Macro identifier \"x\" is invalid.  It must start with a capital letter\n"},
        {{"-D=1"}, "Error: Macro identifier \"\" is invalid.  It must start with a capital letter\n"},
        {{"-D_A"}, "Error: Macro identifier \"_A\" is invalid.  It must start with a capital letter\n"},
        {{"-D\xC3\x89T\xC3\x89=1"}, "Error: Macro identifier \"\xC3\x89T\xC3\x89\" is invalid.  It must start with a capital letter\n"},
        // The scan stops at the first error.
        {{"-D1", "bogus"}, "Error: Macro identifier \"1\" is invalid.  It must start with a capital letter\n"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(error);
        RAVLIN_OPTIONS options;
        SEQ_MACRO_TABLE macros;
        EXPECT_PRINTS_AND_EXITS(scan(args, options, macros), 1, error + USAGE);
    }
}

TEST(RavlinCommandLine, RequiredOptionsAreCheckedInOrder)
{
    RAVLIN_OPTIONS options;
    const std::pair<std::string RAVLIN_OPTIONS::*, std::string> order[] = {
        {&RAVLIN_OPTIONS::m_ac_code, "<ac_code_file>"},   {&RAVLIN_OPTIONS::m_inst_code, "<inst_code_file>"},
        {&RAVLIN_OPTIONS::m_ac_rom, "<ac_rom_file>"},     {&RAVLIN_OPTIONS::m_inst_rom, "<inst_rom_file>"},
        {&RAVLIN_OPTIONS::m_header, "<header_file>"},     {&RAVLIN_OPTIONS::m_vheader, "<rtl_header_file>"},
    };
    for (const auto& [slot, name] : order) {
        SCOPED_TRACE(name);
        EXPECT_PRINTS_AND_EXITS(check_required_options(options, "ravlin"), 1,
                                "Error: " + name + " not specified\n" + USAGE);
        options.*slot = "given";
    }
    check_required_options(options, "ravlin");  // the ROM-init options are optional
}
