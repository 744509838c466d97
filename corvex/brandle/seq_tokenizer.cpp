// SEQ_TOKENIZER: the cursor and the directive scan over lines read on demand.
#include "seq_tokenizer.h"

#include "seq_diagnostics.h"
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

void SEQ_TOKENIZER::fail_directive(const std::string& text) const
{
    fail_at(get_location(m_next_line), {text});
}

void SEQ_TOKENIZER::check_nothing_after(std::string_view line, size_t position) const
{
    const std::string_view token = next_token(line, position);
    if (!token.empty() && !is_comment(token)) {
        fail_directive("Unexpected syntax " + quoted(token));
    }
}

bool SEQ_TOKENIZER::condition_holds(std::string_view line, size_t& position) const
{
    const std::string_view condition = next_token(line, position);
    if (condition.empty() || is_comment(condition)) {
        fail_directive("Missing condition for `if statement");
    }
    uint32_t value = 0;
    if (!m_program.parse_unsigned(condition, true, 0, 0xFFFFFFFFu, value)) {
        fail_directive("The condition of the `if statment is " + quoted(condition) +
                       ", which is not an unsigned integer nor a parameter defined as an unsigned integer");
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
    std::string_view line;
    for (;;) {
        ++m_next_line;  // from all bits set this gives 0
        if (!m_reader.next(line)) {
            if (skip_depth > 0) {
                fail_directive("`if/`endif mismatch");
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
            const bool holds = condition_holds(line, position);
            check_nothing_after(line, position);
            if (!holds) {
                skip_depth = 1;
            }
        } else if (is_else) {
            check_nothing_after(line, position);
            if (skip_depth == 0) {
                skip_depth = 1;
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
