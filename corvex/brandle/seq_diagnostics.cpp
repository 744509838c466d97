// Console output of the compiler: formatting, flushing and the error exit,
// in both message formats.
#include "seq_diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

/// The name command-line and file messages carry in the GNU format, as other
/// compilers print theirs (a fixed name, so that editors can match it).
constexpr std::string_view PROGRAM_TAG = "ravlin";
/// Tab stops of the source line shown under a GNU message, as gcc shows them.
constexpr size_t TAB_WIDTH = 8;

/// A GNU message waiting to be printed in source order.
struct RECORD {
    size_t m_rank;         ///< the source's place in the order sources were registered
    uint32_t m_line_index;
    uint64_t m_sequence;   ///< the order of reporting, within a line
    std::string m_text;    ///< every line of the message and its notes
};

struct STATE {
    SEQ_DIAGNOSTICS_FORMAT m_format = SEQ_DIAGNOSTICS_FORMAT::PLAIN;
    bool m_warnings_are_errors = false;
    bool m_quiet = false;       ///< -quiet: no progress lines
    uint32_t m_errors = 0;      ///< errors reported, shown or not
    uint32_t m_suppressed = 0;  ///< errors beyond ERROR_LIMIT, not yet said
    uint64_t m_sequence = 0;
    std::vector<std::string> m_sources;  ///< source names, in the order they were read
    std::vector<RECORD> m_records;       ///< kept sorted, so that printing needs no memory
    std::vector<std::string> m_warnings; ///< as recorded_warnings() gives them
};

STATE g_state;

/// The source being read, for the out-of-memory message; null otherwise.
const std::string* g_reading_file = nullptr;

void write_text(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

bool is_gnu() { return g_state.m_format == SEQ_DIAGNOSTICS_FORMAT::GNU; }

/// Called by operator new when memory runs out. It must not allocate: the
/// line is written piece by piece into standard output's existing buffer.
void out_of_memory()
{
    flush_diagnostics();
    if (is_gnu()) {
        write_text(PROGRAM_TAG);
        write_text(": error: Out of memory");
    } else {
        write_text("Error: Out of memory");
    }
    if (g_reading_file != nullptr) {
        write_text(" while reading \"");
        write_text(*g_reading_file);
        write_text("\"");
    }
    write_text("\n");
    end_run(USER_ERROR_STATUS);
}

size_t source_rank(std::string_view file)
{
    const auto found = std::find(g_state.m_sources.begin(), g_state.m_sources.end(), file);
    if (found != g_state.m_sources.end()) {
        return static_cast<size_t>(found - g_state.m_sources.begin());
    }
    g_state.m_sources.emplace_back(file);
    return g_state.m_sources.size() - 1;
}

// --- the GNU format -------------------------------------------------------

/// "<file>:<line>:<column>", the column 1-based in bytes.
std::string gnu_location(const SEQ_SOURCE_SPOT& spot)
{
    const uint32_t number = spot.m_line_index + 1u;
    return std::string(spot.m_file) + ":" + std::to_string(number) + ":" + std::to_string(spot.m_column + 1);
}

/// The width of `byte` on a terminal at display column `column`: a tab runs
/// to the next tab stop, and a UTF-8 continuation byte belongs to the
/// character before it.
size_t display_width(unsigned char byte, size_t column)
{
    if (byte == '\t') {
        return TAB_WIDTH - column % TAB_WIDTH;
    }
    return (byte & 0xC0) == 0x80 ? 0 : 1;
}

/// The source line and the caret line under it, gcc style:
///     12 | LABEL a AC_ACT_BO
///        |         ^~~~~~~~~
/// Tabs are expanded in both, so that the caret stays under its token.
std::string gnu_excerpt(const SEQ_SOURCE_SPOT& spot)
{
    if (!spot.m_has_line) {
        return std::string();
    }
    const std::string number = std::to_string(spot.m_line_index + 1u);
    const size_t width = std::max<size_t>(number.size(), 5);
    std::string shown = std::string(width - number.size(), ' ') + number + " | ";
    std::string caret = std::string(width, ' ') + " | ";
    const size_t token_end = spot.m_column + spot.m_length;
    size_t column = 0;
    for (size_t i = 0; i < spot.m_line.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(spot.m_line[i]);
        const size_t cells = display_width(byte, column);
        if (byte == '\t') {
            shown.append(cells, ' ');
        } else {
            shown.push_back(static_cast<char>(byte));
        }
        if (i < spot.m_column) {
            caret.append(cells, ' ');
        } else if (i == spot.m_column) {
            caret.push_back('^');
            caret.append(cells > 1 && i + 1 < token_end ? cells - 1 : 0, '~');
        } else if (i < token_end) {
            caret.append(cells, '~');
        }
        column += cells;
    }
    // Past the end of the line: where a missing operand was expected.
    if (spot.m_column >= spot.m_line.size()) {
        caret.append(spot.m_column - spot.m_line.size(), ' ').push_back('^');
    }
    return shown + "\n" + caret + "\n";
}

bool is_syntax_reminder(std::string_view text) { return text.compare(0, 8, "Syntax: ") == 0; }

// --- recording and printing ------------------------------------------------

void record(const SEQ_SOURCE_SPOT& spot, std::string text)
{
    RECORD entry{source_rank(spot.m_file), spot.m_line_index, g_state.m_sequence++, std::move(text)};
    const auto before = [](const RECORD& a, const RECORD& b) {
        return a.m_rank != b.m_rank ? a.m_rank < b.m_rank : a.m_line_index < b.m_line_index;
    };
    g_state.m_records.insert(std::upper_bound(g_state.m_records.begin(), g_state.m_records.end(), entry, before),
                             std::move(entry));
}

/// Prints what the GNU format has recorded, in source order, and how many
/// errors were left out; returns whether standard output took it. No memory
/// is taken here: the out-of-memory handler comes this way.
bool write_recorded()
{
    for (const RECORD& entry : g_state.m_records) {
        write_text(entry.m_text);
    }
    g_state.m_records.clear();
    if (g_state.m_suppressed > 0) {
        char line[128];
        std::snprintf(line, sizeof line, "%.*s: note: %u more error%s suppressed; only the first %u are shown\n",
                      static_cast<int>(PROGRAM_TAG.size()), PROGRAM_TAG.data(), g_state.m_suppressed,
                      g_state.m_suppressed == 1 ? " was" : "s were", ERROR_LIMIT);
        write_text(line);
        g_state.m_suppressed = 0;
    }
    std::fflush(stdout);
    return !std::ferror(stdout);
}

} // namespace

