// The table of temporaries not yet settled, which the exit handler and the
// interruption handlers of the platform files walk, newest first: each
// temporary is removed and a file it had replaced put back
// (SEQ_TEMPORARY::clean_up_in_handler).
//
// A handler may interrupt the program anywhere (a POSIX signal) or run
// beside it in a thread of its own (a Windows console event), so the table
// holds plain pointers in lock-free slots that a handler empties one by one
// as it cleans up; every change of a temporary's state happens with
// interruptions held, so a handler never sees one half made.
#include "seq_diagnostics.h"
#include "seq_platform.h"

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
