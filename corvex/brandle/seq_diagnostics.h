// Console output of the compiler: every line it prints goes through here.
//
// Lines go to standard output (never standard error) and are flushed one by
// one, so an IP generator reading the pipe sees each message as it happens.
//
// Two formats. The plain one (the default) ends the run with status 1 at the
// first error: only the first error of a run is reported. The GNU one
// ("-diagnostics gnu") prints "<file>:<line>:<column>: error: <text>" with the
// source line and a caret under the token at fault, notes and hints, and
// carries on after a source error: the parsers recover at the next statement,
// so a run reports every independent error (up to ERROR_LIMIT), in source
// order, and only then ends with status 1.
#ifndef SEQ_DIAGNOSTICS_H
#define SEQ_DIAGNOSTICS_H

#include "cbl_msg.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// Exit status of a run that stops at a user error.
constexpr int USER_ERROR_STATUS = 1;

/// How source messages are printed.
enum class SEQ_DIAGNOSTICS_FORMAT { PLAIN, GNU };

/// The most errors a GNU-format run prints; it counts the rest.
constexpr uint32_t ERROR_LIMIT = 20;

/// Sets up a run's messages: the format, whether warnings are errors
/// (-Werror), and whether progress lines are dropped (-quiet). Forgets what
/// an earlier run in this process recorded, its warnings included.
void start_diagnostics(SEQ_DIAGNOSTICS_FORMAT format, bool warnings_are_errors, bool quiet);
/// Whether messages are in the GNU format, which adds notes and hints.
bool gnu_diagnostics();
/// Names a source; GNU messages come out grouped by source in the order
/// their sources were named (read), then by line.
void register_source(std::string_view file_name);

/// Writes one line and flushes. When standard output does not take it, the
/// run ends with status 1 (and every output as it was).
void print_line(std::string_view line);
/// A progress line: printed unless the run is quiet (-quiet), so that a
/// successful quiet run prints nothing. The banner and every "Info: " line
/// are progress lines; warnings and errors are printed as ever.
void print_progress(std::string_view line);
void print_info(std::string_view text);     ///< "Info: " + text, a progress line
/// "Warning: " + text; GNU format: "ravlin: warning: " + text. Recorded.
void print_warning(std::string_view text);

/// The warnings this run has printed so far, in order, each as the plain
/// format prints it after "Warning: " (a source warning: "<file>(<line>):
/// <text>"), whatever the format: every warning, from a file or a source,
/// is recorded here, and the report shows them.
const std::vector<std::string>& recorded_warnings();

/// Ends the process with `status`; the one exit point of the compiler. What
/// the GNU format has recorded is printed first; if standard output does not
/// take it, a status of 0 becomes 1. A fuzzing build (RAVLIN_FUZZ_BUILD) throws RAVLIN_RUN_ENDED instead, so that
/// the run returns to the fuzzer, which calls the compiler again in-process.
[[noreturn]] void end_run(int status);

struct RAVLIN_RUN_ENDED {
    int m_status;
};

/// Prints "Error: " + text (GNU format: "ravlin: error: " + text): an error
/// that no source line caused (the command line, a file).
void print_error(std::string_view text);
/// print_error, then ends the run with status 1.
[[noreturn]] void fail(std::string_view text);

/// A token or name as messages show it: between double quotes, as written.
std::string quoted(std::string_view text);

/// Where in a source a message points.
struct SEQ_SOURCE_SPOT {
    std::string_view m_file;     ///< the source's name as typed
    uint32_t m_line_index = 0;   ///< zero-based; shown as + 1 (32-bit arithmetic)
    std::string_view m_line;     ///< the line's text, shown under the message
    size_t m_column = 0;         ///< byte offset in m_line of the token at fault
    size_t m_length = 0;         ///< the token's length in bytes; 0: a caret alone
    bool m_has_line = false;     ///< false: no line to show (the end of the file)
};

/// One source message. Its texts are the lines plain mode prints after
/// "Error: <location>: " (or "Warning: "): the message, then its follow-up
/// lines such as the syntax reminder. The GNU format prints the first with
/// the source line and a caret, and each follow-up as a note at the same
/// place; notes added here appear in the GNU format only.
class SEQ_MESSAGE {
public:
    SEQ_MESSAGE(const SEQ_SOURCE_SPOT& spot, std::initializer_list<std::string_view> texts);

    /// A note at the message's own place, such as a hint.
    SEQ_MESSAGE& note(std::string text);
    /// A note at another place (a first definition), shown with its line.
    SEQ_MESSAGE& note(const SEQ_SOURCE_SPOT& spot, std::string text);
    /// Plain mode prints these lines, exactly, instead of the usual shape.
    SEQ_MESSAGE& plain_lines(std::initializer_list<std::string_view> lines);

private:
    friend void report_source_message(const SEQ_MESSAGE& message, bool is_warning);
    struct NOTE {
        SEQ_SOURCE_SPOT m_spot;
        bool m_elsewhere;
        std::string m_text;
    };
    SEQ_SOURCE_SPOT m_spot;
    std::vector<std::string> m_texts;
    std::vector<NOTE> m_notes;
    std::vector<std::string> m_plain_lines;
};

/// A source error. Plain format: prints it and ends the run with status 1.
/// GNU format: records it and returns; the caller carries on at the next
/// statement, and the run ends once everything has been checked.
void report_error(const SEQ_MESSAGE& message);
/// A warning about a source: an output its consumer would reject or change.
/// The run goes on; under -Werror it is an error, and the run ends with
/// status 1 once the warnings are all out.
void report_warning(const SEQ_MESSAGE& message);
/// Both of the above.
void report_source_message(const SEQ_MESSAGE& message, bool is_warning);
/// Whether an error (a warning under -Werror included) has been reported.
bool errors_reported();

/// Prints what the GNU format has recorded so far, in source order, and how
/// many errors were left out; nothing in the plain format. Every exit from
/// the run does this first. When standard output does not take it, the run
/// ends with status 1, as for any line.
void flush_diagnostics();
/// Prints what is recorded and ends the run with status 1 if any error was
/// reported; otherwise returns.
void end_run_if_errors();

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
