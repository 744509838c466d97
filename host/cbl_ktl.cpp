// cbl_ktl: template-library helpers: a delimiter tokenizer and hash sizing.
#include "cbl_ktl.h"

#include <cstdint>

KTL_TOKENIZER::KTL_TOKENIZER(const std::string& delimiters, bool, const std::string&,
                             const std::string&, const std::string&, bool)
{
    for (unsigned char c : delimiters) {
        m_is_delimiter[c] = true;
    }
}

void KTL_TOKENIZER::tokenize(const std::string& line, std::vector<std::string>& tokens) const
{
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && m_is_delimiter[static_cast<unsigned char>(line[i])]) {
            ++i;
        }
        const size_t start = i;
        while (i < n && !m_is_delimiter[static_cast<unsigned char>(line[i])]) {
            ++i;
        }
        if (i > start) {
            tokens.push_back(line.substr(start, i - start));
        }
    }
}

namespace {

bool is_prime(uint64_t n)
{
    if (n < 2) {
        return false;
    }
    for (uint64_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

unsigned ktl_hash_50_percent_increase_size(unsigned wanted)
{
    // The largest prime that fits in 32 bits; no table can usefully grow past it.
    constexpr uint64_t LARGEST_PRIME = 4294967291u;
    uint64_t candidate = static_cast<uint64_t>(wanted) + wanted / 2;
    if (candidate >= LARGEST_PRIME) {
        return static_cast<unsigned>(LARGEST_PRIME);
    }
    while (!is_prime(candidate)) {
        ++candidate;
    }
    return static_cast<unsigned>(candidate);
}
