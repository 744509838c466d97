// Console output of the compiler: every line it prints goes through here.
//
// Lines go to standard output (never standard error) and are flushed one by
// one, so an IP generator reading the pipe sees each message as it happens.
// A user error prints its lines and ends the run with status 1 at once: only
// the first error of a run is ever reported.
#ifndef SEQ_DIAGNOSTICS_H
#define SEQ_DIAGNOSTICS_H

#include "cbl_msg.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

/// Exit status of a run that stops at a user error.
constexpr int USER_ERROR_STATUS = 1;

/// Writes one line and flushes.
void print_line(std::string_view line);
/// -quiet: from now on progress lines (the banner and every "Info: " line)
/// are dropped, so a successful run prints nothing; warnings and errors are
/// printed as ever.
void set_quiet(bool quiet);
/// A progress line: printed unless the run is quiet.
void print_progress(std::string_view line);
void print_info(std::string_view text);     ///< "Info: " + text, a progress line
void print_warning(std::string_view text);  ///< "Warning: " + text

/// Ends the process with `status`; the one exit point of the compiler. A
/// fuzzing build (RAVLIN_FUZZ_BUILD) throws RAVLIN_RUN_ENDED instead, so that
/// the run returns to the fuzzer, which calls the compiler again in-process.
[[noreturn]] void end_run(int status);

struct RAVLIN_RUN_ENDED {
    int m_status;
};

/// Prints "Error: " + text and ends the run with status 1.
[[noreturn]] void fail(std::string_view text);

/// Prints one "Error: <location>: <text>" line per text, then ends the run
/// with status 1.
[[noreturn]] void fail_at(std::string_view location, std::initializer_list<std::string_view> texts);

/// Prints the lines as given, then ends the run with status 1.
[[noreturn]] void fail_lines(std::initializer_list<std::string_view> lines);

/// A token or name as messages show it: between double quotes, as written.
std::string quoted(std::string_view text);

/// Source location text: file(number), number = zero-based index + 1 in
/// 32-bit arithmetic (so the index before the first line shows as 0).
std::string format_location(std::string_view file_name, uint32_t line_index);

/// From now on memory exhaustion ends the run with "Error: Out of memory" on
/// standard output and status 1, instead of an exception.
void report_out_of_memory_as_error();

/// While one lives, memory exhaustion is reported as happening while reading
/// the named source.
class SEQ_READING_SCOPE {
public:
    explicit SEQ_READING_SCOPE(const std::string& file_name);
    ~SEQ_READING_SCOPE();
    SEQ_READING_SCOPE(const SEQ_READING_SCOPE&) = delete;
    SEQ_READING_SCOPE& operator=(const SEQ_READING_SCOPE&) = delete;

private:
    const std::string* m_outer;
};

/// The last component of a path such as __FILE__.
constexpr const char* source_file_name(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/') {
            name = c + 1;
        }
    }
    return name;
}

/// Internal consistency checks of the compiler. They guard invariants that
/// valid or invalid input alike can never break; a failure is a bug, reported
/// with the file and line of the check. RAVLIN_CHECK reports the condition as
/// written. RAVLIN_CHECK_TEXT reports a text of its own: where the host's
/// internal-error reports have a fixed text for a check, that text is kept
/// even where it names members this code no longer has; each such check says
/// so ("fixed report text").
#define RAVLIN_CHECK_TEXT(condition, text)                                                             \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            MSG_INTERNAL_ERROR::report(text, "BRANDLE_RAVLIN", source_file_name(__FILE__), __LINE__); \
        }                                                                                              \
    } while (0)
#define RAVLIN_CHECK(condition) RAVLIN_CHECK_TEXT(condition, #condition)

#endif