SEQ_MESSAGE::SEQ_MESSAGE(const SEQ_SOURCE_SPOT& spot, std::initializer_list<std::string_view> texts) : m_spot(spot)
{
    for (std::string_view text : texts) {
        m_texts.emplace_back(text);
    }
}

SEQ_MESSAGE& SEQ_MESSAGE::note(std::string text)
{
    m_notes.push_back(NOTE{m_spot, false, std::move(text)});
    return *this;
}

SEQ_MESSAGE& SEQ_MESSAGE::note(const SEQ_SOURCE_SPOT& spot, std::string text)
{
    m_notes.push_back(NOTE{spot, true, std::move(text)});
    return *this;
}

SEQ_MESSAGE& SEQ_MESSAGE::plain_lines(std::initializer_list<std::string_view> lines)
{
    m_plain_lines.assign(lines.begin(), lines.end());
    return *this;
}

void start_diagnostics(SEQ_DIAGNOSTICS_FORMAT format, bool warnings_are_errors, bool quiet)
{
    g_state = STATE();
    g_state.m_format = format;
    g_state.m_warnings_are_errors = warnings_are_errors;
    g_state.m_quiet = quiet;
}

bool gnu_diagnostics() { return is_gnu(); }

void register_source(std::string_view file_name) { source_rank(file_name); }

void print_line(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        // Standard output did not take the message (a full device, a reader
        // that went away): a run whose messages are lost must not look like a
        // success. There is nowhere left to say why.
        end_run(USER_ERROR_STATUS);
    }
}

void print_progress(std::string_view line)
{
    if (!g_state.m_quiet) {
        print_line(line);
    }
}

