// Everything the compiler asks of the operating system, in one header. The
// rest of the compiler includes no system header of its own. For Linux,
// seq_platform_posix.cpp (the process and its signals),
// seq_platform_posix_names.cpp (where names lead, plain handles) and
// seq_platform_posix_commit.cpp (temporaries, the commit, folder locks)
// implement it, each naming the calls POSIX lacks that it uses; for Windows,
// seq_platform_win32.cpp, seq_platform_win32_names.cpp and
// seq_platform_win32_commit.cpp do, with the helpers they share in
// seq_platform_win32.h. seq_temporary_table.cpp, the temporaries' names and
// the table of them that every way out of the process cleans up, serves both.
//
// What every implementation promises:
//
// - A name is followed as the system itself would follow it for the user
//   running the compiler: a link the system would refuse to follow is
//   refused, and a name that leads to one of the process's own descriptors
//   (/dev/stdout, /dev/fd/N) is that descriptor, never the file behind it.
// - An output is never changed before the commit. It is written into a
//   private temporary (on POSIX only this user may open it; on Windows no
//   other process can while it is written) that gets its final owner, group,
//   permissions and attributes only once complete (on Windows: as it
//   replaces the old file).
// - The commit is all or nothing: ready() is asked of every temporary before
//   the first replace(); replace() keeps the replaced file aside until
//   settle(), so that put_back() can undo it; and however the process ends
//   before settle() (an error, an exit, an interruption), every temporary is
//   removed and every replaced file put back. Only a kill that cannot be
//   caught, or a crash, can leave a temporary.
// - Runs that commit into the same folders commit one after the other.
#ifndef SEQ_PLATFORM_H
#define SEQ_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SEQ_FILE_TARGET;

#ifdef _WIN32
/// How text outputs end their lines: as the platform's text files do.
inline constexpr std::string_view SEQ_LINE_END = "\r\n";
/// What ends a folder in a file name; the first is the one the system writes.
inline constexpr std::string_view SEQ_FOLDER_SEPARATORS = "\\/";
#else
inline constexpr std::string_view SEQ_LINE_END = "\n";
inline constexpr std::string_view SEQ_FOLDER_SEPARATORS = "/";
#endif

/// An open file: a descriptor on POSIX, a HANDLE on Windows.
using SEQ_HANDLE = intptr_t;
constexpr SEQ_HANDLE SEQ_NO_HANDLE = -1;

/// What a name or handle leads to.
enum class SEQ_FILE_TYPE : uint8_t { NONE, REGULAR, FOLDER, FIFO, DEVICE, OTHER };

/// Two names lead to one file when their identities agree: device and inode
/// on POSIX, volume serial number and file index on Windows.
struct SEQ_FILE_ID {
    uint64_t m_device = 0;
    uint64_t m_file = 0;
};
inline bool operator==(const SEQ_FILE_ID& left, const SEQ_FILE_ID& right)
{
    return left.m_device == right.m_device && left.m_file == right.m_file;
}

/// What the system says of an existing file.
struct SEQ_FILE_STATUS {
    SEQ_FILE_TYPE m_type = SEQ_FILE_TYPE::NONE;
    SEQ_FILE_ID m_id;
    uint64_t m_size = 0;
    uint32_t m_owner = 0;        ///< user and group (POSIX)
    uint32_t m_group = 0;
    uint32_t m_permissions = 0;  ///< the mode's permission bits, 07777 (POSIX)
};

/// How an output is written where its name leads.
enum class SEQ_WRITE_MODE : uint8_t {
    REPLACE,     ///< into a temporary beside it, put in its place at the commit
    IN_PLACE,    ///< an existing file that cannot be replaced but can be written (a mount point,
                 ///< another user's file in a sticky folder, a folder that takes no new file):
                 ///< written over at the commit, after every replace; not atomic
    DIRECT,      ///< a device or FIFO: opened by name, written as the run goes
    DESCRIPTOR,  ///< one of the process's own descriptors: written through it as the run goes
    REFUSED,     ///< cannot be written at all
};

// --- The process -------------------------------------------------------------------

