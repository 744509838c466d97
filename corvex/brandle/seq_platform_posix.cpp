// The process on Linux: start-up, randomness, the program's own path, and the
// signals that end a run, whose handler cleans up every temporary not yet
// settled (seq_temporary_table.cpp). The handlers may only make system
// calls; every change of a temporary's state happens with the signals held,
// so a handler never sees one half made. Beyond POSIX: getrandom and
// /proc/self/exe.
#include "seq_platform.h"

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

extern "C" void clean_up_at_exit() { seq_clean_up_temporaries(); }

extern "C" void clean_up_on_signal(int signal_number)
{
    seq_clean_up_temporaries();
    // The handler was reset to the default on entry: end as the signal says
    // once this handler returns and unblocks it.
    raise(signal_number);
}

} // namespace

/// The exit handler and the signal handlers, set up with the first
/// temporary (interruptions are held then). A signal the caller chose to
/// ignore (nohup, a background job) stays ignored.
void seq_install_clean_up()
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

// --- The process -------------------------------------------------------------------------

std::vector<std::string> seq_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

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
