// cbl_htcl: quoting, how a command's script is evaluated (against Tcl's own
// `namespace eval`), package set-up and unregistering, the interpreter the
// layer acts for, interpreters and threads, and argument parsing on small
// fixture commands.
#include "cbl_htcl.h"

#include "tcl_test_support.h"

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The fixture package ::fixture: `run script` hands its script to
// htcl_tcl_eval; `unregister` unregisters the package from inside a call.
int fixture_run(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return htcl_tcl_eval(interp, argc > 1 ? argv[1] : "");
}

int fixture_unregister(ClientData, Tcl_Interp* interp, int, const char**)
{
    htcl_begin_package_setup("::fixture", "1.0", nullptr, nullptr, true);
    const int code = htcl_unregister_package(interp);
    htcl_end_package_setup();
    return code;
}

/// Breaks the rule that a command hands over one script.
int fixture_twice(ClientData, Tcl_Interp* interp, int, const char**)
{
    htcl_tcl_eval(interp, "set ::first 1");
    return htcl_tcl_eval(interp, "set ::second 2");
}

const HTCL_CALLBACK FIXTURE_CALLBACKS[] = {
    {fixture_run, "run", nullptr},
    {fixture_unregister, "unregister", nullptr},
    {fixture_twice, "twice", nullptr},
    {nullptr, nullptr, nullptr},
};

void register_fixture(Tcl_Interp* interp)
{
    const HTCL_INTERPRETER_SCOPE scope(interp);
    htcl_begin_package_setup("::fixture", "1.0", nullptr, nullptr, false);
    htcl_register_callbacks(FIXTURE_CALLBACKS);
    htcl_end_package_setup();
}

int unregister_fixture(Tcl_Interp* interp)
{
    htcl_begin_package_setup("::fixture", "1.0", "fixture_library", "fixture", true);
    const int code = htcl_unregister_package(interp);
    htcl_end_package_setup();
    return code;
}

int eval_in(Tcl_Interp* interp, const std::string& script)
{
    return Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
}

std::string result_of(Tcl_Interp* interp)
{
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(Tcl_GetObjResult(interp), &length);
    return std::string(bytes, length);
}

