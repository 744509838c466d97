// The seeded string hash of the tables whose order nobody sees, and the
// process's random numbers.
//
// The hash is XXH3 (64 bits) keyed with a secret of random bytes drawn from
// the kernel once per process, which its authors offer to keep an outsider
// from preparing collisions: nobody can prepare names that all land in one
// slot of a table (hash flooding), so the compiler stays linear on hostile
// sources.
#ifndef SEQ_HASH_H
#define SEQ_HASH_H

#include <cstddef>
#include <cstdint>
#include <string_view>

/// Bytes of the secret a process draws; a secret given to
/// seq_hash_with_secret must have at least SEQ_HASH_SECRET_MIN.
constexpr size_t SEQ_HASH_SECRET_SIZE = 192;
constexpr size_t SEQ_HASH_SECRET_MIN = 136;

/// The hash of `text` under this process's secret.
uint64_t seq_hash(std::string_view text);

/// XXH3's 64-bit hash of `text` under `secret` (at least SEQ_HASH_SECRET_MIN
/// bytes): what seq_hash computes with the process's secret.
uint64_t seq_hash_with_secret(std::string_view text, std::string_view secret);

/// A fresh 64-bit number from the process's random generator (not for
/// cryptography; enough for names of temporary files).
uint64_t seq_random_number();

#endif
