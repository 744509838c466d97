// Death tests that check what a dying statement printed on standard output:
// the compiler and the Tcl extension print their errors there, never on
// standard error, which is what GoogleTest's death tests capture.
#ifndef EXPECT_EXIT_OUTPUT_H
#define EXPECT_EXIT_OUTPUT_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// Messages end in CR LF on a Windows stream in text mode: the death test's
// stream is made binary, so that every platform prints the same expected text.
#define EXPECT_EXIT_OUTPUT_BINARY() _setmode(STDOUT_FILENO, _O_BINARY)
#else
#define EXPECT_EXIT_OUTPUT_BINARY() ((void)0)
#endif

/// Exact text, or any matcher, for what a dying statement prints.
inline ::testing::Matcher<const std::string&> output_matcher(const std::string& exact)
{
    return ::testing::StrEq(exact);
}
inline ::testing::Matcher<const std::string&> output_matcher(const char* exact)
{
    return ::testing::StrEq(exact);
}
template <typename MATCHER>
MATCHER output_matcher(MATCHER matcher)
{
    return matcher;
}

/// Expects `statement` to end the process with `status` after printing
/// `output` (exact text, or a matcher) on standard output, which is captured
/// through the death test's standard error.
#define EXPECT_PRINTS_AND_EXITS(statement, status, output)                                    \
    EXPECT_EXIT(                                                                              \
        {                                                                                     \
            fflush(stdout);                                                                   \
            dup2(STDERR_FILENO, STDOUT_FILENO);                                               \
            EXPECT_EXIT_OUTPUT_BINARY();                                                      \
            statement;                                                                        \
        },                                                                                    \
        ::testing::ExitedWithCode(status), output_matcher(output))

/// Expects `statement` to reach the internal-error reporter with `condition`
/// from `file` of `subsystem`: one line, then exit status 3.
#define EXPECT_INTERNAL_ERROR(statement, condition, subsystem, file)                                         \
    EXPECT_PRINTS_AND_EXITS(statement, 3,                                                                    \
                            ::testing::AllOf(::testing::StartsWith(std::string("Internal Error: ") +         \
                                                                   (condition) + " (" + (subsystem) + ", " + \
                                                                   (file) + ", line "),                      \
                                             ::testing::EndsWith(")\n")))

#endif
