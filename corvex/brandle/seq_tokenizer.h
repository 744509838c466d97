// SEQ_TOKENIZER: a program's source reader and token cursor.
//
// The source is read as the cursor goes (SEQ_LINE_READER), not held whole:
// only the lines the cursor is on keep their text. A line is split into
// tokens (views into its text, see seq_line_splitter.h) one token at a time,
// as the parser takes them, so no line of any length costs more than its own
// text.
//
// The cursor only ever stops on significant lines: blank lines, comment lines
// (first token begins with "#"), the directives `if / `else / `endif and the
// lines they exclude are stepped over, deciding each from its first token.
// The cursor runs one significant line ahead of the parser: when next_line()
// moves onto a line, it already scans (and evaluates the directives) up to the
// line after it. So an error in a directive is reported before the statement
// just above it is parsed.
//
// A token view stays valid until the second next_line() after it was taken:
// a parser may move on to the next statement and then declare what it read.
// The text of a line that produced an instruction is kept for the map
// (keep_current_line); the GNU message format also keeps every declaration,
// so that a note can show where a name was first defined.
//
// Directive errors: the plain format ends the run at the first. The GNU
// format carries on: an `if whose condition is missing or wrong counts as
// false (its region is left out, as gcc does with a broken #if), and a stray
// token after a directive is ignored.
#ifndef SEQ_TOKENIZER_H
#define SEQ_TOKENIZER_H

#include "seq_diagnostics.h"
#include "seq_line_splitter.h"
#include "seq_source_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SEQ_PROGRAM;

class SEQ_TOKENIZER {
public:
    /// Line index of "before the first line" (all bits set); one more is 0.
    static constexpr uint32_t BEFORE_FIRST_LINE = 0xFFFFFFFFu;

    /// Prints "Info: Reading <name> ...", and scans `file` for the first
    /// significant line (directives before it are evaluated now, through
    /// `program`'s macro table). The file is read on as the cursor moves.
    SEQ_TOKENIZER(SEQ_SOURCE_FILE* file, const std::string& name, SEQ_PROGRAM& program);

    // The cursor operations run for every token of a source: they are inline.

    /// No significant line is left (also before the first next_line()).
    bool eof() const { return m_cur_is_end; }
    /// eof(), or no token is left on the current line.
    bool eol() const { return m_token_begin >= m_cur_text.size(); }
    /// The current token; requires !eol().
    std::string_view peek() const
    {
        // Fixed report texts: they name the line and token tables of a reader
        // that held the whole source.
        RAVLIN_CHECK_TEXT(!eof(), "m_cur_line < m_lines.size()");
        RAVLIN_CHECK_TEXT(m_token_begin < m_cur_text.size(), "m_cur_token < m_lines[m_cur_line].size()");
        return std::string_view(m_cur_text.data() + m_token_begin, m_token_end - m_token_begin);
    }
    /// The current token, then step past it (and past a comment).
    std::string_view pop()
    {
        const std::string_view current_token = peek();
        find_token(m_token_end);
        return current_token;
    }
    /// Moves to the next significant line.
    void next_line();

    /// Keeps the current line's text, for get_raw_line once the cursor has
    /// moved on.
    void keep_current_line();
    /// Keeps the current line, a declaration, when the GNU format may show
    /// it in a note later.
    void keep_for_notes();
    /// The first kept line whose first token is `keyword` and whose token
    /// number `index` is `name` (a first definition), as `spot`; false when
    /// there is none.
    bool find_kept_statement(std::string_view keyword, size_t index, std::string_view name,
                             SEQ_SOURCE_SPOT& spot) const;

    /// Token number `index` of the current line, wherever the cursor is on
    /// it; empty when the line has no such token before a comment.
    std::string_view line_token(size_t index) const;

    /// Where `token`, a token of the current line, stands.
    SEQ_SOURCE_SPOT spot(std::string_view token) const;
    /// Just past `token` of the current line: where a missing operand was due.
    SEQ_SOURCE_SPOT spot_after(std::string_view token) const;
    /// The current line index, with no line to show: the end of the input.
    SEQ_SOURCE_SPOT end_spot() const;
    /// Raw text of zero-based physical line `line`, as read; the line must
    /// have been kept.
    std::string_view get_raw_line(uint32_t line) const;
    /// Location text of zero-based physical line `line`: "<file>(<line + 1>)".
    std::string get_location(uint32_t line) const;

    uint32_t get_cur_line() const { return m_cur_line; }

private:
    /// A significant line the cursor is on, or will be on.
    struct LINE {
        SEQ_TEXT_BUFFER m_text;
        bool m_is_end = false;  ///< no line: the end of the input
    };

    LINE& current() { return m_lines[m_cur_slot]; }
    LINE& look_ahead() { return m_lines[(m_cur_slot + 1) % LINE_SLOTS]; }
    /// A token that begins with "#" starts a comment, to the end of the line.
    static bool is_comment(std::string_view token) { return !token.empty() && token[0] == '#'; }
    /// Sets the cursor on the first token at or after `position` of the
    /// current line, skipping to the end when that token is a comment.
    void find_token(size_t position)
    {
        const std::string_view token = next_token(m_cur_text, position);
        if (token.empty() || is_comment(token)) {
            m_token_begin = m_token_end = m_cur_text.size();  // a comment ends the line
            return;
        }
        m_token_begin = static_cast<size_t>(token.data() - m_cur_text.data());
        m_token_end = position;
    }
    /// Where `token` of the directive line `line` (the look-ahead line) stands.
    SEQ_SOURCE_SPOT directive_spot(std::string_view line, std::string_view token) const;
    /// Checks that the directive line has no token after `position`, but a comment.
    void check_nothing_after(std::string_view line, size_t position) const;
    /// The condition of the `if line `line`, the directive `keyword`; false
    /// also when it is missing or wrong (reported).
    bool condition_holds(std::string_view line, std::string_view keyword, size_t& position) const;
    /// Reads on to the next significant line; false at the end of the input.
    bool scan_to_next_line();

    /// The previous, current and look-ahead lines, in a ring.
    static constexpr int LINE_SLOTS = 3;

    SEQ_PROGRAM& m_program;
    std::string m_file_name;
    SEQ_LINE_READER m_reader;
    LINE m_lines[LINE_SLOTS];
    int m_cur_slot = 0;
    std::string_view m_cur_text;  ///< the current line (its buffer may have been kept); empty at the end
    bool m_cur_is_end = true;     ///< before the first line, or past the last
    std::vector<std::pair<uint32_t, SEQ_TEXT_BUFFER>> m_kept_lines;  // by line index
    uint32_t m_cur_line;
    uint32_t m_next_line;
    size_t m_token_begin = 0;  ///< the current token, as offsets into the current line
    size_t m_token_end = 0;
};

#endif
