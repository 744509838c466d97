// cbl_ktl: template-library helpers: a delimiter tokenizer and hash sizing.
#ifndef CBL_KTL_H
#define CBL_KTL_H

#include <array>
#include <string>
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

private:
    std::array<bool, 256> m_is_delimiter{};
};

/// New bucket count for a hash table that wants at least `wanted` buckets:
/// the smallest prime p with p >= wanted + wanted / 2 (65 gives 97).
unsigned ktl_hash_50_percent_increase_size(unsigned wanted);

#endif
