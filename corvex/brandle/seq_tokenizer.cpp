// SEQ_TOKENIZER: reading, the cursor and the directive scan.
#include "seq_tokenizer.h"

#include "seq_diagnostics.h"
#include "seq_program.h"

#include <cstring>

namespace {

const char* const DELIMITERS = " \t.|";
const std::string_view DIRECTIVE_IF = "`if";
const std::string_view DIRECTIVE_ELSE = "`else";
const std::string_view DIRECTIVE_ENDIF = "`endif";

bool is_comment(std::string_view token) { return token[0] == '#'; }

} // namespace

SEQ_TOKENIZER::SEQ_TOKENIZER(SEQ_SOURCE_FILE* file, const std::string& name, SEQ_PROGRAM& program)
    : m_program(program), m_file_name(name), m_splitter(DELIMITERS, false, "", "", "", false),
      m_cur_line(BEFORE_FIRST_LINE), m_cur_token(0), m_next_line(BEFORE_FIRST_LINE), m_next_token(0)
{
    RAVLIN_CHECK(file);
    RAVLIN_CHECK(file->is_open());
    print_info("Reading " + name + " ...");
    read_all(file);
    next_line();
}

void SEQ_TOKENIZER::read_all(SEQ_SOURCE_FILE* file)
{
    const SEQ_READING_SCOPE reading(m_file_name);
    // Knowing the size up front keeps the text buffer from doubling (and the
    // peak memory from tripling) while a large source is read.
    if (file->size_hint() > 0) {
        m_text.reserve(file->size_hint() + 1);
    }
    constexpr size_t CHUNK_SIZE = 1 << 16;
    std::string chunk(CHUNK_SIZE, '\0');
    while (const size_t count = file->read(chunk.data(), chunk.size())) {
        m_text.append(chunk.data(), count);
    }
    split_lines();
}

void SEQ_TOKENIZER::split_lines()
{
    char* const text = m_text.data();
    const size_t size = m_text.size();
    size_t kept = 0;
    size_t at = 0;
    while (at < size) {
        // The all-ones index is reserved for "before the first line".
        RAVLIN_CHECK_TEXT(m_raw_lines.size() < BEFORE_FIRST_LINE, "m_raw_lines.size() < 0xFFFFFFFF");
        const char* newline = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        size_t end = newline != nullptr ? static_cast<size_t>(newline - text) : size;
        const size_t next = newline != nullptr ? end + 1 : size;
        if (end > at && text[end - 1] == '\r') {
            --end;
        }
        m_raw_lines.push_back(kept);
        std::memmove(text + kept, text + at, end - at);
        kept += end - at;
        at = next;
    }
    m_text.resize(kept);
    m_raw_lines.push_back(kept);
    m_raw_lines.shrink_to_fit();
}

std::string_view SEQ_TOKENIZER::raw_line(uint32_t line) const
{
    return std::string_view(m_text).substr(m_raw_lines[line], m_raw_lines[line + 1] - m_raw_lines[line]);
}

bool SEQ_TOKENIZER::eof() const { return m_cur_line >= line_count(); }

bool SEQ_TOKENIZER::eol() const { return eof() || m_cur_token >= m_cur_tokens.size(); }

std::string SEQ_TOKENIZER::peek() const
{
    RAVLIN_CHECK_TEXT(m_cur_line < line_count(), "m_cur_line < m_lines.size()");
    RAVLIN_CHECK_TEXT(m_cur_token < m_cur_tokens.size(), "m_cur_token < m_lines[m_cur_line].size()");
    return std::string(m_cur_tokens[m_cur_token]);
}

std::string SEQ_TOKENIZER::pop()
{
    std::string current = peek();
    ++m_cur_token;
    if (m_cur_token < m_cur_tokens.size() && is_comment(m_cur_tokens[m_cur_token])) {
        m_cur_token = static_cast<uint32_t>(m_cur_tokens.size());
    }
    return current;
}

std::string SEQ_TOKENIZER::get_raw_line(uint32_t line) const
{
    RAVLIN_CHECK_TEXT(line < line_count(), "line < m_raw_lines.size()");
    return std::string(raw_line(line));
}

std::string SEQ_TOKENIZER::get_location(uint32_t line) const { return format_location(m_file_name, line); }

void SEQ_TOKENIZER::fail_directive(const std::string& text) const
{
    fail_at(get_location(m_next_line), {text});
}

void SEQ_TOKENIZER::check_nothing_after(uint32_t index) const
{
    if (index < m_next_tokens.size() && !is_comment(m_next_tokens[index])) {
        fail_directive("Unexpected syntax \"" + std::string(m_next_tokens[index]) + "\"");
    }
}

bool SEQ_TOKENIZER::condition_holds() const
{
    if (m_next_tokens.size() < 2 || is_comment(m_next_tokens[1])) {
        fail_directive("Missing condition for `if statement");
    }
    const std::string_view condition = m_next_tokens[1];
    uint32_t value = 0;
    if (!m_program.parse_unsigned(condition, true, 0, 0xFFFFFFFFu, value)) {
        fail_directive("The condition of the `if statment is \"" + std::string(condition) +
                       "\", which is not an unsigned integer nor a parameter defined as an unsigned integer");
    }
    return value != 0;
}

void SEQ_TOKENIZER::next_line()
{
    m_cur_line = m_next_line;
    m_cur_token = m_next_token;
    m_cur_tokens.swap(m_next_tokens);

    // Number of `if levels open inside an excluded region; 0 means included.
    uint32_t skip_depth = 0;
    for (;;) {
        ++m_next_line;
        if (m_next_line >= line_count()) {
            if (skip_depth > 0) {
                fail_directive("`if/`endif mismatch");
            }
            m_next_tokens.clear();
            return;
        }
        m_next_token = 0;
        // Most lines are settled by their first token: blank, comment, or
        // excluded. Only directives and the significant line itself are
        // split into all their tokens.
        const std::string_view line = raw_line(m_next_line);
        const std::string_view first = m_splitter.first_token(line);
        if (first.empty() || is_comment(first)) {
            continue;
        }
        const bool directive = first == DIRECTIVE_IF || first == DIRECTIVE_ELSE || first == DIRECTIVE_ENDIF;
        if (skip_depth > 0 && !directive) {
            continue;
        }
        if (skip_depth > 0 && first == DIRECTIVE_IF) {
            ++skip_depth;  // conditions inside an excluded region are not evaluated
            continue;
        }
        m_next_tokens.clear();
        m_splitter.tokenize(line, m_next_tokens);
        if (first == DIRECTIVE_IF) {
            m_next_token = 1;
            const bool holds = condition_holds();
            m_next_token = 2;
            check_nothing_after(2);
            if (!holds) {
                skip_depth = 1;
            }
        } else if (first == DIRECTIVE_ELSE) {
            m_next_token = 1;
            check_nothing_after(1);
            if (skip_depth == 0) {
                skip_depth = 1;
            } else if (skip_depth == 1) {
                skip_depth = 0;
            }
        } else if (first == DIRECTIVE_ENDIF) {
            m_next_token = 1;
            check_nothing_after(1);
            if (skip_depth > 0) {
                --skip_depth;
            }
        } else {
            return;  // a significant line: the look-ahead line
        }
    }
}
