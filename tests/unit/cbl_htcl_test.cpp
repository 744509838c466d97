// cbl_htcl: quoting, script evaluation, argument parsing on small fixture
// commands, package set-up and the interpreter.
#include "cbl_htcl.h"

#include "tcl_test_support.h"

#include <random>
#include <string>
#include <vector>

namespace {

/// Evaluates `set x "<quoted>"` both through Tcl's own parser and through
/// htcl_tcl_eval, and returns what x holds after each.
std::pair<std::string, std::string> read_back(Tcl_Interp* interp, const std::string& quoted)
{
    const std::string script = "set x \"" + quoted + "\"";
    std::pair<std::string, std::string> values;
    for (int pass = 0; pass < 2; ++pass) {
        Tcl_UnsetVar(interp, "x", TCL_GLOBAL_ONLY);
        const int code = pass == 0 ? Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), 0)
                                   : htcl_tcl_eval(interp, script);
        EXPECT_EQ(code, TCL_OK) << Tcl_GetStringResult(interp);
        Tcl_Obj* value = Tcl_GetVar2Ex(interp, "x", nullptr, TCL_GLOBAL_ONLY);
        int length = 0;
        const char* bytes = value ? Tcl_GetStringFromObj(value, &length) : "";
        (pass == 0 ? values.first : values.second).assign(bytes, length);
    }
    return values;
}

/// A random NUL-free byte string, heavy in the characters that matter to
/// Tcl's parser, with bytes that are not UTF-8.
std::string random_value(std::mt19937& random)
{
    static const std::string hostile = "\\\"[]${}; \n\t#*:\x80\xc0\xff";
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> any_byte(1, 255);
    std::uniform_int_distribution<size_t> pick(0, hostile.size() - 1);
    std::string value;
    for (int n = length(random); n > 0; --n) {
        value += coin(random) ? hostile[pick(random)] : static_cast<char>(any_byte(random));
    }
    return value;
}

} // namespace

// --- Quoting ------------------------------------------------------------------

using CblHtclQuoting = TCL_TEST;

TEST_F(CblHtclQuoting, HostileValuesReadBackUnchangedAndRunNothing)
{
    ASSERT_EQ(eval("proc pwn args {set ::pwned 1}; set canary CANARY; set pwned 0"), TCL_OK);
    const std::string values[] = {
        "", "plain", "\"", "\\", "[pwn]", "$canary", "${canary}", "$env(HOME)", "{", "}", "{*}{pwn}",
        "a\nb", "trailing\\", "\\\\", "\\\"", "\\n", "\\x41", "a\\\nb", "\"; pwn; \"", "]", "[", "$",
        "\xe9t\xc3\xa9", "\xff\xfe", "#comment", ";", " leading and trailing ",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        std::string quoted = value;
        htcl_transform_string(quoted);
        const auto [by_tcl, by_layer] = read_back(m_interp, quoted);
        EXPECT_EQ(by_tcl, value);
        EXPECT_EQ(by_layer, value);
    }
    EXPECT_EQ(eval("set pwned"), TCL_OK);
    EXPECT_EQ(result(), "0");
}

TEST_F(CblHtclQuoting, RandomByteStringsReadBackUnchanged)
{
    std::mt19937 random(20261212);
    for (int i = 0; i < 3000; ++i) {
        const std::string value = random_value(random);
        std::string quoted = value;
        htcl_transform_string(quoted);
        const auto [by_tcl, by_layer] = read_back(m_interp, quoted);
        ASSERT_EQ(by_tcl, value) << ::testing::PrintToString(value);
        ASSERT_EQ(by_layer, value) << ::testing::PrintToString(value);
    }
}

TEST_F(CblHtclQuoting, TextWithoutSpecialCharactersIsLeftAsItIs)
{
    for (std::string value : {"", "abc", "a b\n{c}] ;#", "\xc3\xa9\xff"}) {
        const std::string before = value;
        htcl_transform_string(value);
        EXPECT_EQ(value, before);
    }
}

// --- Evaluation ------------------------------------------------------------------

using CblHtclEval = TCL_TEST;