/// The program's arguments in UTF-8, the program's name first. POSIX: argv
/// as it is. Windows: the wide command line (the C runtime's argv holds only
/// what the ANSI code page can spell), and for the program's name its base
/// name without ".exe", as the usage line shows it.
std::vector<std::string> seq_arguments(int argc, char** argv);

/// First thing a run does (more calls change nothing): a standard descriptor
/// that is closed is opened on the null device, so that no file the run opens
/// takes its number (on Windows: so that messages have somewhere to go); a
/// reader that went away and a file-size limit become write errors instead of
/// ending the process. On Windows, Ctrl-C, Ctrl-Break and closing the
/// console end the run from here on with status 1, after the clean-up.
void seq_start_process();

/// Fills `bytes` from the system's source of randomness; false if it cannot.
bool seq_system_random(void* bytes, size_t size);

/// The running program's own file, or "" when the system does not say.
std::string seq_program_path();

/// Whether `path` names a folder.
bool seq_is_folder(const std::string& path);

/// Whether two names of files in one folder name the same file: byte for
/// byte on POSIX; on Windows, whose file systems ignore case, as the system
/// compares names.
bool seq_same_name(const std::string& left, const std::string& right);

// --- Interruptions -----------------------------------------------------------------

/// Signals (POSIX) or console events (Windows) that end a run wait while held;
/// holds nest. Whatever ends the run once they are released cleans up as
/// described at the top.
void seq_hold_interruptions();
void seq_release_interruptions();

class SEQ_INTERRUPTIONS_HELD {
public:
    SEQ_INTERRUPTIONS_HELD() { seq_hold_interruptions(); }
    ~SEQ_INTERRUPTIONS_HELD() { seq_release_interruptions(); }
    SEQ_INTERRUPTIONS_HELD(const SEQ_INTERRUPTIONS_HELD&) = delete;
    SEQ_INTERRUPTIONS_HELD& operator=(const SEQ_INTERRUPTIONS_HELD&) = delete;
};

// --- Where names lead --------------------------------------------------------------

/// Fills `target` (see seq_file_target.h) with where its name leads. For an
/// output, also how it is written (and why not, when it cannot be).
void seq_follow_name(SEQ_FILE_TARGET& target, bool for_output);

/// The identity of a folder a target holds open.
bool seq_folder_id(SEQ_HANDLE folder, SEQ_FILE_ID& id);
void seq_close_folder(SEQ_HANDLE folder);

// --- Reading and writing -----------------------------------------------------------

/// Opens a source for reading; SEQ_NO_HANDLE when it cannot be read at all
/// (missing, unreadable, a folder).
SEQ_HANDLE seq_open_source(const std::string& name, SEQ_FILE_STATUS& status);
/// Up to `size` bytes; 0 at the end, -1 on an error.
int64_t seq_read(SEQ_HANDLE handle, char* buffer, size_t size);

/// Opens a DIRECT output as the shell's ">" would, but never truncating.
SEQ_HANDLE seq_open_direct(const SEQ_FILE_TARGET& target);
/// Opens an IN_PLACE output for the commit to write; nothing changes yet.
SEQ_HANDLE seq_open_in_place(const SEQ_FILE_TARGET& target);

/// Writes all of `data`; false when the system took less.
bool seq_write(SEQ_HANDLE handle, const char* data, size_t size);
/// Makes `data` the whole content of an IN_PLACE output. The room is taken
/// first, so a full disk is found before the first byte changes, where the
/// file system can say so.
bool seq_write_in_place(SEQ_HANDLE handle, const char* data, size_t size, std::string& cause);
/// False when the system reports that written data was lost.
bool seq_close(SEQ_HANDLE handle);

// --- Temporaries and the commit ----------------------------------------------------

/// The new content of a REPLACE output, in a file beside it until the commit.
class SEQ_TEMPORARY {
public:
    SEQ_TEMPORARY() = default;
    ~SEQ_TEMPORARY() { discard(); }
    SEQ_TEMPORARY(const SEQ_TEMPORARY&) = delete;
    SEQ_TEMPORARY& operator=(const SEQ_TEMPORARY&) = delete;

