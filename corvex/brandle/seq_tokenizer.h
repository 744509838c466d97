// SEQ_TOKENIZER: a program's source reader and token cursor.
//
// The whole source is read at construction. Each physical line is kept as raw
// text (for the map file) and as tokens: the line split at every run of blanks,
// tabs, "." and "|". Both live in one text buffer, so a million-line source
// costs one allocation for its text and a few words per line and per token.
//
// The cursor only ever stops on significant lines: blank lines, comment lines
// (first token begins with "#"), the directives `if / `else / `endif and the
// lines they exclude are stepped over. The cursor runs one significant line
// ahead of the parser: when next_line() moves onto a line, it already scans
// (and evaluates the directives) up to the line after it. So an error in a
// directive is reported before the statement just above it is parsed.
#ifndef SEQ_TOKENIZER_H
#define SEQ_TOKENIZER_H

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

class SEQ_PROGRAM;

class SEQ_TOKENIZER {
public:
    /// Line index of "before the first line" (all bits set); one more is 0.
    static constexpr uint32_t BEFORE_FIRST_LINE = 0xFFFFFFFFu;

    /// Reads and tokenizes all of `file`, prints "Info: Reading <name> ...",
    /// and scans for the first significant line (directives before it are
    /// evaluated now, through `program`'s macro table).
    SEQ_TOKENIZER(std::ifstream* file, const std::string& name, SEQ_PROGRAM& program);

    bool eof() const;   ///< no significant line is left
    bool eol() const;   ///< eof(), or no token is left on the current line
    std::string peek() const;  ///< the current token; requires !eol()
    std::string pop();         ///< the current token, then step past it (and past a comment)
    void next_line();          ///< move to the next significant line

    /// Raw text of zero-based physical line `line`, as read.
    std::string get_raw_line(uint32_t line) const;
    /// Location text of zero-based physical line `line`: "<file>(<line + 1>)".
    std::string get_location(uint32_t line) const;

    uint32_t get_cur_line() const { return m_cur_line; }
    uint32_t line_count() const { return static_cast<uint32_t>(m_raw_lines.size()); }
    uint32_t token_count(uint32_t line) const;
    std::string_view token(uint32_t line, uint32_t index) const;

private:
    struct RAW_LINE {
        uint64_t m_offset;      // of the line's text in m_text
        uint32_t m_length;
        uint32_t m_first_token; // index in m_tokens
    };
    struct TOKEN {
        uint32_t m_offset;      // within its line
        uint32_t m_length;
    };

    void read_all(std::ifstream* file);
    bool is_comment_token(uint32_t line, uint32_t index) const;
    /// Reports a directive error at the look-ahead line and ends the run.
    [[noreturn]] void fail_directive(const std::string& text) const;
    /// Checks that token `index` of the look-ahead line, if present, is a comment.
    void check_nothing_after(uint32_t index) const;
    bool condition_holds(uint32_t line) const;

    SEQ_PROGRAM& m_program;
    std::string m_file_name;
    std::string m_text;               // all raw lines, back to back
    std::vector<RAW_LINE> m_raw_lines;
    std::vector<TOKEN> m_tokens;      // the tokens of all lines, in order
    uint32_t m_cur_line;
    uint32_t m_cur_token;
    uint32_t m_next_line;
    uint32_t m_next_token;
};

#endif