/// Evaluates `set ::x "<quoted>"` both through Tcl's own parser and through
/// a command of the fixture package, and returns what ::x holds after each.
std::pair<std::string, std::string> read_back(Tcl_Interp* interp, const std::string& quoted)
{
    const std::string script = "set ::x \"" + quoted + "\"";
    std::pair<std::string, std::string> values;
    for (int pass = 0; pass < 2; ++pass) {
        Tcl_UnsetVar(interp, "::x", TCL_GLOBAL_ONLY);
        int code = TCL_OK;
        if (pass == 0) {
            code = eval_in(interp, script);
        } else {
            Tcl_Obj* objv[] = {Tcl_NewStringObj("::fixture::run", -1), Tcl_NewStringObj(script.data(), -1)};
            Tcl_IncrRefCount(objv[0]);
            Tcl_IncrRefCount(objv[1]);
            code = Tcl_EvalObjv(interp, 2, objv, TCL_EVAL_GLOBAL);
            Tcl_DecrRefCount(objv[0]);
            Tcl_DecrRefCount(objv[1]);
        }
        EXPECT_EQ(code, TCL_OK) << Tcl_GetStringResult(interp);
        Tcl_Obj* value = Tcl_GetVar2Ex(interp, "::x", nullptr, TCL_GLOBAL_ONLY);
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

class CblHtclQuoting : public TCL_TEST {
protected:
    void SetUp() override
    {
        TCL_TEST::SetUp();
        register_fixture(m_interp);
    }
};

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

// --- A command's script, against namespace eval --------------------------------
//
// Two interpreters run the same test scripts. In the first, ::fixture::run
// is the fixture package's command, which hands its argument to
// htcl_tcl_eval; in the second it is a plain command that evaluates
// `namespace eval ::fixture $script` at global level (logging nothing of its
// own, as a command's C code does not). Everything a script can see must be
// the same in both: result, return code, every return option (errorInfo,
// errorCode, errorLine, errorstack, level) and the frames. The one
// documented difference, how the errorstack names a failed call of the
// script itself, is read the same way on both sides (::inner_words).

namespace {

int reference_run(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    Tcl_Obj* words[] = {Tcl_NewStringObj("namespace", -1), Tcl_NewStringObj("eval", -1),
                        Tcl_NewStringObj("::fixture", -1), objc > 1 ? objv[1] : Tcl_NewObj()};
    for (Tcl_Obj* word : words) {
        Tcl_IncrRefCount(word);
    }
    const int code = Tcl_EvalObjv(interp, 4, words, TCL_EVAL_GLOBAL | TCL_EVAL_NOERR);
    for (Tcl_Obj* word : words) {
        Tcl_DecrRefCount(word);
    }
    return code;
}

/// Procedures and commands the scripts under test call.
constexpr const char* SCENERY = R"tcl(
    namespace eval ::fixture {variable inside namespace_variable}
    namespace eval ::on_path {}
    proc ::fixture::probe {args} {
        list [info level] [info level 1] [uplevel 1 {namespace current}] [uplevel 1 {set inside}] \
            [uplevel 2 {info level}] $args
    }
    proc ::fixture::fails {args} {error "failed with $args"}
    proc ::fixture::coded {} {return -code error -errorcode {FIXTURE CODE} coded}
    proc ::fixture::given_info {} {error message "given info"}
    proc ::fixture::returned_info {} {return -code error -errorinfo "returned info" message}
    proc ::fixture::no_args {} {return none}
    proc ::fixture::breaks {} {return -code break}
    proc ::fixture::continues {} {return -code continue}
    proc ::fixture::other_code {} {return -code 6 six}
    proc ::fixture::two_up {} {return -level 2 two_up}
    proc ::fixture::nested {script} {::fixture::run $script}
    proc ::fixture::copies {} {set s [lindex [info level 1] 3]; append s " and more"; return $s}
    proc ::fixture::keeps {args} {set ::kept [info level 1]; return}
    proc ::fixture::kept {} {return $::kept}
    proc ::on_path::on_path_only {args} {list path $args}
    proc ::global_only {args} {list global [namespace current] $args}
    proc ::fixture::where {args} {return fixture}
    proc ::where {args} {return global}
    interp alias {} ::fixture::logged_already {} return -level 0 -code error -errorinfo "complete info" msg
    interp alias {} ::fixture::aliased {} ::fixture::probe aliased
    proc ::caller {script} {set local 1; return [::fixture::run $script]}
    # The errorstack with its innermost entry as the words of the call, where
    # bytecode names the call's instruction and words and the fast path gives
    # the script's text (both read as a list give the words).
    proc ::inner_words {stack} {
        if {[lindex $stack 0] eq "INNER"} {
            set inner [lindex $stack 1]
            if {[lindex $inner 0] in {invokeStk1 invokeStk4}} {
                set inner [lrange $inner 1 end]
            }
            lset stack 1 [list {*}$inner]
        }
        return $stack
    }
)tcl";

/// Runs `script` with `catch` at global level and gives what it saw.
constexpr const char* OUTCOME = R"tcl(
    set code [catch {::fixture::run $::script} result options]
    if {[dict exists $options -errorstack]} {
        dict set options -errorstack [inner_words [dict get $options -errorstack]]
    }
    list $code $result [lsort -stride 2 $options] [inner_words [info errorstack]]
)tcl";

class CblHtclForwarding : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tcl_FindExecutable("brandle_tcl_unit_tests");
        for (Tcl_Interp*& interp : m_interps) {
            interp = Tcl_CreateInterp();
            ASSERT_EQ(eval_in(interp, SCENERY), TCL_OK) << result_of(interp);
        }
        register_fixture(m_interps[0]);
        Tcl_CreateObjCommand(m_interps[1], "::fixture::run", reference_run, nullptr, nullptr);
    }
    void TearDown() override
    {
        for (Tcl_Interp* interp : m_interps) {
            Tcl_DeleteInterp(interp);
        }
    }

    /// What `setup` then `script` give in each interpreter: {ours, Tcl's}.
    std::pair<std::string, std::string> outcomes(const std::string& script, const std::string& setup = "")
    {
        std::string seen[2];
        for (int i = 0; i < 2; ++i) {
            Tcl_Interp* interp = m_interps[i];
            EXPECT_EQ(eval_in(interp, setup), TCL_OK) << result_of(interp);
            Tcl_SetVar2Ex(interp, "::script", nullptr, Tcl_NewStringObj(script.data(), -1), TCL_GLOBAL_ONLY);
            EXPECT_EQ(eval_in(interp, OUTCOME), TCL_OK) << result_of(interp);
            seen[i] = result_of(interp);
        }
        return {seen[0], seen[1]};
    }

    Tcl_Interp* m_interps[2] = {};
};

} // namespace

