// cbl_ktl: template-library helpers: a delimiter tokenizer and hash sizing.
#ifndef CBL_KTL_H
#define CBL_KTL_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

/// Splits a line at every run of delimiter characters. Delimiters never become
/// tokens and no token is empty. The flags and the three texts of the
/// constructor select features of the host's tokenizer (quoting, escapes) that
/// this stand-in does not offer; only the delimiter set is used.
class KTL_TOKENIZER {
public:
    KTL_TOKENIZER(const std::string& delimiters, bool, const std::string&,
                  const std::string&, const std::string&, bool);

    /// Appends the tokens of `line` to `tokens`.
    void tokenize(const std::string& line, std::vector<std::string>& tokens) const;

    /// Same split, as views into `line`: no copy, no allocation per token.
    void tokenize(std::string_view line, std::vector<std::string_view>& tokens) const;

    /// The first token at or after `position` in `line` as a view (empty when
    /// none is left); `position` moves just past it. Splitting a line token by
    /// token this way needs no list at all. Inline: the compiler's reader calls
    /// it for every token of a source.
    std::string_view next_token(std::string_view line, size_t& position) const
    {
        const char* const text = line.data();
        const size_t size = line.size();
        size_t start = position;
        while (start < size && is_delimiter(text[start])) {
            ++start;
        }
        size_t end = start;
        while (end < size && !is_delimiter(text[end])) {
            ++end;
        }
        position = end;
        return std::string_view(text + start, end - start);
    }

private:
    bool is_delimiter(char c) const { return m_is_delimiter[static_cast<unsigned char>(c)]; }

    std::array<bool, 256> m_is_delimiter{};
};

/// New bucket count for a hash table that wants at least `wanted` buckets:
/// the smallest prime p with p >= wanted + wanted / 2 (65 gives 97).
unsigned ktl_hash_50_percent_increase_size(unsigned wanted);

#endif
