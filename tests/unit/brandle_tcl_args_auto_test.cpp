// brandle_tcl_args_auto: option names, lookup with abbreviations, the lookup
// tables, the records handed to the binding layer, and registration.
#include "brandle_tcl_args_auto.h"

#include "cbl_htcl.h"
#include "tcl_test_support.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using LOOKUP = int (*)(const char*);

struct COMMAND_ROW {
    BRANDLE_COMMAND command;
    const char* name;
    LOOKUP lookup;
    std::vector<int> options;  // forwarded, in order
    std::vector<int> lists;    // options whose value must be a list
    uint32_t abbreviations;    // entries of its abbreviation table
};

// The command table as documented.
const std::vector<COMMAND_ROW>& commands()
{
    static const std::vector<COMMAND_ROW> rows = {
        {BRANDLE_GENERATE_VHDL_SIMGEN_MODEL, "generate_vhdl_simgen_model",
         brandle_tcl_arg_lookup_generate_vhdl_simgen_model, {4, 7, 8, 19, 22, 23}, {}, 51},
        {BRANDLE_COMPUTE_PLL, "compute_pll", brandle_tcl_arg_lookup_compute_pll, {7, 11, 16, 17, 18, 20, 22}, {}, 57},
        {BRANDLE_PARSE_HDL, "parse_hdl", brandle_tcl_arg_lookup_parse_hdl, {5, 9, 10, 13, 14, 15, 21}, {13}, 66},
        {BRANDLE_PARSE_TCL, "parse_tcl", brandle_tcl_arg_lookup_parse_tcl, {5, 6, 9, 12, 14, 15}, {5, 6}, 59},
        {BRANDLE_COMPUTE_TEMP_VER_CODE, "compute_temp_ver_code", brandle_tcl_arg_lookup_compute_temp_ver_code, {7},
         {}, 15},
    };
    return rows;
}

const char* const NAMES[] = {
    "h", "help", "long_help", "blackbox", "core_params", "core_sub_params", "family", "files",
    "indir_name", "inhdl_files", "input_freq", "intcl_files", "module_list", "module_name", "outdir_name",
    "output_freqs", "output_phases", "pll_type", "result_dir", "speed_grade", "supported_params", "temp_dir",
    "top_level_name",
};

bool contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

TEST(BrandleTclArgs, NamesFollowTheEnumeration)
{
    for (int value = 1; value <= 23; ++value) {
        EXPECT_STREQ(brandle_tcl_arg_name(value), NAMES[value - 1]) << value;
    }
}

TEST(BrandleTclArgs, NameOfAValueOutsideOneToTwentyThreeIsAnInternalError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* condition = "The calling function has passed an illegal BRANDLE_AUTO_ARGUMENT_ENUM";
    for (int value : {0, 24, -1, 25}) {
        SCOPED_TRACE(value);
        EXPECT_INTERNAL_ERROR(brandle_tcl_arg_name(value), condition, "BRANDLE", "brandle_tcl_args_auto");
    }
}

TEST(BrandleTclArgs, LookupOfTheDocumentedExamples)
{
    struct CASE {
        LOOKUP lookup;
        const char* text;
        int expected;
    };
    const CASE cases[] = {
        {brandle_tcl_arg_lookup_compute_pll, "f", BRANDLE_ARG_FAMILY},
        {brandle_tcl_arg_lookup_compute_pll, "t", BRANDLE_ARG_TEMP_DIR},
        {brandle_tcl_arg_lookup_generate_vhdl_simgen_model, "f", BRANDLE_ARG_NO_MATCH},  // family, files
        {brandle_tcl_arg_lookup_generate_vhdl_simgen_model, "t", BRANDLE_ARG_NO_MATCH},  // temp_dir, top_level_name
        {brandle_tcl_arg_lookup_generate_vhdl_simgen_model, "fa", BRANDLE_ARG_FAMILY},
        {brandle_tcl_arg_lookup_generate_vhdl_simgen_model, "fi", BRANDLE_ARG_FILES},
        {brandle_tcl_arg_lookup_generate_vhdl_simgen_model, "te", BRANDLE_ARG_TEMP_DIR},
        {brandle_tcl_arg_lookup_generate_vhdl_simgen_model, "to", BRANDLE_ARG_TOP_LEVEL_NAME},
        {brandle_tcl_arg_lookup_generate_vhdl_simgen_model, "blackbox", BRANDLE_ARG_BLACKBOX},
        {brandle_tcl_arg_lookup_compute_pll, "blackbox", BRANDLE_ARG_NO_MATCH},  // another command's option
        {brandle_tcl_arg_lookup_compute_pll, "b", BRANDLE_ARG_NO_MATCH},
        {brandle_tcl_arg_lookup_compute_pll, "o", BRANDLE_ARG_NO_MATCH},  // output_freqs, output_phases
        {brandle_tcl_arg_lookup_compute_pll, "output_f", BRANDLE_ARG_OUTPUT_FREQS},
        {brandle_tcl_arg_lookup_parse_hdl, "in", BRANDLE_ARG_NO_MATCH},  // indir_name, inhdl_files
        {brandle_tcl_arg_lookup_parse_hdl, "ind", BRANDLE_ARG_INDIR_NAME},
        {brandle_tcl_arg_lookup_parse_hdl, "module_", BRANDLE_ARG_NO_MATCH},
        {brandle_tcl_arg_lookup_parse_tcl, "core_", BRANDLE_ARG_NO_MATCH},  // core_params, core_sub_params
        {brandle_tcl_arg_lookup_parse_tcl, "core_params", BRANDLE_ARG_CORE_PARAMS},
        {brandle_tcl_arg_lookup_parse_tcl, "core_s", BRANDLE_ARG_CORE_SUB_PARAMS},
        {brandle_tcl_arg_lookup_compute_pll, "Family", BRANDLE_ARG_NO_MATCH},    // case matters
        {brandle_tcl_arg_lookup_compute_pll, "familyx", BRANDLE_ARG_NO_MATCH},   // longer than any name
        {brandle_tcl_arg_lookup_compute_pll, "-family", BRANDLE_ARG_NO_MATCH},   // the dash is not part of it
        {brandle_tcl_arg_lookup_compute_temp_ver_code, "fam", BRANDLE_ARG_FAMILY},
        {brandle_tcl_arg_lookup_compute_temp_ver_code, "temp_dir", BRANDLE_ARG_NO_MATCH},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.lookup(c.text), c.expected);
    }
}

