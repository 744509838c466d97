// SEQ_TOKENIZER: a program's source reader and token cursor.
//
// The whole source is read at construction; its lines stay in one text buffer
// (the raw text serves the map file). A line's tokens (the line split at every
// run of blanks, tabs, "." and "|") are views into that buffer, made when the
// cursor's scan reaches the line: only the current line's and the look-ahead
// line's tokens are ever held, so a million-line source costs its text and one
// offset per line.
//
// The cursor only ever stops on significant lines: blank lines, comment lines
// (first token begins with "#"), the directives `if / `else / `endif and the
// lines they exclude are stepped over. The cursor runs one significant line
// ahead of the parser: when next_line() moves onto a line, it already scans
// (and evaluates the directives) up to the line after it. So an error in a
// directive is reported before the statement just above it is parsed.
#ifndef SEQ_TOKENIZER_H
#define SEQ_TOKENIZER_H

#include "cbl_ktl.h"
#include "seq_source_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SEQ_PROGRAM;

class SEQ_TOKENIZER {
public:
    /// Line index of "before the first line" (all bits set); one more is 0.
    static constexpr uint32_t BEFORE_FIRST_LINE = 0xFFFFFFFFu;

    /// Prints "Info: Reading <name> ...", reads all of `file`, and scans for
    /// the first significant line (directives before it are evaluated now,
    /// through `program`'s macro table). A carriage return before a newline,
    /// or ending a last line without one, is not part of the line, so CRLF
    /// sources read like LF sources.
    SEQ_TOKENIZER(SEQ_SOURCE_FILE* file, const std::string& name, SEQ_PROGRAM& program);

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
    uint32_t line_count() const { return static_cast<uint32_t>(m_raw_lines.size() - 1); }

private:
    using TOKENS = std::vector<std::string_view>;

    void read_all(SEQ_SOURCE_FILE* file);
    /// Cuts the text just read into lines: drops their line ends, in place.
    void split_lines();
    std::string_view raw_line(uint32_t line) const;
    /// Reports a directive error at the look-ahead line and ends the run.
    [[noreturn]] void fail_directive(const std::string& text) const;
    /// Checks that token `index` of the look-ahead line, if present, is a comment.
    void check_nothing_after(uint32_t index) const;
    bool condition_holds() const;

    SEQ_PROGRAM& m_program;
    std::string m_file_name;
    std::string m_text;                  // all raw lines, back to back
    std::vector<uint64_t> m_raw_lines;   // offset of each line in m_text, then the end
    const KTL_TOKENIZER m_splitter;
    TOKENS m_cur_tokens;                 // tokens of the current line
    TOKENS m_next_tokens;                // tokens of the look-ahead line
    uint32_t m_cur_line;
    uint32_t m_cur_token;
    uint32_t m_next_line;
    uint32_t m_next_token;
};

#endif
