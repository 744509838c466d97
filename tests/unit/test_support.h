// Helpers shared by the compiler's unit tests.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include "expect_exit_output.h"
#include "seq_macro_table.h"
#include "seq_program.h"

#include <memory>
#include <string>

/// Whether `output` is the one-line report of the internal check `condition`
/// whose file and line lead to that check in the compiler's sources.
::testing::AssertionResult reports_check_where_it_is(const std::string& output, const std::string& condition);

/// Expects `statement` to fail the internal check `condition`, reported with
/// the file and line where the check is written.
#define EXPECT_CHECK_FAILS(statement, condition)                                                            \
    EXPECT_PRINTS_AND_EXITS(statement, 3, ::testing::Truly([&](const std::string& output) {                \
                                return static_cast<bool>(reports_check_where_it_is(output, condition));     \
                            }))

/// Writes `text` to a fresh file in a per-process temporary folder and
/// returns its path.
std::string write_temp_file(const std::string& text);

/// Builds a program named "src.txt" from `source` (the instruction ROM's
/// parameters unless told otherwise); it prints its "Info: Reading" line.
std::unique_ptr<SEQ_PROGRAM> make_program(const std::string& source, const SEQ_MACRO_TABLE& macros,
                                          uint32_t address_bits = 7, uint32_t rom_words = 128);

/// Builds and compiles a program from `source` (see make_program).
std::unique_ptr<SEQ_PROGRAM> compile_program(const std::string& source, const SEQ_MACRO_TABLE& macros,
                                             uint32_t address_bits = 7, uint32_t rom_words = 128);

/// The tokens of every line the cursor stops on, one "line: tok tok" text per
/// line (one-based line numbers), walking a freshly built program to the end.
std::vector<std::string> significant_lines(SEQ_PROGRAM& program);

#endif
