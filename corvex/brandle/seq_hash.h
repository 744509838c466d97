// A seeded string hash for the tables whose order nobody sees, and the
// process's random numbers.
//
// The seed is drawn from the kernel once per process, so nobody can prepare
// names that all land in one slot of a table (hash flooding): the compiler
// stays linear on hostile sources. The hash multiplies 64-bit words of the
// text, each blinded with a secret, into 128-bit products and folds them, so
// a short name costs a few multiplications.
#ifndef SEQ_HASH_H
#define SEQ_HASH_H

#include <cstdint>
#include <string_view>

/// The hash of `text` under this process's secret seed.
uint64_t seq_hash(std::string_view text);

/// A fresh 64-bit number from the process's random generator (not for
/// cryptography; enough for names of temporary files).
uint64_t seq_random_number();

#endif
