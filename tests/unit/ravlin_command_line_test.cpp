// The command line: file options, -D macros, the usage line and the
// required options.
#include "cbl_ver.h"
#include "ravlin_command_line.h"
#include "ravlin_file_table.h"
#include "test_support.h"

namespace {

const std::string USAGE =
    "Usage: ravlin -ac_code <ac_code_file> -inst_code <inst_code_file> -ac_rom <ac_rom_file>"
    " -inst_rom <inst_rom_file> -header <header_file> -vheader <rtl_header_file> [-D<macro>[=<value>]]...\n";

/// The name given for `option`'s row of the file table.
std::string& given(RAVLIN_OPTIONS& options, const char* option)
{
    const size_t row = find_file_option(option);
    EXPECT_LT(row, RAVLIN_FILE_COUNT) << option;
    return options.m_file_names.at(row);
}

RAVLIN_SCAN scan(std::vector<const char*> args, RAVLIN_OPTIONS& options, SEQ_MACRO_TABLE& macros)
{
    args.insert(args.begin(), "ravlin");
    return scan_arguments(static_cast<int>(args.size()), args.data(), options, macros);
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
        EXPECT_EQ(*macros.find(name), value) << name;
    }
    EXPECT_EQ(macros.size(), 6u);
    // Listed (for the report) where each was first defined, with its last value.
    const std::vector<std::pair<std::string_view, std::string_view>> listed(std::begin(expected), std::end(expected));
    EXPECT_EQ(macros.definitions(), listed);
}

TEST(RavlinCommandLine, FileOptionsTakeTheNextArgumentWhateverItIs)
{
    RAVLIN_OPTIONS options;
    SEQ_MACRO_TABLE macros;
    scan({"-ac_code", "first.txt", "-ac_code", "second.txt", "-ac_rom", "-inst_code", "-header", "h", "-inst_code"},
         options, macros);
    EXPECT_EQ(given(options, "-ac_code"), "second.txt");
    EXPECT_EQ(given(options, "-ac_rom"), "-inst_code");
    EXPECT_EQ(given(options, "-header"), "h");
    EXPECT_EQ(given(options, "-inst_code"), "") << "a last option without value leaves its slot as it was";

    scan({"-ac_code"}, options, macros);
    EXPECT_EQ(given(options, "-ac_code"), "second.txt");
}

TEST(RavlinCommandLine, QuietIsAnOptionOnlyWhereAnOptionMayStand)
{
    RAVLIN_OPTIONS options;
    SEQ_MACRO_TABLE macros;
    scan({"-header", "-quiet"}, options, macros);
    EXPECT_FALSE(options.m_quiet);
    EXPECT_EQ(given(options, "-header"), "-quiet");
    scan({"-ac_map", "a.map", "-quiet", "-inst_map", "i.map"}, options, macros);
    EXPECT_TRUE(options.m_quiet);
    EXPECT_EQ(given(options, "-ac_map"), "a.map");
    EXPECT_EQ(given(options, "-inst_map"), "i.map");
}

TEST(RavlinCommandLine, ArgumentErrorsPrintTheUsageLine)
{
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"-ac_code=a.txt"}, "Unexpected argument \"-ac_code=a.txt\""},
        {{"-AC_CODE", "a.txt"}, "Unexpected argument \"-AC_CODE\""},
        {{"x"}, "Unexpected argument \"x\""},
        {{"-h"}, "Unexpected argument \"-h\""},
        {{"-help"}, "Unexpected argument \"-help\""},
        {{"--Help"}, "Unexpected argument \"--Help\""},
        {{"-D"}, "Macro identifier \"\" is invalid.  It must start with a capital letter"},
        {{"-Dx=1"}, "Macro identifier \"x\" is invalid.  It must start with a capital letter"},
        {{"-D=1"}, "Macro identifier \"\" is invalid.  It must start with a capital letter"},
        {{"-D_A"}, "Macro identifier \"_A\" is invalid.  It must start with a capital letter"},
        {{"-D\xC3\x89T\xC3\x89=1"}, "Macro identifier \"\xC3\x89T\xC3\x89\" is invalid.  It must start with a capital letter"},
        // The scan stops at the first error, or at --help or --version.
        {{"-D1", "bogus"}, "Macro identifier \"1\" is invalid.  It must start with a capital letter"},
        {{"bogus", "--help"}, "Unexpected argument \"bogus\""},
        {{"--version", "bogus"}, ""},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(error);
        RAVLIN_OPTIONS options;
        SEQ_MACRO_TABLE macros;
        const RAVLIN_SCAN result = scan(args, options, macros);
        EXPECT_EQ(result.m_error, error);
        if (!error.empty()) {
            EXPECT_PRINTS_AND_EXITS(report_argument_error(result, "ravlin"), 1, "Error: " + error + "\n" + USAGE);
        }
    }
}

