// The seeded hash and the random numbers, both from one secret drawn once.
#include "seq_hash.h"

#include "seq_diagnostics.h"
#include "seq_platform.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>

// XXH3 is used header-only (every function inline in this file), so the
// statically linked compiler needs no xxhash library to link against.
#define XXH_INLINE_ALL
#include <xxhash.h>

static_assert(SEQ_HASH_SECRET_SIZE == XXH3_SECRET_DEFAULT_SIZE, "the secret XXH3's authors size for it");
static_assert(SEQ_HASH_SECRET_MIN == XXH3_SECRET_SIZE_MIN, "the shortest secret XXH3 accepts");

namespace {

uint64_t splitmix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct SECRET {
    unsigned char m_bytes[SEQ_HASH_SECRET_SIZE];  ///< the hash's
    uint64_t m_random_seed;                       ///< the random numbers'
};

const SECRET& secret()
{
    static const SECRET the_secret = [] {
        SECRET drawn{};
        if (!seq_system_random(&drawn, sizeof drawn)) {
            // No entropy yet (early boot): the clocks and where the process
            // was loaded still make the secret one an attacker must guess.
            const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
            uint64_t state = static_cast<uint64_t>(time(nullptr)) ^ (static_cast<uint64_t>(ticks) << 32)
                             ^ reinterpret_cast<uintptr_t>(&drawn);
            for (size_t at = 0; at < sizeof drawn.m_bytes; at += sizeof(uint64_t)) {
                const uint64_t word = splitmix(state);
                std::memcpy(drawn.m_bytes + at, &word, sizeof word);
            }
            drawn.m_random_seed = splitmix(state);
        }
        return drawn;
    }();
    return the_secret;
}

std::atomic<uint64_t> g_random_state{0};

} // namespace

uint64_t seq_hash(std::string_view text)
{
    return XXH3_64bits_withSecret(text.data(), text.size(), secret().m_bytes, sizeof secret().m_bytes);
}

uint64_t seq_hash_with_secret(std::string_view text, std::string_view secret)
{
    RAVLIN_CHECK(secret.size() >= SEQ_HASH_SECRET_MIN);
    return XXH3_64bits_withSecret(text.data(), text.size(), secret.data(), secret.size());
}

uint64_t seq_random_number()
{
    uint64_t state = g_random_state.fetch_add(1) + secret().m_random_seed;
    return splitmix(state);
}