TEST(BrandleTclArgs, HelpNamesResolveInEveryCommand)
{
    for (const COMMAND_ROW& row : commands()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.lookup("h"), BRANDLE_ARG_H);
        EXPECT_EQ(row.lookup("he"), BRANDLE_ARG_HELP);
        EXPECT_EQ(row.lookup("hel"), BRANDLE_ARG_HELP);
        EXPECT_EQ(row.lookup("help"), BRANDLE_ARG_HELP);
        EXPECT_EQ(row.lookup("helpx"), BRANDLE_ARG_NO_MATCH);
        const std::string long_help = "long_help";
        for (size_t length = 1; length <= long_help.size(); ++length) {
            EXPECT_EQ(row.lookup(long_help.substr(0, length).c_str()), BRANDLE_ARG_LONG_HELP) << length;
        }
    }
}

TEST(BrandleTclArgs, NoTextResolvesToTwentyFour)
{
    for (const COMMAND_ROW& row : commands()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.lookup(nullptr), BRANDLE_ARG_NO_TEXT);
        EXPECT_EQ(row.lookup(""), BRANDLE_ARG_NO_TEXT);
    }
}

TEST(BrandleTclArgs, EveryCommandResolvesTheFullNamesOfItsOwnOptionsOnly)
{
    for (const COMMAND_ROW& row : commands()) {
        for (int value = BRANDLE_ARG_BLACKBOX; value <= BRANDLE_ARG_TOP_LEVEL_NAME; ++value) {
            SCOPED_TRACE(std::string(row.name) + " " + NAMES[value - 1]);
            EXPECT_EQ(row.lookup(NAMES[value - 1]), contains(row.options, value) ? value : BRANDLE_ARG_NO_MATCH);
        }
    }
}

TEST(BrandleTclArgs, AbbreviationTablesHaveTheDocumentedSizes)
{
    for (const COMMAND_ROW& row : commands()) {
        SCOPED_TRACE(row.name);
        const BRANDLE_NAME_TABLE& table = brandle_tcl_abbreviation_table(row.command);
        EXPECT_EQ(table.size(), row.abbreviations);
        EXPECT_FALSE(table.exists("h"));  // a name of its own, never an abbreviation
        EXPECT_FALSE(table.exists("help"));
    }
    EXPECT_EQ(brandle_tcl_full_name_table().size(), 23u);
}

TEST(BrandleTclArgs, TablesAreSizedInAdvanceAndDoNotGrowWhileFilled)
{
    // An abbreviation table grows once, before filling, as if it held twice
    // its entries: (2n / 4) * 5 buckets wanted, then the host's size for
    // that (the smallest prime >= wanted * 1.5); 35 wanted stays within 61.
    // The full-name table holds 23 names and keeps its 61 buckets.
    const std::map<BRANDLE_COMMAND, uint32_t> buckets = {
        {BRANDLE_GENERATE_VHDL_SIMGEN_MODEL, 191},  // 51 entries: 125 wanted
        {BRANDLE_COMPUTE_PLL, 211},                 // 57: 140
        {BRANDLE_PARSE_HDL, 251},                   // 66: 165
        {BRANDLE_PARSE_TCL, 223},                   // 59: 145
        {BRANDLE_COMPUTE_TEMP_VER_CODE, 61},        // 15: 35
    };
    for (const auto& [command, count] : buckets) {
        EXPECT_EQ(brandle_tcl_abbreviation_table(command).bucket_count(), count) << command;
    }
    EXPECT_EQ(brandle_tcl_full_name_table().bucket_count(), 61u);
}

