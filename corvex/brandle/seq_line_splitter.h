// How a source line splits into tokens: at every run of the delimiters blank,
// tab, "." and "|". Delimiters never become tokens, and no token is empty.
//
// The host's KTL_TOKENIZER splits by the same rule, but hands over a whole
// line at once as a list of new strings. The reader takes tokens one at a
// time, as views into the line it already holds, and most lines it looks at
// only as far as their first token (blank, comment, excluded): so it splits
// lines itself here and builds no KTL_TOKENIZER at all. A unit test holds the
// two to the same result.
#ifndef SEQ_LINE_SPLITTER_H
#define SEQ_LINE_SPLITTER_H

#include <array>
#include <cstddef>
#include <string_view>

/// The delimiters between the tokens of a source line.
constexpr std::string_view TOKEN_DELIMITERS = " \t.|";

/// Whether `c` is one of TOKEN_DELIMITERS.
inline bool is_token_delimiter(char c)
{
    static constexpr std::array<bool, 256> IS_DELIMITER = [] {
        std::array<bool, 256> table{};
        for (char delimiter : TOKEN_DELIMITERS) {
            table[static_cast<unsigned char>(delimiter)] = true;
        }
        return table;
    }();
    return IS_DELIMITER[static_cast<unsigned char>(c)];
}

/// The first token at or after `position` in `line`, as a view into it (empty
/// when none is left); `position` moves just past it. Inline: the reader calls
/// it for every token of a source.
inline std::string_view next_token(std::string_view line, size_t& position)
{
    const size_t size = line.size();
    size_t start = position;
    while (start < size && is_token_delimiter(line[start])) {
        ++start;
    }
    size_t end = start;
    while (end < size && !is_token_delimiter(line[end])) {
        ++end;
    }
    position = end;
    return std::string_view(line.data() + start, end - start);
}

#endif
