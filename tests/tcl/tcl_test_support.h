// Helpers shared by the GoogleTest tests of the Tcl extension and of the
// binding layer: a fresh interpreter per test, and expectations on the
// internal-error reporter, which ends the process.
#ifndef TCL_TEST_SUPPORT_H
#define TCL_TEST_SUPPORT_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <unistd.h>

/// A test with its own interpreter, handed to the binding layer and deleted
/// afterwards.
class TCL_TEST : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Evaluates `script` at global level; returns the Tcl code and keeps the
    /// result for result().
    int eval(const std::string& script);
    /// The interpreter's result as bytes.
    std::string result() const;

    Tcl_Interp* m_interp = nullptr;
};

/// Expects `statement` to reach the internal-error reporter with `condition`
/// from `file` of `subsystem`: one line on standard output (captured through
/// the death test's standard error) and exit status 3.
#define EXPECT_INTERNAL_ERROR(statement, condition, subsystem, file)                                  \
    EXPECT_EXIT(                                                                                      \
        {                                                                                             \
            fflush(stdout);                                                                           \
            dup2(STDERR_FILENO, STDOUT_FILENO);                                                       \
            statement;                                                                                \
        },                                                                                            \
        ::testing::ExitedWithCode(3),                                                                 \
        ::testing::AllOf(::testing::StartsWith(std::string("Internal Error: ") + (condition) + " (" + \
                                               (subsystem) + ", " + (file) + ", line "),              \
                         ::testing::EndsWith(")\n")))

#endif