TEST(BrandleTclArgs, DefinitionsMatchTheCommandTable)
{
    for (const COMMAND_ROW& row : commands()) {
        SCOPED_TRACE(row.name);
        const HTCL_CMD_DEFINITION& definition = brandle_tcl_definition(row.command);
        EXPECT_STREQ(definition.m_package, "brandle");
        EXPECT_STREQ(definition.m_command, row.name);
        EXPECT_EQ(definition.m_arg_name, &brandle_tcl_arg_name);
        EXPECT_EQ(definition.m_lookup, row.lookup);
        EXPECT_EQ(definition.m_reserved_5, nullptr);
        EXPECT_EQ(definition.m_reserved_6, nullptr);
        EXPECT_EQ(definition.m_reserved_8, nullptr);
        EXPECT_EQ(definition.m_reserved_9, nullptr);
        EXPECT_EQ(std::string(brandle_tcl_procedure(row.command)), std::string(row.name) + "_internal");

        const HTCL_OPTION_DEFINITION* option = definition.m_options;
        for (int value : row.options) {
            SCOPED_TRACE(value);
            EXPECT_EQ(option->m_value, value);
            EXPECT_EQ(option->m_value_count, 1);
            EXPECT_EQ(option->m_reserved_flag, 0);
            EXPECT_EQ(option->m_is_list, contains(row.lists, value) ? 1 : 0);
            EXPECT_EQ(option->m_reserved, nullptr);
            for (uint8_t byte : option->m_zero) {
                EXPECT_EQ(byte, 0);
            }
            ++option;
        }
        // The array ends with an all-zero record.
        const HTCL_OPTION_DEFINITION zero = {};
        EXPECT_EQ(std::memcmp(option, &zero, sizeof zero), 0);
    }
}

TEST(BrandleTclArgs, CallbackTableListsTheFiveCommandsAndEndsWithANullRecord)
{
    Tcl_CmdProc* const procs[] = {brandle_tcl_generate_vhdl_simgen_model, brandle_tcl_compute_pll,
                                  brandle_tcl_parse_hdl, brandle_tcl_parse_tcl, brandle_tcl_compute_temp_ver_code};
    for (int i = 0; i < BRANDLE_COMMAND_COUNT; ++i) {
        EXPECT_EQ(BRANDLE_TCL_CALLBACKS[i].m_proc, procs[i]);
        EXPECT_STREQ(BRANDLE_TCL_CALLBACKS[i].m_name, commands()[i].name);
        EXPECT_EQ(BRANDLE_TCL_CALLBACKS[i].m_client_data, nullptr);
    }
    const HTCL_CALLBACK& last = BRANDLE_TCL_CALLBACKS[BRANDLE_COMMAND_COUNT];
    EXPECT_EQ(last.m_proc, nullptr);
    EXPECT_EQ(last.m_name, nullptr);
    EXPECT_EQ(last.m_client_data, nullptr);
}

TEST(BrandleTclArgs, StatusIsOne) { EXPECT_EQ(brandle_status(), 1); }

// Registration.

using BrandleTclRegistration = TCL_TEST;

TEST_F(BrandleTclRegistration, RegisteringCreatesTheCommandsAndProvidesThePackage)
{
    EXPECT_EQ(brandle_brandle_register_tcl(), TCL_OK);
    EXPECT_EQ(eval("list [package provide ::zentor::brandle] [lsort [info commands ::zentor::brandle::*]]"), TCL_OK);
    EXPECT_EQ(result(), "1.0 {::zentor::brandle::compute_pll ::zentor::brandle::compute_temp_ver_code "
                        "::zentor::brandle::generate_vhdl_simgen_model ::zentor::brandle::parse_hdl "
                        "::zentor::brandle::parse_tcl}");
}

TEST_F(BrandleTclRegistration, AFailedProvideFailsInitAndLeavesNoCommand)
{
    // Another version already provided makes Tcl_PkgProvideEx fail.
    ASSERT_EQ(eval("package provide ::zentor::brandle 2.0"), TCL_OK);
    EXPECT_EQ(brandle_brandle_register_tcl(), TCL_ERROR);
    EXPECT_EQ(Brandle_Init(m_interp), TCL_ERROR);
    EXPECT_EQ(result(), "conflicting versions provided for package \"::zentor::brandle\": 2.0, then 1.0");
    EXPECT_EQ(eval("list [package provide ::zentor::brandle] [info commands ::zentor::brandle::*]"), TCL_OK);
    EXPECT_EQ(result(), "2.0 {}");
}