TEST_F(CblHtclEval, LiteralCommandsGiveTheSameWordsAsTclsParser)
{
    // Random one-line scripts, most of them literal commands (decoded by the
    // layer), some not (left to Tcl): either way the outcome must be what
    // Tcl_EvalEx gives. Only `record` is left in the interpreter, so nothing
    // else can run.
    Tcl_CreateObjCommand(
        m_interp, "record",
        [](ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
            Tcl_SetObjResult(interp, Tcl_NewListObj(objc - 1, objv + 1));
            return TCL_OK;
        },
        nullptr, nullptr);
    ASSERT_EQ(eval("info commands"), TCL_OK);
    const std::string commands = result();
    int count = 0;
    const char** names = nullptr;
    ASSERT_EQ(Tcl_SplitList(nullptr, commands.c_str(), &count, &names), TCL_OK);
    for (int i = 0; i < count; ++i) {
        if (std::string(names[i]) != "record") {
            Tcl_DeleteCommand(m_interp, names[i]);
        }
    }
    Tcl_Free(reinterpret_cast<char*>(names));

    std::mt19937 random(5);
    const std::string specials = "\\\"[]$";
    const std::string others = "ab {};#\n\t\x80";
    std::uniform_int_distribution<int> percent(0, 99);
    auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    for (int i = 0; i < 3000; ++i) {
        std::string script = "record";
        for (int words = random() % 4; words > 0; --words) {
            script += ' ';
            if (percent(random) < 20) {
                for (int n = 1 + random() % 5; n > 0; --n) {
                    script += "abc_:9"[random() % 6];
                }
                continue;
            }
            script += '"';
            for (int n = random() % 12; n > 0; --n) {
                const int roll = percent(random);
                if (roll < 40) {
                    script += pick(others);
                } else if (roll < 85) {
                    script += '\\';
                    script += pick(specials);
                } else if (roll < 95) {
                    script += '\\';
                    script += pick("nx\n{0");  // escapes Tcl reads differently
                } else {
                    script += pick(specials);  // unescaped
                }
            }
            script += '"';
        }
        if (percent(random) < 5) {
            script += pick(" ;\n");
        }
        SCOPED_TRACE(script);
        const int tcl_code = Tcl_EvalEx(m_interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
        const std::string tcl_result = result();
        const int layer_code = htcl_tcl_eval(m_interp, script);
        ASSERT_EQ(layer_code, tcl_code);
        ASSERT_EQ(result(), tcl_result);
    }
}

TEST_F(CblHtclEval, OutsideACommandScriptsRunAtGlobalLevel)
{
    ASSERT_EQ(eval("proc probe args {list [info level] [uplevel 1 {info level}] $args}"), TCL_OK);
    ASSERT_EQ(eval("proc caller {} {set local 1; return [eval_from_c]}"), TCL_OK);
    Tcl_CreateObjCommand(
        m_interp, "eval_from_c",
        [](ClientData, Tcl_Interp* interp, int, Tcl_Obj* const*) {
            return htcl_tcl_eval(interp, "probe \"a b\" [info exists local]");
        },
        nullptr, nullptr);
    EXPECT_EQ(eval("caller"), TCL_OK);
    EXPECT_EQ(result(), "1 0 {{a b} 0}");
}

// --- Package set-up ------------------------------------------------------------

namespace {

/// A fixture command of package ::fixture: it evaluates its first argument
/// with htcl_tcl_eval.
int fixture_eval(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return htcl_tcl_eval(interp, argc > 1 ? argv[1] : "");
}

const HTCL_CALLBACK FIXTURE_CALLBACKS[] = {
    {fixture_eval, "run", nullptr},
    {nullptr, nullptr, nullptr},
};

void register_fixture()
{
    htcl_begin_package_setup("::fixture", "1.0", nullptr, nullptr, false);
    htcl_register_callbacks(FIXTURE_CALLBACKS);
    htcl_end_package_setup();
}

} // namespace

using CblHtclPackage = TCL_TEST;

TEST_F(CblHtclPackage, CommandsAreCreatedInThePackageNamespaceAndExported)
{
    register_fixture();
    EXPECT_EQ(eval("list [info commands ::fixture::*] [namespace eval ::fixture {namespace export}]"), TCL_OK);
    EXPECT_EQ(result(), "::fixture::run run");
}

TEST_F(CblHtclPackage, ScriptsOfACommandFindCommandsInItsNamespaceFirstAtGlobalLevel)
{
    register_fixture();
    ASSERT_EQ(eval("proc ::fixture::where args {list fixture [info level] $args};"
                   "proc ::where args {list global $args};"
                   "proc ::elsewhere args {list global-only $args};"
                   "namespace eval ::fixture {variable v inside}"),
              TCL_OK);
    struct CASE {
        const char* script;
        const char* expected;
    };
    const CASE cases[] = {
        {"where \"x\"", "fixture 2 x"},            // literal: found in the namespace
        {"elsewhere \"x\"", "global-only x"},      // literal: found globally
        {"where [set v]", "fixture 2 inside"},     // not literal: as namespace eval at level #0
        {"::where \"x\"", "global x"},
        {"missing \"x\"", "invalid command name \"missing\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_NE(Tcl_SetVar(m_interp, "script", c.script, TCL_GLOBAL_ONLY), nullptr);
        eval("proc deep {n} {set local 1; if {$n} {return [deep [expr {$n-1}]]}; ::fixture::run $::script}; deep 3");
        EXPECT_EQ(result(), c.expected);
    }
}

TEST_F(CblHtclPackage, UnregisteringRemovesTheCommandsAndTheProvideButKeepsIfneeded)
{
    register_fixture();
    ASSERT_EQ(eval("package ifneeded ::fixture 1.0 {set ::required 1; package provide ::fixture 1.0};"
                   "package provide ::fixture 1.0;"
                   "proc ::fixture::keep {} {}; proc ::other {} {}"),
              TCL_OK);
    htcl_begin_package_setup("::fixture", "1.0", "fixture_library", "fixture", true);
    htcl_unregister_package(m_interp);
    htcl_end_package_setup();
    EXPECT_EQ(eval("list [info commands ::fixture::*] [package provide ::fixture] [package ifneeded ::fixture 1.0]"
                   " [info commands ::other]"),
              TCL_OK);
    EXPECT_EQ(result(), "::fixture::keep {} {set ::required 1; package provide ::fixture 1.0} ::other");
    EXPECT_EQ(eval("package require ::fixture; set ::required"), TCL_OK);
}

TEST_F(CblHtclPackage, RegisteringWithoutASetupIsAnInternalError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_INTERNAL_ERROR(htcl_register_callbacks(FIXTURE_CALLBACKS), "a package setup must be open", "HTCL",
                          "cbl_htcl");
}

TEST(CblHtclInterpreter, ADeletedInterpreterIsForgotten)
{
    Tcl_FindExecutable("brandle_tcl_unit_tests");
    Tcl_Interp* interp = Tcl_CreateInterp();
    htcl_set_interpreter(interp);
    EXPECT_EQ(htcl_get_interpreter(), interp);
    Tcl_DeleteInterp(interp);
    EXPECT_EQ(htcl_get_interpreter(), nullptr);
}

// --- Argument parsing on fixture commands --------------------------------------
//
// Fixture options: alpha (1), beta (2, a list), gamma (3); help options h (4),
// help (5), long_help (6). Lookup takes full names only.

namespace {

const char* fixture_name(int value)
{
    static const char* const names[] = {"", "alpha", "beta", "gamma", "h", "help", "long_help"};
    return value >= 1 && value <= 6 ? names[value] : "?";
}

int fixture_lookup(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return 99;
    }
    for (int value = 1; value <= 6; ++value) {
        if (std::string(text) == fixture_name(value)) {
            return value;
        }
    }
    return 0;
}

/// Only alpha, and no help options.
int fixture_lookup_alpha(const char* text) { return fixture_lookup(text) == 1 ? 1 : fixture_lookup(text) == 99 ? 99 : 0; }

constexpr HTCL_OPTION_DEFINITION record(int value, int is_list = 0)
{
    return {value, 1, 0, static_cast<uint8_t>(is_list), {}, nullptr};
}

const HTCL_OPTION_DEFINITION ALL_OPTIONS[] = {record(1), record(2, 1), record(3), {}};
const HTCL_OPTION_DEFINITION ALPHA_ONLY[] = {record(1), {}};
const HTCL_OPTION_DEFINITION TWO_VALUES[] = {{1, 2, 0, 0, {}, nullptr}, {}};

const HTCL_CMD_DEFINITION ALL = {"fixture", "all", fixture_name, fixture_lookup, nullptr, nullptr, ALL_OPTIONS,
                                 nullptr, nullptr};
const HTCL_CMD_DEFINITION ALPHA = {"fixture", "alpha_only", fixture_name, fixture_lookup_alpha, nullptr, nullptr,
                                   ALPHA_ONLY, nullptr, nullptr};

} // namespace

class CblHtclArgs : public TCL_TEST {
protected:
    /// Parses `words` (the command word first) against `cmd`; returns the code.
    int parse(const HTCL_CMD& cmd, std::vector<const char*> words)
    {
        m_handled = false;
        return m_args.process_tcl_command_arguments(&cmd, m_handled, static_cast<int>(words.size()), words.data());
    }

    HTCL_ARGS m_args;
    bool m_handled = false;
};

TEST_F(CblHtclArgs, ValuesOfGivenAndOmittedOptions)
{
    const HTCL_CMD cmd(&ALL);
    ASSERT_EQ(parse(cmd, {"all", "-gamma", "g", "-alpha", "a1", "-alpha", "a2"}), TCL_OK);
    EXPECT_FALSE(m_handled);
    EXPECT_STREQ(m_args.get_one_arg_option(1), "a2");
    EXPECT_STREQ(m_args.get_one_arg_option(2), "");
    EXPECT_STREQ(m_args.get_one_arg_option(3), "g");
}

TEST_F(CblHtclArgs, EachHelpOptionAnswersItsText)
{
    const HTCL_CMD cmd(&ALL);
    for (const char* word : {"-h", "-help", "-long_help"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(parse(cmd, {"all", "-alpha", "a", word, "-bad"}), TCL_OK);
        EXPECT_TRUE(m_handled);
        EXPECT_EQ(result(), std::string(word) == "-long_help" ? cmd.long_help() : cmd.usage());
    }
    EXPECT_EQ(cmd.usage(), "Usage: all ?-alpha value? ?-beta list? ?-gamma value?");
    // This lookup takes full names only, so the long help does not offer
    // abbreviations.
    EXPECT_EQ(cmd.long_help(), "Usage: all ?-alpha value? ?-beta list? ?-gamma value?\n"
                               "  -alpha value  any text\n"
                               "  -beta list    a well-formed Tcl list\n"
                               "  -gamma value  any text\n"
                               "  -h            no value: show the usage line\n"
                               "  -help         no value: show the usage line\n"
                               "  -long_help    no value: show this description\n"
                               "An omitted option is passed as an empty value; a repeated option keeps its last value.");
}

TEST_F(CblHtclArgs, ErrorMessagesListTheChoicesTheWayTclDoes)
{
    const HTCL_CMD all(&ALL);
    const HTCL_CMD alpha(&ALPHA);
    struct CASE {
        const HTCL_CMD* cmd;
        std::vector<const char*> words;
        const char* message;
    };
    const CASE cases[] = {
        {&all, {"all", "-delta", "x"}, "bad option \"-delta\": must be -alpha, -beta, -gamma, -h, -help, or -long_help"},
        {&alpha, {"alpha_only", "-beta", "x"}, "bad option \"-beta\": must be -alpha"},
        {&alpha, {"alpha_only", "-h"}, "bad option \"-h\": must be -alpha"},  // no help options here
        {&all, {"all", "-beta", "{"}, "bad value for \"-beta\": unmatched open brace in list"},
        {&all, {"all", "-gamma"}, "missing argument to \"-gamma\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(parse(*c.cmd, c.words), TCL_ERROR);
        EXPECT_EQ(result(), c.message);
    }
}

TEST_F(CblHtclArgs, MisusesAreInternalErrors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const HTCL_CMD cmd(&ALL);
    EXPECT_INTERNAL_ERROR(m_args.get_one_arg_option(1), "get_one_arg_option needs an option of the parsed command",
                          "HTCL", "cbl_htcl_args");
    EXPECT_INTERNAL_ERROR(
        {
            parse(cmd, {"all"});
            m_args.get_one_arg_option(5);
        },
        "get_one_arg_option needs an option of the parsed command", "HTCL", "cbl_htcl_args");
    const HTCL_CMD_DEFINITION two_values = {"fixture", "two", fixture_name, fixture_lookup, nullptr, nullptr,
                                            TWO_VALUES, nullptr, nullptr};
    EXPECT_INTERNAL_ERROR(HTCL_CMD{&two_values}, "an option record needs a positive value and takes one value",
                          "HTCL", "cbl_htcl_args");
}
