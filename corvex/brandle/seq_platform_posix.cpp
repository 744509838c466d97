// The process on Linux: start-up, randomness, the program's own path, and the
// signals that end a run, with the table of temporaries they clean up.
//
// Every temporary not yet settled is listed in a process-wide table that the
// exit handler and the signal handler walk, newest first: each removes the
// temporary and puts back a file it had replaced
// (SEQ_TEMPORARY::clean_up_in_handler). The handlers may only make system
// calls, so the table holds plain pointers in lock-free slots, and every
// change of a temporary's state happens with the signals held, so a handler
// never sees one half made. Beyond POSIX: getrandom and /proc/self/exe.
#include "seq_diagnostics.h"
#include "seq_platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

// --- Signals -------------------------------------------------------------------------

/// The signals whose default is to end the process, and which a user or a
/// build tool sends to stop a run: each cleans up, then ends the process as
/// the signal says. SIGPIPE and SIGXFSZ are ignored instead (a failed write
/// reports them), SIGKILL cannot be caught, and crashes are not cleaned up.
const int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2};

const sigset_t& cleanup_signal_set()
{
    static const sigset_t set = [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (int signal_number : CLEANUP_SIGNALS) {
            sigaddset(&signals, signal_number);
        }
        return signals;
    }();
    return set;
}

int g_hold_depth = 0;
sigset_t g_mask_before_hold;

// --- The table of temporaries ----------------------------------------------------------

constexpr int MAX_LISTED = 64;
std::atomic<const SEQ_TEMPORARY*> g_listed[MAX_LISTED];
static_assert(std::atomic<const SEQ_TEMPORARY*>::is_always_lock_free, "the signal handler reads the table");

/// Last slot first: slots are taken lowest first, so when the two maps are one
/// file, the second map, which replaced it last, puts it back first.
void clean_up_listed()
{
    for (int slot = MAX_LISTED - 1; slot >= 0; --slot) {
        if (const SEQ_TEMPORARY* temporary = g_listed[slot].exchange(nullptr)) {
            temporary->clean_up_in_handler();
        }
    }
}

extern "C" void clean_up_at_exit() { clean_up_listed(); }

extern "C" void clean_up_on_signal(int signal_number)
{
    clean_up_listed();
    // The handler was reset to the default on entry: end as the signal says
    // once this handler returns and unblocks it.
    raise(signal_number);
}

/// The exit handler and the signal handlers, set up with the first
/// temporary (interruptions are held then). A signal the caller chose to
/// ignore (nohup, a background job) stays ignored.
void install_clean_up()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(clean_up_at_exit);
    struct sigaction action {};
    action.sa_handler = clean_up_on_signal;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = cleanup_signal_set();
    for (int signal_number : CLEANUP_SIGNALS) {
        struct sigaction previous {};
        // Held, so nothing arrives in between: a pending signal is dropped
        // when its ignoring is put back.
        if (sigaction(signal_number, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            sigaction(signal_number, &previous, nullptr);
        }
    }
}

} // namespace

// --- The process -------------------------------------------------------------------------

void seq_start_process()
{
    // A closed standard descriptor would be taken by the next file the run
    // opens, and messages would land in an output.
    for (int standard = 0; standard <= 2; ++standard) {
        if (fcntl(standard, F_GETFD) < 0 && errno == EBADF) {
            const int null_device = open("/dev/null", O_RDWR);
            if (null_device >= 0 && null_device != standard) {
                close(null_device);  // not the lowest free number: leave things be
            }
        }
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

bool seq_system_random(void* bytes, size_t size)
{
    return getrandom(bytes, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

std::string seq_program_path()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) == path.size()) {
        return std::string();
    }
    path.resize(static_cast<size_t>(length));
    return path;
}

void seq_hold_interruptions()
{
    if (g_hold_depth++ == 0) {
        sigprocmask(SIG_BLOCK, &cleanup_signal_set(), &g_mask_before_hold);
    }
}

void seq_release_interruptions()
{
    if (--g_hold_depth == 0) {
        sigprocmask(SIG_SETMASK, &g_mask_before_hold, nullptr);
    }
}

// --- The table of temporaries --------------------------------------------------------------

int SEQ_TEMPORARY::list(const SEQ_TEMPORARY* temporary)
{
    install_clean_up();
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