TEST_F(BrandleTclRegistration, UnregisteringRemovesTheCommandsAndThePackage)
{
    brandle_brandle_register_tcl();
    brandle_brandle_unregister_tcl();
    EXPECT_EQ(eval("list [package provide ::zentor::brandle] [info commands ::zentor::brandle::*]"), TCL_OK);
    EXPECT_EQ(result(), "{} {}");
}

TEST_F(BrandleTclRegistration, InitAndUnloadActOnTheInterpreterTclPasses)
{
    // The binding layer's own interpreter on this thread is m_interp; Tcl
    // passes another one.
    Tcl_Interp* other = Tcl_CreateInterp();
    const std::string count = "llength [info commands ::zentor::brandle::*]";
    EXPECT_EQ(Brandle_Init(other), TCL_OK);
    EXPECT_EQ(eval(count), TCL_OK);
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(Tcl_EvalEx(other, count.c_str(), -1, 0), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(other), "5");
    EXPECT_EQ(htcl_get_interpreter(), m_interp);

    EXPECT_EQ(Brandle_Init(m_interp), TCL_OK);
    EXPECT_EQ(Brandle_Unload(other, TCL_UNLOAD_DETACH_FROM_INTERPRETER), TCL_OK);
    EXPECT_EQ(Tcl_EvalEx(other, count.c_str(), -1, 0), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(other), "0");
    EXPECT_EQ(eval(count), TCL_OK);
    EXPECT_EQ(result(), "5");
    Tcl_DeleteInterp(other);
}

TEST_F(BrandleTclRegistration, UnloadIsRefusedWhileOneOfTheCommandsRuns)
{
    ASSERT_EQ(Brandle_Init(m_interp), TCL_OK);
    Tcl_CreateObjCommand(
        m_interp, "unload_here",
        [](ClientData, Tcl_Interp* interp, int, Tcl_Obj* const*) {
            return Brandle_Unload(interp, TCL_UNLOAD_DETACH_FROM_PROCESS);
        },
        nullptr, nullptr);
    ASSERT_EQ(eval("proc ::zentor::brandle::compute_pll_internal args {list [catch unload_here message] $message}"),
              TCL_OK);
    EXPECT_EQ(eval("::zentor::brandle::compute_pll"), TCL_OK);
    EXPECT_EQ(result(), "1 {cannot unload package \"::zentor::brandle\" while one of its commands is running}");
    EXPECT_EQ(eval("list [package provide ::zentor::brandle] [llength [info commands ::zentor::brandle::*]]"), TCL_OK);
    EXPECT_EQ(result(), "1.0 6");  // the commands and compute_pll_internal
    EXPECT_EQ(Brandle_Unload(m_interp, TCL_UNLOAD_DETACH_FROM_PROCESS), TCL_OK);
    EXPECT_EQ(eval("list [package provide ::zentor::brandle] [llength [info commands ::zentor::brandle::*]]"), TCL_OK);
    EXPECT_EQ(result(), "{} 1");
}

TEST_F(BrandleTclRegistration, LoadOfTheStaticPackageWorksInAnyInterpreter)
{
    // This test program is linked against the extension: its start-up
    // announced the static package before any interpreter existed.
    EXPECT_EQ(eval("load {} Brandle; package present ::zentor::brandle"), TCL_OK);
    EXPECT_EQ(result(), "1.0");
    EXPECT_EQ(eval("interp create child; load {} Brandle child;"
                   "list [child eval {package present ::zentor::brandle}] [child eval {info commands ::zentor::brandle::*}]"),
              TCL_OK);
    EXPECT_EQ(result().substr(0, 4), "1.0 ");
    EXPECT_EQ(eval("interp delete child; llength [info commands ::zentor::brandle::*]"), TCL_OK);
    EXPECT_EQ(result(), "5");
}

TEST(BrandleTclRegistrationWithoutInterpreter, RegisterAndUnregisterNeedAnInterpreter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    htcl_set_interpreter(nullptr);
    EXPECT_INTERNAL_ERROR(brandle_brandle_register_tcl(),
                          "A Tcl interpreter must exist before registering ::zentor::brandle!", "BRANDLE",
                          "brandle_tcl_args_auto");
    EXPECT_INTERNAL_ERROR(brandle_brandle_unregister_tcl(),
                          "A Tcl interpreter must exist before unregistering ::zentor::brandle!", "BRANDLE",
                          "brandle_tcl_args_auto");
}
