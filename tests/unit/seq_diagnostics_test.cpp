// The two message formats: a source message's lines in each, the source
// line and caret of the GNU format, source order, the error limit and
// -Werror; the warnings the report lists, -quiet, and a standard output
// that refuses the GNU format's late messages.
#include "seq_diagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// What `run` prints, with the messages in `format` (and back to the plain
/// format afterwards, as the other tests expect).
template <typename RUN>
std::string printed(SEQ_DIAGNOSTICS_FORMAT format, bool warnings_are_errors, RUN run)
{
    start_diagnostics(format, warnings_are_errors, false);
    ::testing::internal::CaptureStdout();
    run();
    flush_diagnostics();
    const std::string output = ::testing::internal::GetCapturedStdout();
    start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::PLAIN, false, false);
    return output;
}

SEQ_SOURCE_SPOT spot(std::string_view file, uint32_t line_index, std::string_view line, size_t column, size_t length)
{
    return SEQ_SOURCE_SPOT{file, line_index, line, column, length, true};
}

} // namespace

TEST(SeqDiagnostics, GnuFormatShowsTheLineAndACaretUnderTheToken)
{
    const std::string output = printed(SEQ_DIAGNOSTICS_FORMAT::GNU, false, [] {
        report_error(SEQ_MESSAGE(spot("a.seq", 11, "LABEL x AC_ACT_BO", 8, 9), {"Unknown signal", "Syntax: LABEL"})
                         .note("did you mean \"AC_ACT_B0\"?")
                         .note(spot("b.seq", 2, "LABEL AC_ACT_B0 ACT", 6, 9), "defined here"));
    });
    EXPECT_EQ(output,
              "a.seq:12:9: error: Unknown signal\n"
              "   12 | LABEL x AC_ACT_BO\n"
              "      |         ^~~~~~~~~\n"
              "a.seq:12:9: note: did you mean \"AC_ACT_B0\"?\n"
              "b.seq:3:7: note: defined here\n"
              "    3 | LABEL AC_ACT_B0 ACT\n"
              "      |       ^~~~~~~~~\n"
              "a.seq:12:9: note: Syntax: LABEL\n");
}

TEST(SeqDiagnostics, CaretsPastTheEndAndWideLineNumbers)
{
    const std::string output = printed(SEQ_DIAGNOSTICS_FORMAT::GNU, false, [] {
        register_source("a.seq");
        report_error(SEQ_MESSAGE(spot("a.seq", 123455, "CLASS", 5, 0), {"Missing <class_name>"}));
        SEQ_SOURCE_SPOT end;
        end.m_file = "a.seq";
        end.m_line_index = 123456;
        report_error(SEQ_MESSAGE(end, {"`if/`endif mismatch"}));
    });
    EXPECT_EQ(output,
              "a.seq:123456:6: error: Missing <class_name>\n"
              "123456 | CLASS\n"
              "       |      ^\n"
              "a.seq:123457:1: error: `if/`endif mismatch\n");
}

TEST(SeqDiagnostics, GnuMessagesComeInSourceOrder)
{
    const std::string output = printed(SEQ_DIAGNOSTICS_FORMAT::GNU, false, [] {
        register_source("ac.seq");
        register_source("inst.seq");
        SEQ_SOURCE_SPOT at;
        for (const auto& [file, line] : {std::pair{"inst.seq", 1u}, {"ac.seq", 7u}, {"ac.seq", 3u}, {"inst.seq", 0u}}) {
            at.m_file = file;
            at.m_line_index = line;
            report_error(SEQ_MESSAGE(at, {"e"}));
        }
    });
    EXPECT_EQ(output,
              "ac.seq:4:1: error: e\n"
              "ac.seq:8:1: error: e\n"
              "inst.seq:1:1: error: e\n"
              "inst.seq:2:1: error: e\n");
}

TEST(SeqDiagnostics, PastTheLimitErrorsAreCounted)
{
    const std::string output = printed(SEQ_DIAGNOSTICS_FORMAT::GNU, false, [] {
        SEQ_SOURCE_SPOT at;
        at.m_file = "a.seq";
        for (uint32_t i = 0; i < ERROR_LIMIT + 2; ++i) {
            at.m_line_index = i;
            report_error(SEQ_MESSAGE(at, {"e"}));
        }
        EXPECT_TRUE(errors_reported());
    });
    EXPECT_NE(output.find("a.seq:20:1: error: e\n"), std::string::npos);
    EXPECT_EQ(output.find("a.seq:21:1: error: e\n"), std::string::npos);
    EXPECT_NE(output.find("ravlin: note: 2 more errors were suppressed; only the first 20 are shown\n"),
              std::string::npos);
}