TEST_F(CblHtclForwarding, LiteralCommandsBehaveAsInNamespaceEval)
{
    const char* scripts[] = {
        "probe \"a b\" \"\" \"\\\"\\[x]\\$y\\\\\"",  // frames, and words as Tcl reads them
        "probe",
        "\"probe\" bare ::words",
        "aliased \"x\"",
        "on_path_only \"p\"",       // not on the namespace path yet: an error
        "global_only \"g\"",        // found in the global namespace
        "where \"w\"",              // the namespace's own comes first
        "fails \"x\" \"y\"",
        "coded",
        "given_info",
        "returned_info",
        "logged_already",           // an error whose errorInfo is complete
        "no_args \"extra\"",        // an error raised by the call itself
        "missing \"x\"",
        "breaks", "continues", "other_code", "two_up",
        "nested \"fails \\\"inner\\\"\"",  // a command's script calling the command again
        "copies",                   // the frame's words, copied and changed
        "keeps \"x\"",            // ... kept after the call
        "kept",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const auto [ours, tcl] = outcomes(script);
        EXPECT_EQ(ours, tcl);
    }
}

TEST_F(CblHtclForwarding, ResolutionFollowsThePathAndTheUnknownHandler)
{
    struct CASE {
        const char* setup;
        const char* script;
    };
    const CASE cases[] = {
        {"namespace eval ::fixture {namespace path ::on_path}", "on_path_only \"p\""},
        {"proc ::on_path::where args {return path}", "where \"w\""},
        {"rename ::fixture::where {}", "where \"w\""},  // now the path's, before the global one
        {"namespace eval ::fixture {namespace unknown {::global_only unknown}}", "missing \"m\" \"n\""},
        {"proc ::global_only args {error \"unknown failed\"}", "missing \"m\""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.script);
        const auto [ours, tcl] = outcomes(c.script, c.setup);
        EXPECT_EQ(ours, tcl);
    }
}

TEST_F(CblHtclForwarding, OtherScriptsAreNamespaceEvalItself)
{
    const char* scripts[] = {
        "probe [set inside]", "probe a; probe b", "fails {braced}", "probe \"unclosed", "probe \\x41",
        "set ::y [probe]\nprobe second", "",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const auto [ours, tcl] = outcomes(script);
        EXPECT_EQ(ours, tcl);
    }
}

TEST_F(CblHtclForwarding, RandomScriptsGiveWhatTclsParserGives)
{
    // Mostly literal commands (cut into words by the layer), some not (left
    // to Tcl). `record` gives back the words it gets.
    for (Tcl_Interp* interp : m_interps) {
        ASSERT_EQ(eval_in(interp, "proc ::record args {return $args}"), TCL_OK);
    }
    std::mt19937 random(5);
    const std::string specials = "\\\"[]$";
    const std::string others = "ab {};#\n\t\x80";
    std::uniform_int_distribution<int> percent(0, 99);
    auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
    for (int i = 0; i < 2000; ++i) {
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
        const auto [ours, tcl] = outcomes(script);
        ASSERT_EQ(ours, tcl);
    }
}

TEST_F(CblHtclForwarding, TheCallersFrameIsOutOfReach)
{
    const auto [ours, tcl] = outcomes("probe [info exists local]", "set ::script {}");
    EXPECT_EQ(ours, tcl);
    ASSERT_EQ(eval_in(m_interps[0], "caller {probe \"x\"}"), TCL_OK) << result_of(m_interps[0]);
    EXPECT_EQ(result_of(m_interps[0]),
              "2 {namespace eval ::fixture {probe \"x\"}} ::fixture namespace_variable 0 x");
}

TEST(CblHtclEval, OutsideACommandScriptsRunAtOnceAtGlobalLevel)
{
    Tcl_FindExecutable("brandle_tcl_unit_tests");
    Tcl_Interp* interp = Tcl_CreateInterp();
    ASSERT_EQ(Htcl_Init(interp), TCL_OK);
    ASSERT_EQ(eval_in(interp, "proc probe args {list [info level] [uplevel 1 {info level}] $args}"), TCL_OK);
    ASSERT_EQ(eval_in(interp, "proc caller {} {set local 1; return [eval_from_c]}"), TCL_OK);
    Tcl_CreateObjCommand(
        interp, "eval_from_c",
        [](ClientData, Tcl_Interp* interp, int, Tcl_Obj* const*) {
            return htcl_tcl_eval(interp, "probe \"a b\" [info exists local]");
        },
        nullptr, nullptr);
    EXPECT_EQ(eval_in(interp, "caller"), TCL_OK);
    EXPECT_EQ(result_of(interp), "1 0 {{a b} 0}");
    Tcl_DeleteInterp(interp);
}