TEST(RavlinCommandLine, HelpAndVersionOnlyInThePlaceOfAnOption)
{
    const std::pair<std::vector<const char*>, RAVLIN_REQUEST> cases[] = {
        {{"--help"}, RAVLIN_REQUEST::HELP},
        {{"--version"}, RAVLIN_REQUEST::VERSION},
        {{"-ac_code", "a.txt", "--help", "bogus"}, RAVLIN_REQUEST::HELP},
        {{"-DA=1", "--version", "--help"}, RAVLIN_REQUEST::VERSION},
        {{"-header", "--help", "-vheader", "--version"}, RAVLIN_REQUEST::COMPILE},  // file names here
    };
    for (const auto& [args, request] : cases) {
        RAVLIN_OPTIONS options;
        SEQ_MACRO_TABLE macros;
        EXPECT_EQ(scan(args, options, macros).m_request, request) << args[0];
    }
}

TEST(RavlinCommandLine, HelpListsEveryOptionAndVersionNamesTheProduct)
{
#ifdef _WIN32
    const std::string documentation = "\nDocumentation: ";  // a Windows installation has no manual page
#else
    const std::string documentation = "\nDocumentation: the manual page ravlin(1), and ";
#endif
    EXPECT_PRINTS_AND_EXITS(
        {
            print_help("ravlin");
            std::exit(0);
        },
        0,
        ::testing::AllOf(::testing::StartsWith("Usage: ravlin -ac_code <file>"),
                         ::testing::ContainsRegex("\n  -ac_code <file> +AC microcode source \\(required\\)\n"),
                         ::testing::ContainsRegex("\n  -inst_rom_init <file> +instruction ROM-initialisation C source\n"),
                         ::testing::ContainsRegex("\n  -ac_rom_mem <file> +AC ROM contents for Verilog's \\$readmemh\n"),
                         ::testing::ContainsRegex("\n  -inst_rom_mem <file> +instruction ROM contents"),
                         ::testing::ContainsRegex("\n  --version +prints the version\n"),
                         ::testing::HasSubstr(documentation), ::testing::EndsWith(".\n")));
    EXPECT_PRINTS_AND_EXITS(
        {
            print_version();
            std::exit(0);
        },
        0, std::string("Tessaro Sequencer Microcode Compiler ") + RAVLIN_VERSION + "\n" + ver_get_copyright_string() + "\n");
}

TEST(RavlinCommandLine, RequiredOptionsAreCheckedInOrder)
{
    RAVLIN_OPTIONS options;
    const std::pair<const char*, std::string> order[] = {
        {"-ac_code", "<ac_code_file>"}, {"-inst_code", "<inst_code_file>"}, {"-ac_rom", "<ac_rom_file>"},
        {"-inst_rom", "<inst_rom_file>"}, {"-header", "<header_file>"}, {"-vheader", "<rtl_header_file>"},
    };
    for (const auto& [option, name] : order) {
        SCOPED_TRACE(name);
        EXPECT_PRINTS_AND_EXITS(check_required_options(options, "ravlin"), 1,
                                "Error: " + name + " not specified\n" + USAGE);
        given(options, option) = "given";
    }
    check_required_options(options, "ravlin");  // the ROM-init options are optional
}
