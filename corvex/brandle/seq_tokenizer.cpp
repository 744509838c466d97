// SEQ_TOKENIZER: the cursor and the directive scan over lines read on demand.
#include "seq_tokenizer.h"

#include "seq_diagnostics.h"
#include "seq_hints.h"
#include "seq_program.h"

#include <algorithm>

namespace {

const std::string_view DIRECTIVE_IF = "`if";
const std::string_view DIRECTIVE_ELSE = "`else";
const std::string_view DIRECTIVE_ENDIF = "`endif";

/// Line indexes stop one short of the all-ones "before the first line", so
/// that the end of the input, one past the last line, has an index too.
constexpr uint32_t MAX_LINE_INDEX = 0xFFFFFFFDu;

SEQ_SOURCE_FILE& checked_source(SEQ_SOURCE_FILE* file)
{
    RAVLIN_CHECK(file);
    RAVLIN_CHECK(file->is_open());
    return *file;
}

} // namespace

SEQ_TOKENIZER::SEQ_TOKENIZER(SEQ_SOURCE_FILE* file, const std::string& name, SEQ_PROGRAM& program)
    : m_program(program), m_file_name(name), m_reader(checked_source(file)), m_cur_line(BEFORE_FIRST_LINE),
      m_next_line(BEFORE_FIRST_LINE)
{
    register_source(name);
    print_info("Reading " + name + " ...");
    next_line();
}

void SEQ_TOKENIZER::keep_current_line()
{
    RAVLIN_CHECK(!eof());
    // The buffer moves, its bytes stay: views into the line remain valid.
    m_kept_lines.emplace_back(m_cur_line, std::move(current().m_text));
}

std::string_view SEQ_TOKENIZER::get_raw_line(uint32_t line) const
{
    const auto kept = std::lower_bound(m_kept_lines.begin(), m_kept_lines.end(), line,
                                       [](const auto& entry, uint32_t index) { return entry.first < index; });
    // Fixed report text: it names the raw lines of a reader that held them all.
    RAVLIN_CHECK_TEXT(kept != m_kept_lines.end() && kept->first == line, "line < m_raw_lines.size()");
    return kept->second.view();
}

std::string SEQ_TOKENIZER::get_location(uint32_t line) const { return format_location(m_file_name, line); }

void SEQ_TOKENIZER::keep_for_notes()
{
    if (gnu_diagnostics()) {
        keep_current_line();
    }
}

bool SEQ_TOKENIZER::find_kept_statement(std::string_view keyword, size_t index, std::string_view name,
                                        SEQ_SOURCE_SPOT& spot) const
{
    for (const auto& [line_index, buffer] : m_kept_lines) {
        const std::string_view line = buffer.view();
        size_t position = 0;
        std::string_view token = next_token(line, position);
        if (token != keyword) {
            continue;
        }
        for (size_t i = 1; i <= index; ++i) {
            token = next_token(line, position);
        }
        if (token == name && !is_comment(token)) {
            spot = SEQ_SOURCE_SPOT{m_file_name, line_index, line, static_cast<size_t>(token.data() - line.data()),
                                   token.size(), true};
            return true;
        }
    }
    return false;
}

std::string_view SEQ_TOKENIZER::line_token(size_t index) const
{
    size_t position = 0;
    std::string_view token = next_token(m_cur_text, position);
    for (size_t i = 0; i < index && !token.empty() && !is_comment(token); ++i) {
        token = next_token(m_cur_text, position);
    }
    return is_comment(token) ? std::string_view() : token;
}

SEQ_SOURCE_SPOT SEQ_TOKENIZER::spot(std::string_view token) const
{
    RAVLIN_CHECK(!eof());
    RAVLIN_CHECK(token.data() >= m_cur_text.data() && token.data() + token.size() <= m_cur_text.data() + m_cur_text.size());
    return SEQ_SOURCE_SPOT{m_file_name, m_cur_line, m_cur_text, static_cast<size_t>(token.data() - m_cur_text.data()),
                           token.size(), true};
}

SEQ_SOURCE_SPOT SEQ_TOKENIZER::spot_after(std::string_view token) const
{
    SEQ_SOURCE_SPOT after = spot(token);
    after.m_column += after.m_length;
    after.m_length = 0;
    return after;
}

SEQ_SOURCE_SPOT SEQ_TOKENIZER::end_spot() const
{
    SEQ_SOURCE_SPOT end;
    end.m_file = m_file_name;
    end.m_line_index = m_cur_line;
    return end;
}

SEQ_SOURCE_SPOT SEQ_TOKENIZER::directive_spot(std::string_view line, std::string_view token) const
{
    return SEQ_SOURCE_SPOT{m_file_name, m_next_line, line, static_cast<size_t>(token.data() - line.data()),
                           token.size(), true};
}

