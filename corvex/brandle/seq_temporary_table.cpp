// What both platforms' temporaries share: their names, and the table of
// temporaries not yet settled, which the exit handler and the interruption
// handlers of the platform files walk, newest first: each temporary is
// removed and a file it had replaced put back
// (SEQ_TEMPORARY::clean_up_in_handler).
//
// A handler may interrupt the program anywhere (a POSIX signal) or run
// beside it in a thread of its own (a Windows console event), so the table
// holds plain pointers in lock-free slots that a handler empties one by one
// as it cleans up; every change of a temporary's state happens with
// interruptions held, so a handler never sees one half made.
#include "seq_diagnostics.h"
#include "seq_hash.h"
#include "seq_platform.h"

#include <algorithm>

#include <atomic>

namespace {

constexpr int MAX_LISTED = 64;
std::atomic<const SEQ_TEMPORARY*> g_listed[MAX_LISTED];
static_assert(std::atomic<const SEQ_TEMPORARY*>::is_always_lock_free, "the handlers read the table");

} // namespace

/// Last slot first: slots are taken lowest first, so when the two maps are one
/// file, the second map, which replaced it last, puts it back first.
void seq_clean_up_temporaries()
{
    for (int slot = MAX_LISTED - 1; slot >= 0; --slot) {
        if (const SEQ_TEMPORARY* temporary = g_listed[slot].exchange(nullptr)) {
            temporary->clean_up_in_handler();
        }
    }
}

int SEQ_TEMPORARY::list(const SEQ_TEMPORARY* temporary)
{
    seq_install_clean_up();
    for (int slot = 0; slot < MAX_LISTED; ++slot) {
        const SEQ_TEMPORARY* empty = nullptr;
        if (g_listed[slot].compare_exchange_strong(empty, temporary)) {
            return slot;
        }
    }
    RAVLIN_CHECK_TEXT(false, "a free slot for a temporary file");
    return -1;
}

void SEQ_TEMPORARY::unlist(int slot)
{
    if (slot >= 0) {
        g_listed[slot].store(nullptr);
    }
}

void SEQ_TEMPORARY::unlist()
{
    unlist(m_slot);
    m_slot = -1;
}

/// A name holds 255 bytes on Linux and 255 UTF-16 units on Windows; the dot
/// and ".ravlin-XXXXXX" take 15. A name cut short is cut between UTF-8
/// characters, so that it stays readable (and on Windows, convertible).
std::string seq_temporary_name(const std::string& base)
{
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t MAX_BASE_IN_NAME = 240;
    size_t kept = std::min(base.size(), MAX_BASE_IN_NAME);
    while (kept < base.size() && kept > 0 && (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    std::string name = "." + base.substr(0, kept) + ".ravlin-";
    uint64_t bits = seq_random_number();
    for (int i = 0; i < 6; ++i, bits /= sizeof LETTERS - 1) {
        name += LETTERS[bits % (sizeof LETTERS - 1)];
    }
    return name;
}