TEST(SeqDiagnostics, WarningsAndWarningsAsErrors)
{
    SEQ_SOURCE_SPOT at = spot("a.seq", 4, "LABEL I-X NOP", 6, 3);
    const auto warn = [&at] { report_warning(SEQ_MESSAGE(at, {"Label"}).note("hint")); };
    EXPECT_EQ(printed(SEQ_DIAGNOSTICS_FORMAT::PLAIN, false, warn), "Warning: a.seq(5): Label\n");
    EXPECT_EQ(printed(SEQ_DIAGNOSTICS_FORMAT::PLAIN, true, warn), "Error: a.seq(5): Label\n");
    EXPECT_EQ(printed(SEQ_DIAGNOSTICS_FORMAT::GNU, false, warn),
              "a.seq:5:7: warning: Label\n"
              "    5 | LABEL I-X NOP\n"
              "      |       ^~~\n"
              "a.seq:5:7: note: hint\n");
    EXPECT_EQ(printed(SEQ_DIAGNOSTICS_FORMAT::GNU, true, warn),
              "a.seq:5:7: error: Label [-Werror]\n"
              "    5 | LABEL I-X NOP\n"
              "      |       ^~~\n"
              "a.seq:5:7: note: hint\n");
    start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::PLAIN, false, false);
    ::testing::internal::CaptureStdout();
    report_warning(SEQ_MESSAGE(at, {"Label"}));
    EXPECT_FALSE(errors_reported());
    start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::PLAIN, true, false);
    report_warning(SEQ_MESSAGE(at, {"Label"}));
    EXPECT_TRUE(errors_reported()) << "under -Werror a warning ends the run once all are out";
    ::testing::internal::GetCapturedStdout();
    start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::PLAIN, false, false);
}

TEST(SeqDiagnostics, PlainErrorsEndTheRunAtOnce)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::PLAIN, false, false);
            report_error(SEQ_MESSAGE(spot("a.seq", 2, "CLASS c 0", 8, 1), {"Class width", "Syntax: CLASS"})
                             .note("not in the plain format"));
            std::fputs("not reached\n", stdout);
        },
        ::testing::ExitedWithCode(1), "^Error: a.seq\\(3\\): Class width\nError: a.seq\\(3\\): Syntax: CLASS\n$");
}

TEST(SeqDiagnostics, EveryWarningIsRecordedAsThePlainFormatPrintsIt)
{
    const SEQ_SOURCE_SPOT at = spot("a.seq", 4, "LABEL I-X NOP", 6, 3);
    for (SEQ_DIAGNOSTICS_FORMAT format : {SEQ_DIAGNOSTICS_FORMAT::PLAIN, SEQ_DIAGNOSTICS_FORMAT::GNU}) {
        printed(format, false, [&at] {
            print_warning("Cannot write \"a.seq.map\"");
            report_warning(SEQ_MESSAGE(at, {"Label"}).note("hint"));
            EXPECT_EQ(recorded_warnings(), (std::vector<std::string>{"Cannot write \"a.seq.map\"", "a.seq(5): Label"}));
        });
        EXPECT_TRUE(recorded_warnings().empty()) << "the next run starts without them";
    }
    printed(SEQ_DIAGNOSTICS_FORMAT::GNU, true, [&at] {
        report_warning(SEQ_MESSAGE(at, {"Label"}));
        EXPECT_TRUE(recorded_warnings().empty()) << "under -Werror it is an error";
    });
}

TEST(SeqDiagnostics, QuietDropsProgressLinesOnly)
{
    start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::PLAIN, false, true);
    ::testing::internal::CaptureStdout();
    print_progress("banner");
    print_info("Reading a.seq ...");
    print_warning("w");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Warning: w\n");
    start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::PLAIN, false, false);
}

TEST(SeqDiagnostics, GnuMessagesThatStandardOutputRefusesFailTheRun)
{
    // A quiet GNU-format run may print nothing before its recorded messages:
    // they go through the same check as every line.
    const auto warned_run = [](bool through_end_run) {
        if (std::freopen("/dev/full", "w", stdout) == nullptr) {
            std::_Exit(2);
        }
        start_diagnostics(SEQ_DIAGNOSTICS_FORMAT::GNU, false, true);
        report_warning(SEQ_MESSAGE(spot("a.seq", 4, "LABEL I-X NOP", 6, 3), {"Label"}));
        if (through_end_run) {
            end_run(0);
        }
        end_run_if_errors();
        std::_Exit(0);
    };
    EXPECT_EXIT(warned_run(false), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(warned_run(true), ::testing::ExitedWithCode(1), "");
}