// --- Package set-up and unregistering --------------------------------------------

using CblHtclPackage = TCL_TEST;

TEST_F(CblHtclPackage, CommandsAreCreatedInThePackageNamespaceAndExported)
{
    register_fixture(m_interp);
    EXPECT_EQ(eval("list [lsort [info commands ::fixture::*]] [lsort [namespace eval ::fixture {namespace export}]]"),
              TCL_OK);
    EXPECT_EQ(result(), "{::fixture::run ::fixture::twice ::fixture::unregister} {run twice unregister}");
}

TEST_F(CblHtclPackage, UnregisteringRemovesTheCommandsAndItsProvideButKeepsIfneeded)
{
    register_fixture(m_interp);
    ASSERT_EQ(eval("package ifneeded ::fixture 1.0 {set ::required 1; package provide ::fixture 1.0};"
                   "package provide ::fixture 1.0;"
                   "proc ::fixture::keep {} {}; proc ::other {} {}"),
              TCL_OK);
    EXPECT_EQ(unregister_fixture(m_interp), TCL_OK);
    EXPECT_EQ(eval("list [info commands ::fixture::*] [package provide ::fixture] [package ifneeded ::fixture 1.0]"
                   " [info commands ::other]"),
              TCL_OK);
    EXPECT_EQ(result(), "::fixture::keep {} {set ::required 1; package provide ::fixture 1.0} ::other");
    EXPECT_EQ(eval("package require ::fixture; set ::required"), TCL_OK);
}

TEST_F(CblHtclPackage, AnotherVersionsProvideStays)
{
    register_fixture(m_interp);
    ASSERT_EQ(eval("package provide ::fixture 2.0"), TCL_OK);
    EXPECT_EQ(unregister_fixture(m_interp), TCL_OK);
    EXPECT_EQ(eval("list [info commands ::fixture::*] [package provide ::fixture]"), TCL_OK);
    EXPECT_EQ(result(), "{} 2.0");
}

