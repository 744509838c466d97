// SEQ_OUTPUT_FILE: temporary files beside the outputs, line writes, the
// renames that put a finished run in place, and the clean-up of a failed one.
#include "seq_output_file.h"

#include "seq_diagnostics.h"
#include "seq_hash.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// --- Temporary files not yet committed ----------------------------------------
//
// The exit and signal handlers read this table, so it holds plain pointers to
// the paths (owned by their SEQ_OUTPUT_FILE) in lock-free atomic slots: a
// signal handler may only unlink and re-raise.

constexpr int MAX_PENDING = 32;
std::atomic<const char*> g_pending[MAX_PENDING];
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler reads the table");

const int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void remove_pending_files()
{
    for (std::atomic<const char*>& slot : g_pending) {
        if (const char* path = slot.exchange(nullptr)) {
            unlink(path);
        }
    }
}

extern "C" void remove_pending_files_at_exit() { remove_pending_files(); }

extern "C" void remove_pending_files_on_signal(int signal_number)
{
    remove_pending_files();
    // The handler was reset to the default on entry: end as the signal says.
    raise(signal_number);
}

/// Removal at exit and on the three signals, set up with the first temporary
/// file. A signal the caller chose to ignore (nohup, a background job) stays
/// ignored.
void install_cleanup()
{
    static const bool installed = [] {
        std::atexit(remove_pending_files_at_exit);
        struct sigaction action {};
        action.sa_handler = remove_pending_files_on_signal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int signal_number : CLEANUP_SIGNALS) {
            sigaddset(&action.sa_mask, signal_number);
        }
        for (int signal_number : CLEANUP_SIGNALS) {
            struct sigaction previous {};
            if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
                sigaction(signal_number, &action, nullptr);
            }
        }
        return true;
    }();
    (void)installed;
}

int add_pending(const char* path)
{
    install_cleanup();
    for (int slot = 0; slot < MAX_PENDING; ++slot) {
        const char* empty = nullptr;
        if (g_pending[slot].compare_exchange_strong(empty, path)) {
            return slot;
        }
    }
    RAVLIN_CHECK_TEXT(false, "a free slot for a temporary file");
    return -1;
}

void remove_pending(int& slot)
{
    if (slot >= 0) {
        g_pending[slot].store(nullptr);
        slot = -1;
    }
}

/// Holds SIGINT, SIGTERM and SIGHUP back for its lifetime.
class SIGNALS_HELD {
public:
    SIGNALS_HELD()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal_number : CLEANUP_SIGNALS) {
            sigaddset(&held, signal_number);
        }
        sigprocmask(SIG_BLOCK, &held, &m_previous);
    }
    ~SIGNALS_HELD() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    SIGNALS_HELD(const SIGNALS_HELD&) = delete;
    SIGNALS_HELD& operator=(const SIGNALS_HELD&) = delete;

private:
    sigset_t m_previous;
};

// --- Temporary names -----------------------------------------------------------

/// Six random letters and digits for a temporary name.
std::string random_suffix()
{
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint64_t bits = seq_random_number();
    std::string suffix;
    for (int i = 0; i < 6; ++i, bits /= sizeof LETTERS - 1) {
        suffix += LETTERS[bits % (sizeof LETTERS - 1)];
    }
    return suffix;
}

/// A file name may hold 255 bytes; the dot and ".ravlin-XXXXXX" take 15.
constexpr size_t MAX_BASE_IN_TEMP_NAME = 240;

constexpr int CREATE_ATTEMPTS = 100;

