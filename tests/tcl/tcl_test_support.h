// Helpers shared by the GoogleTest tests of the Tcl extension and of the
// binding layer: a fresh interpreter per test, and expectations on the
// internal-error reporter, which ends the process.
#ifndef TCL_TEST_SUPPORT_H
#define TCL_TEST_SUPPORT_H

#include "expect_exit_output.h"

#include <tcl.h>

#include <string>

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

#endif