TEST_F(CblHtclPackage, UnregisteringIsRefusedWhileACommandRuns)
{
    register_fixture(m_interp);
    // By one of its commands; from a script that one of them forwards; and
    // from a deeper script.
    for (const char* script : {"::fixture::unregister", "::fixture::run {unregister}",
                               "::fixture::run {::fixture::run {::fixture::unregister}}"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(eval(std::string("list [catch {") + script + "} message options] $message "
                                                               "[dict get $options -errorcode] [llength [info commands ::fixture::*]]"),
                  TCL_OK);
        EXPECT_EQ(result(), "1 {cannot unload package \"::fixture\" while one of its commands is running} "
                            "{HTCL PACKAGE BUSY ::fixture} 3");
    }
    EXPECT_EQ(unregister_fixture(m_interp), TCL_OK);  // once no call runs
    EXPECT_EQ(eval("info commands ::fixture::*"), TCL_OK);
    EXPECT_EQ(result(), "");
}

TEST_F(CblHtclPackage, RegisteringWithoutASetupIsAnInternalError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_INTERNAL_ERROR(htcl_register_callbacks(FIXTURE_CALLBACKS), "a package setup must be open", "HTCL",
                          "cbl_htcl");
    EXPECT_INTERNAL_ERROR(
        {
            register_fixture(m_interp);
            eval("::fixture::twice");
        },
        "a command procedure hands htcl_tcl_eval one script, as its last step", "HTCL", "cbl_htcl_eval");
}

// --- The interpreter the layer acts for ------------------------------------------

TEST(CblHtclInterpreter, ScopesComeFirstThenTheHostsInterpreterOfThisThread)
{
    Tcl_FindExecutable("brandle_tcl_unit_tests");
    Tcl_Interp* host = Tcl_CreateInterp();
    Tcl_Interp* other = Tcl_CreateInterp();
    EXPECT_EQ(htcl_get_interpreter(), nullptr);
    htcl_set_interpreter(host);
    EXPECT_EQ(htcl_get_interpreter(), host);
    {
        const HTCL_INTERPRETER_SCOPE outer(other);
        EXPECT_EQ(htcl_get_interpreter(), other);
        {
            const HTCL_INTERPRETER_SCOPE inner(host);
            EXPECT_EQ(htcl_get_interpreter(), host);
        }
        EXPECT_EQ(htcl_get_interpreter(), other);
        Tcl_Interp* seen_by_another_thread = host;
        std::thread([&] { seen_by_another_thread = htcl_get_interpreter(); }).join();
        EXPECT_EQ(seen_by_another_thread, nullptr);
    }
    EXPECT_EQ(htcl_get_interpreter(), host);
    Tcl_DeleteInterp(host);  // a deleted interpreter is forgotten
    EXPECT_EQ(htcl_get_interpreter(), nullptr);
    Tcl_DeleteInterp(other);
}

// --- Interpreters and threads ------------------------------------------------------
//
// Under AddressSanitizer these also check that an interpreter's state goes
// with it: the test binary keeps leak checking on.

TEST(CblHtclInterpreters, EachInterpreterHasItsOwnPackage)
{
    Tcl_FindExecutable("brandle_tcl_unit_tests");
    Tcl_Interp* first = Tcl_CreateInterp();
    Tcl_Interp* second = Tcl_CreateInterp();
    for (Tcl_Interp* interp : {first, second}) {
        register_fixture(interp);
    }
    ASSERT_EQ(eval_in(first, "proc ::fixture::who {} {return first}"), TCL_OK);
    ASSERT_EQ(eval_in(second, "proc ::fixture::who {} {return second}"), TCL_OK);
    EXPECT_EQ(eval_in(first, "::fixture::run who"), TCL_OK);
    EXPECT_EQ(result_of(first), "first");
    EXPECT_EQ(unregister_fixture(first), TCL_OK);
    EXPECT_EQ(eval_in(first, "info commands ::fixture::run"), TCL_OK);
    EXPECT_EQ(result_of(first), "");
    EXPECT_EQ(eval_in(second, "::fixture::run who"), TCL_OK);
    EXPECT_EQ(result_of(second), "second");
    Tcl_DeleteInterp(first);
    Tcl_DeleteInterp(second);  // with its package still registered
}

TEST(CblHtclInterpreters, AnInterpreterDeletedFromItsOwnCommandGoesCleanly)
{
    Tcl_FindExecutable("brandle_tcl_unit_tests");
    Tcl_Interp* parent = Tcl_CreateInterp();
    Tcl_Interp* child = Tcl_CreateChild(parent, "child", 0);
    register_fixture(child);
    ASSERT_EQ(eval_in(parent, "child alias die interp delete child;"
                              "child eval {proc ::fixture::suicide {} {die; return after}};"
                              "child eval {proc ::fixture::waits {} {yield; return resumed}};"
                              "child eval {coroutine co ::fixture::run waits}"),
              TCL_OK)
        << result_of(parent);
    eval_in(parent, "child eval {::fixture::run suicide}");
    EXPECT_EQ(eval_in(parent, "interp exists child"), TCL_OK);
    EXPECT_EQ(result_of(parent), "0");
    Tcl_DeleteInterp(parent);
}

TEST(CblHtclInterpreters, ThreadsEachWithTheirOwnInterpreters)
{
    Tcl_FindExecutable("brandle_tcl_unit_tests");
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([t, &seen] {
            Tcl_Interp* interp = Tcl_CreateInterp();
            htcl_set_interpreter(interp);
            register_fixture(interp);
            eval_in(interp, "proc ::fixture::tag {n} {return \"" + std::to_string(t) + " $n\"}");
            eval_in(interp, "set seen {}; for {set i 0} {$i < 2000} {incr i} {"
                            "dict set seen [::fixture::run \"tag \\\"[expr {$i % 3}]\\\"\"] 1};"
                            "lsort [dict keys $seen]");
            seen[t] = result_of(interp);
            if (t % 2 == 0) {
                unregister_fixture(interp);
            }
            Tcl_DeleteInterp(interp);
            Tcl_FinalizeThread();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (size_t t = 0; t < seen.size(); ++t) {
        const std::string n = std::to_string(t);
        EXPECT_EQ(seen[t], "{" + n + " 0} {" + n + " 1} {" + n + " 2}");
    }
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
