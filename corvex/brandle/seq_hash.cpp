// The seeded hash and the random numbers, both from one secret drawn once.
#include "seq_hash.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

namespace {

struct SECRET {
    uint64_t m_words[4];
};

uint64_t splitmix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

const SECRET& secret()
{
    static const SECRET the_secret = [] {
        SECRET drawn{};
        if (getrandom(drawn.m_words, sizeof drawn.m_words, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof drawn.m_words)) {
            // No entropy yet (early boot): the clock and the process still make
            // the seed one an attacker must guess.
            uint64_t state = static_cast<uint64_t>(time(nullptr)) ^ (static_cast<uint64_t>(getpid()) << 32)
                             ^ reinterpret_cast<uintptr_t>(&drawn);
            for (uint64_t& word : drawn.m_words) {
                word = splitmix(state);
            }
        }
        return drawn;
    }();
    return the_secret;
}

/// The folded 128-bit product: every bit of either factor reaches the result.
inline uint64_t fold(uint64_t left, uint64_t right)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(left) * right;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t read64(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline uint64_t read32(const char* bytes)
{
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::atomic<uint64_t> g_random_state{0};

} // namespace

uint64_t seq_hash(std::string_view text)
{
    const uint64_t* const key = secret().m_words;
    const char* bytes = text.data();
    size_t left = text.size();
    uint64_t state = key[0] ^ (static_cast<uint64_t>(left) * 0x9E3779B97F4A7C15ull);
    // Both factors of every product are blinded with secret words, so no
    // chosen text can make one of them zero.
    while (left > 16) {
        state = fold(read64(bytes) ^ key[1], read64(bytes + 8) ^ key[2] ^ state);
        bytes += 16;
        left -= 16;
    }
    uint64_t first = 0;
    uint64_t last = 0;
    if (left >= 8) {
        first = read64(bytes);
        last = read64(bytes + left - 8);
    } else if (left >= 4) {
        first = read32(bytes);
        last = read32(bytes + left - 4);
    } else if (left > 0) {
        first = (static_cast<uint64_t>(static_cast<unsigned char>(bytes[0])) << 16)
                | (static_cast<uint64_t>(static_cast<unsigned char>(bytes[left / 2])) << 8)
                | static_cast<unsigned char>(bytes[left - 1]);
    }
    state = fold(first ^ key[1], last ^ key[2] ^ state);
    return fold(state ^ key[3], static_cast<uint64_t>(text.size()) ^ key[0]);
}

uint64_t seq_random_number()
{
    uint64_t state = g_random_state.fetch_add(1) + secret().m_words[3];
    return splitmix(state);
}