    /// Creates a new file beside `target` that only this user may open,
    /// listed for clean-up before anything can interrupt. False when the
    /// folder takes no new file. `target` must outlive the temporary.
    bool create(const SEQ_FILE_TARGET& target);
    bool is_open() const { return m_handle != SEQ_NO_HANDLE; }
    /// Whether there is anything on disk to commit or clean up.
    bool exists() const { return m_state != NONE; }
    bool write(const char* data, size_t size) { return seq_write(m_handle, data, size); }
    /// Gives the complete file the owner, group, permissions, ACL entries and
    /// extended attributes of the file it replaces (those this user may set),
    /// or what a plain create would give a new file; then closes it. False
    /// when its content did not all reach the disk.
    bool complete();

    /// Asked of every temporary before the first replace: false, with the
    /// cause, when replace() is bound to fail.
    bool ready(std::string& cause) const;
    /// Puts the file in place of its target. The replaced file is kept aside
    /// until settle(); false, with the cause, when nothing changed.
    bool replace(std::string& cause);
    /// Undoes replace().
    void put_back();
    /// Makes replace() final: the replaced file goes.
    void settle();
    /// Removes the temporary, putting a replaced file back first.
    void discard();

    /// The clean-up at an exit or interruption: as discard(), but only with
    /// calls a signal handler may make. For seq_clean_up_temporaries() only.
    void clean_up_in_handler() const;

private:
    enum STATE : uint8_t {
        NONE,        ///< nothing on disk
        WRITING,     ///< the temporary exists
        EXCHANGED,   ///< in place; the replaced file is under the temporary's name
        BACKED_UP,   ///< in place; the replaced file is under m_backup's name
        CREATED,     ///< in place of nothing: the target did not exist
        OVERWRITTEN, ///< in place, with no way back (the file system keeps no old file)
    };

    void unlist();
    /// The process-wide table of temporaries to clean up: a slot, or -1.
    /// The first temporary listed sets up the clean-up (seq_install_clean_up).
    static int list(const SEQ_TEMPORARY* temporary);
    static void unlist(int slot);

    const SEQ_FILE_TARGET* m_target = nullptr;
    std::string m_name;    ///< its name in the target's folder
    std::string m_backup;  ///< where the replaced file is kept, if not under m_name
    SEQ_HANDLE m_handle = SEQ_NO_HANDLE;
    int m_slot = -1;       ///< in the table of temporaries to clean up
    STATE m_state = NONE;
};

// --- Between the platform files ------------------------------------------------------

/// Cleans up every temporary not yet settled, newest first (the table is in
/// seq_temporary_table.cpp). Only for the exit and interruption handlers.
void seq_clean_up_temporaries();
/// Sets up those handlers, once (each platform file): called as the first
/// temporary is listed, with interruptions held.
void seq_install_clean_up();
/// A new temporary's name beside the output `base`: ".<base>.ravlin-XXXXXX",
/// which a user recognises when a killed run leaves one.
std::string seq_temporary_name(const std::string& base);

/// Exclusive locks on the folders a run commits into, held from before its
/// first replace until it settles, so that concurrent runs' sets do not mix.
/// Folders are locked in one fixed order, so two runs never wait on each
/// other.
class SEQ_FOLDER_LOCKS {
public:
    SEQ_FOLDER_LOCKS() = default;
    ~SEQ_FOLDER_LOCKS() { release(); }
    SEQ_FOLDER_LOCKS(const SEQ_FOLDER_LOCKS&) = delete;
    SEQ_FOLDER_LOCKS& operator=(const SEQ_FOLDER_LOCKS&) = delete;

    /// Adds the folder of `target` (once, whatever the number of outputs in it).
    void add(const SEQ_FILE_TARGET& target);
    /// Waits for every lock. A folder that cannot be locked is not.
    void lock();
    void release();

private:
    std::vector<SEQ_HANDLE> m_added;                             ///< the targets' folder handles seen
    std::vector<std::pair<SEQ_FILE_ID, SEQ_HANDLE>> m_folders;  ///< opened for locking, by identity
    bool m_locked = false;
};

#endif