void SEQ_TOKENIZER::check_nothing_after(std::string_view line, size_t position) const
{
    const std::string_view token = next_token(line, position);
    if (!token.empty() && !is_comment(token)) {
        report_error(SEQ_MESSAGE(directive_spot(line, token), {"Unexpected syntax " + quoted(token)}));
    }
}

bool SEQ_TOKENIZER::condition_holds(std::string_view line, std::string_view keyword, size_t& position) const
{
    const size_t after_keyword = position;
    const std::string_view condition = next_token(line, position);
    if (condition.empty() || is_comment(condition)) {
        SEQ_SOURCE_SPOT missing = directive_spot(line, keyword);
        missing.m_column += missing.m_length;
        missing.m_length = 0;
        report_error(SEQ_MESSAGE(missing, {"Missing condition for `if statement"}));
        position = after_keyword;  // a comment there is still a comment
        return false;
    }
    uint32_t value = 0;
    if (!m_program.parse_unsigned(condition, true, 0, 0xFFFFFFFFu, value)) {
        SEQ_MESSAGE message(directive_spot(line, condition),
                            {"The condition of the `if statment is " + quoted(condition) +
                             ", which is not an unsigned integer nor a parameter defined as an unsigned integer"});
        add_number_notes(message, condition, m_program.m_macros);
        report_error(message);
        return false;
    }
    return value != 0;
}

void SEQ_TOKENIZER::next_line()
{
    m_cur_line = m_next_line;
    m_cur_slot = (m_cur_slot + 1) % LINE_SLOTS;
    m_cur_is_end = m_cur_line == BEFORE_FIRST_LINE || current().m_is_end;
    m_cur_text = m_cur_is_end ? std::string_view() : current().m_text.view();
    find_token(0);
    look_ahead().m_is_end = !scan_to_next_line();
}

bool SEQ_TOKENIZER::scan_to_next_line()
{
    // Number of `if levels open inside an excluded region; 0 means included.
    uint32_t skip_depth = 0;
    // The directive that opened the excluded region, for a note when the file
    // ends inside it (the GNU format only: the line is copied).
    std::string opener_line;
    SEQ_SOURCE_SPOT opener;
    const auto region_opened = [&](std::string_view line, std::string_view directive) {
        skip_depth = 1;
        if (gnu_diagnostics()) {
            opener_line.assign(line);
            const std::string_view copy = opener_line;
            opener = directive_spot(copy, copy.substr(static_cast<size_t>(directive.data() - line.data()), directive.size()));
        }
    };
    std::string_view line;
    for (;;) {
        ++m_next_line;  // from all bits set this gives 0
        if (!m_reader.next(line)) {
            if (skip_depth > 0) {
                SEQ_SOURCE_SPOT end;
                end.m_file = m_file_name;
                end.m_line_index = m_next_line;
                report_error(SEQ_MESSAGE(end, {"`if/`endif mismatch"})
                                 .note(opener, "this " + std::string(opener.m_line.substr(opener.m_column, opener.m_length)) +
                                                   " is not closed by an `endif"));
            }
            return false;
        }
        // Fixed report text: it names the raw lines, as get_raw_line's check does.
        RAVLIN_CHECK_TEXT(m_next_line <= MAX_LINE_INDEX, "m_raw_lines.size() < 0xFFFFFFFF");
        // Most lines are settled by their first token: blank, comment, or
        // excluded. Directives read on from there; a significant line is kept.
        size_t position = 0;
        const std::string_view first = next_token(line, position);
        if (first.empty() || is_comment(first)) {
            continue;
        }
        const bool is_if = first == DIRECTIVE_IF;
        const bool is_else = first == DIRECTIVE_ELSE;
        const bool is_endif = first == DIRECTIVE_ENDIF;
        if (!is_if && !is_else && !is_endif) {
            if (skip_depth > 0) {
                continue;
            }
            m_reader.take(look_ahead().m_text);
            return true;
        }
        if (is_if) {
            if (skip_depth > 0) {
                ++skip_depth;  // conditions inside an excluded region are not evaluated
                continue;
            }
            const bool holds = condition_holds(line, first, position);
            check_nothing_after(line, position);
            if (!holds) {
                region_opened(line, first);
            }
        } else if (is_else) {
            check_nothing_after(line, position);
            if (skip_depth == 0) {
                region_opened(line, first);
            } else if (skip_depth == 1) {
                skip_depth = 0;
            }
        } else {
            check_nothing_after(line, position);
            if (skip_depth > 0) {
                --skip_depth;
            }
        }
    }
}