/// Gives the new file `fd` the owner, group and mode of the file it replaces,
/// as far as this user may. The new file's own are read back rather than
/// guessed (a set-group-ID folder or a default ACL changes them), and only
/// what differs is changed.
void keep_owner_and_mode(int fd, const struct stat& replaced)
{
    struct stat created;
    if (fstat(fd, &created) != 0) {
        created.st_uid = static_cast<uid_t>(-1);
        created.st_gid = static_cast<gid_t>(-1);
        created.st_mode = 0;
    }
    if (replaced.st_uid != created.st_uid || replaced.st_gid != created.st_gid) {
        if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0
            && fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
            // Another owner or group would need privileges this run lacks.
        }
    }
    if ((replaced.st_mode & 07777) != (created.st_mode & 07777)) {
        if (fchmod(fd, replaced.st_mode & 07777) != 0) {
            // Only a file system without modes refuses this; the new mode stands.
        }
    }
}

} // namespace

SEQ_OUTPUT_FILE::~SEQ_OUTPUT_FILE() { discard(); }

void SEQ_OUTPUT_FILE::resolve(const std::string& name) { m_target = SEQ_FILE_TARGET(name); }

bool SEQ_OUTPUT_FILE::open()
{
    RAVLIN_CHECK(!is_open() && m_temp_path.empty());
    m_failed = false;
    if (!m_target.is_replaceable()) {
        if (m_target.kind() == SEQ_FILE_TARGET::EXISTING && m_target.type() == S_IFDIR) {
            return false;
        }
        m_fd = ::open(name().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return m_fd >= 0;
    }
    const bool existing = m_target.kind() == SEQ_FILE_TARGET::EXISTING;
    // The rename would succeed where a plain open would not: ask as the open would.
    if (existing && faccessat(AT_FDCWD, m_target.path().c_str(), W_OK, AT_EACCESS) != 0) {
        return false;
    }
    const std::string prefix =
        folder_of(m_target.path()) + "/." + base_name_of(m_target.path()).substr(0, MAX_BASE_IN_TEMP_NAME) + ".ravlin-";
    for (int attempt = 0; attempt < CREATE_ATTEMPTS && m_fd < 0; ++attempt) {
        m_temp_path = prefix + random_suffix();
        // Mode 0666: the umask and the folder's default ACL apply, as to a plain create.
        m_fd = ::open(m_temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (m_fd < 0) {
        m_temp_path.clear();
        return false;
    }
    m_pending_slot = add_pending(m_temp_path.c_str());
    if (existing) {
        keep_owner_and_mode(m_fd, m_target.status());
    }
    return true;
}

void SEQ_OUTPUT_FILE::end_line()
{
    m_line.append('\n');
    write_buffer();
}

void SEQ_OUTPUT_FILE::write_line(std::string_view text)
{
    m_line.assign(text);
    m_line.append('\n');
    write_buffer();
}

void SEQ_OUTPUT_FILE::write_buffer()
{
    // After a failure the rest is dropped: the output will not be put in place.
    if (m_fd < 0 || m_failed) {
        return;
    }
    const char* data = m_line.view().data();
    size_t left = m_line.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_failed = true;
            return;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

bool SEQ_OUTPUT_FILE::close()
{
    if (m_fd >= 0) {
        // Linux closes the descriptor even when close() is interrupted.
        if (::close(m_fd) != 0 && errno != EINTR) {
            m_failed = true;
        }
        m_fd = -1;
    }
    return !m_failed;
}

bool SEQ_OUTPUT_FILE::commit()
{
    if (m_temp_path.empty()) {
        return true;
    }
    RAVLIN_CHECK(!is_open() && !m_failed);
    if (rename(m_temp_path.c_str(), m_target.path().c_str()) != 0) {
        return false;
    }
    remove_pending(m_pending_slot);
    m_temp_path.clear();
    return true;
}

void SEQ_OUTPUT_FILE::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp_path.empty()) {
        remove_pending(m_pending_slot);
        unlink(m_temp_path.c_str());
        m_temp_path.clear();
    }
}

SEQ_OUTPUT_FILE* commit_outputs(const std::vector<SEQ_OUTPUT_FILE*>& outputs)
{
    const SIGNALS_HELD held;
    for (SEQ_OUTPUT_FILE* output : outputs) {
        if (!output->commit()) {
            return output;
        }
    }
    return nullptr;
}