void print_info(std::string_view text) { print_progress(std::string("Info: ").append(text)); }

void print_warning(std::string_view text)
{
    print_line((is_gnu() ? std::string(PROGRAM_TAG) + ": warning: " : std::string("Warning: ")).append(text));
    g_state.m_warnings.emplace_back(text);
}

const std::vector<std::string>& recorded_warnings() { return g_state.m_warnings; }

void end_run(int status)
{
    if (!write_recorded() && status == 0) {
        status = USER_ERROR_STATUS;
    }
#ifdef RAVLIN_FUZZ_BUILD
    throw RAVLIN_RUN_ENDED{status};
#else
    std::exit(status);
#endif
}

void print_error(std::string_view text)
{
    flush_diagnostics();
    print_line((is_gnu() ? std::string(PROGRAM_TAG) + ": error: " : std::string("Error: ")).append(text));
}

void fail(std::string_view text)
{
    print_error(text);
    end_run(USER_ERROR_STATUS);
}

std::string quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

std::string format_location(std::string_view file_name, uint32_t line_index)
{
    const uint32_t number = line_index + 1u;
    return std::string(file_name).append("(").append(std::to_string(number)).append(")");
}

void report_error(const SEQ_MESSAGE& message) { report_source_message(message, false); }

void report_warning(const SEQ_MESSAGE& message) { report_source_message(message, true); }

void report_source_message(const SEQ_MESSAGE& message, bool is_warning)
{
    const bool is_error = !is_warning || g_state.m_warnings_are_errors;
    const std::string plain_location = format_location(message.m_spot.m_file, message.m_spot.m_line_index);
    if (is_error) {
        ++g_state.m_errors;
    } else {
        for (const std::string& text : message.m_texts) {
            g_state.m_warnings.push_back(plain_location + ": " + text);
        }
    }
    if (!is_gnu()) {
        if (!message.m_plain_lines.empty()) {
            for (const std::string& line : message.m_plain_lines) {
                print_line(line);
            }
        } else {
            for (const std::string& text : message.m_texts) {
                print_line((is_error ? "Error: " : "Warning: ") + plain_location + ": " + text);
            }
        }
        if (!is_warning) {
            end_run(USER_ERROR_STATUS);
        }
        return;
    }
    if (is_error && g_state.m_errors > ERROR_LIMIT) {
        ++g_state.m_suppressed;
        return;
    }

    const std::string location = gnu_location(message.m_spot);
    std::string text = location + (is_error ? ": error: " : ": warning: ") + message.m_texts.front() +
                       (is_warning && is_error ? " [-Werror]" : "") + "\n" + gnu_excerpt(message.m_spot);
    const auto add_follow_ups = [&](bool syntax) {
        for (size_t i = 1; i < message.m_texts.size(); ++i) {
            if (is_syntax_reminder(message.m_texts[i]) == syntax) {
                text += location + ": note: " + message.m_texts[i] + "\n";
            }
        }
    };
    add_follow_ups(false);
    for (const SEQ_MESSAGE::NOTE& note : message.m_notes) {
        if (note.m_elsewhere) {
            text += gnu_location(note.m_spot) + ": note: " + note.m_text + "\n" + gnu_excerpt(note.m_spot);
        } else {
            text += location + ": note: " + note.m_text + "\n";
        }
    }
    add_follow_ups(true);  // the syntax reminder comes last
    record(message.m_spot, std::move(text));
}

bool errors_reported() { return g_state.m_errors > 0; }

void flush_diagnostics()
{
    if (!write_recorded()) {
        // As for any line: a run whose messages are lost must not look like a
        // success.
        end_run(USER_ERROR_STATUS);
    }
}

void end_run_if_errors()
{
    flush_diagnostics();
    if (errors_reported()) {
        end_run(USER_ERROR_STATUS);
    }
}

void report_out_of_memory_as_error() { std::set_new_handler(out_of_memory); }

SEQ_READING_SCOPE::SEQ_READING_SCOPE(const std::string& file_name) : m_outer(g_reading_file)
{
    g_reading_file = &file_name;
}

SEQ_READING_SCOPE::~SEQ_READING_SCOPE() { g_reading_file = m_outer; }
