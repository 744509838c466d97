// Temporaries and the commit on Linux: private files beside the outputs,
// what a complete one takes over from the file it replaces, the exchange
// that puts it in place and back, and the folder locks around it all.
// Beyond POSIX: renameat2, sync_file_range and the attribute calls that copy
// ACL entries and extended attributes.
#include "seq_diagnostics.h"
#include "seq_file_target.h"
#include "seq_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// --- What a new file gets ---------------------------------------------------------------

constexpr int CREATE_ATTEMPTS = 100;

/// A path that reaches `name` in `folder` for the attribute calls, which take
/// no folder handle: through /proc/self/fd for a folder other than the
/// working one.
std::string path_in(SEQ_HANDLE folder, const std::string& name)
{
    return folder == AT_FDCWD ? name : "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

/// Linux keeps a POSIX ACL in an attribute: a version word, then entries of
/// a 16-bit tag, 16-bit permissions and a 32-bit id.
constexpr uint16_t ACL_USER_OBJ = 0x01;
constexpr uint16_t ACL_GROUP_OBJ = 0x04;
constexpr uint16_t ACL_MASK = 0x10;
constexpr uint16_t ACL_OTHER = 0x20;

/// The permissions a plain create asking for 0666 gives a new file in
/// `folder`: 0666 less the umask, or, where the folder has a default ACL,
/// what that ACL allows (the umask then does not apply).
mode_t created_permissions(SEQ_HANDLE folder)
{
    static const mode_t umask_now = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return mask;
    }();
    unsigned char acl[4 + 8 * 64];
    const ssize_t size = getxattr(path_in(folder, ".").c_str(), "system.posix_acl_default", acl, sizeof acl);
    if (size < 4) {
        return 0666 & ~umask_now;
    }
    mode_t owner = 0, group = 0, mask = 0, other = 0;
    bool has_mask = false;
    for (ssize_t at = 4; at + 8 <= size; at += 8) {
        const uint16_t tag = static_cast<uint16_t>(acl[at] | acl[at + 1] << 8);
        const mode_t allowed = static_cast<mode_t>(acl[at + 2] | acl[at + 3] << 8) & 07;
        if (tag == ACL_USER_OBJ) {
            owner = allowed;
        } else if (tag == ACL_GROUP_OBJ) {
            group = allowed;
        } else if (tag == ACL_MASK) {
            mask = allowed;
            has_mask = true;
        } else if (tag == ACL_OTHER) {
            other = allowed;
        }
    }
    return 0666 & (owner << 6 | (has_mask ? mask : group) << 3 | other);
}

/// Copies the extended attributes of `from` (ACL entries among them) onto
/// the file `to`, as far as this user may set them.
void copy_attributes(const std::string& from, int to)
{
    std::string names(1024, '\0');
    ssize_t size = llistxattr(from.c_str(), names.data(), names.size());
    if (size < 0 && errno == ERANGE) {
        size = llistxattr(from.c_str(), nullptr, 0);
        names.resize(size > 0 ? static_cast<size_t>(size) : 0);
        size = llistxattr(from.c_str(), names.data(), names.size());
    }
    std::string value;
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.c_str() + at)) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t length = lgetxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) {
            continue;
        }
        value.resize(static_cast<size_t>(length));
        const ssize_t got = lgetxattr(from.c_str(), name, value.data(), value.size());
        if (got >= 0 && fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0) {
            // Not this user's to set (a trusted or security attribute): skipped.
        }
    }
}

/// Gives the new file `fd`, beside `target`, what the file it replaces has,
/// as far as this user may: owner and group first (a change of owner clears
/// some permission bits), then the attributes, then the permissions.
void take_over(int fd, const SEQ_FILE_TARGET& target)
{
    const SEQ_FILE_STATUS& replaced = target.status();
    struct stat created;
    if (fstat(fd, &created) == 0 && (created.st_uid != replaced.m_owner || created.st_gid != replaced.m_group)) {
        if (fchown(fd, replaced.m_owner, replaced.m_group) != 0 && fchown(fd, static_cast<uid_t>(-1), replaced.m_group) != 0) {
            // Another owner or group needs privileges this run lacks.
        }
    }
    copy_attributes(path_in(target.folder(), target.base()), fd);
    if (fchmod(fd, replaced.m_permissions) != 0) {
        // Only a file system without permissions refuses; the new file's stand.
    }
}

std::string system_cause() { return std::strerror(errno); }

} // namespace

// --- SEQ_TEMPORARY -------------------------------------------------------------------------

bool SEQ_TEMPORARY::create(const SEQ_FILE_TARGET& target)
{
    RAVLIN_CHECK(m_state == NONE);
    const int folder = static_cast<int>(target.folder());
    if (target.folder() == SEQ_NO_HANDLE) {
        return false;
    }
    const SEQ_INTERRUPTIONS_HELD held;
    int fd = -1;
    for (int attempt = 0; attempt < CREATE_ATTEMPTS && fd < 0; ++attempt) {
        m_name = seq_temporary_name(target.base());
        // 0600: nobody else may open it before it is complete.
        fd = openat(folder, m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        m_name.clear();
        return false;
    }
    m_target = &target;
    m_handle = fd;
    m_state = WRITING;
    m_slot = list(this);
    return true;
}

bool SEQ_TEMPORARY::complete()
{
    if (m_handle == SEQ_NO_HANDLE) {
        return false;
    }
    const int fd = static_cast<int>(m_handle);
    if (m_target->kind() == SEQ_FILE_TARGET::EXISTING) {
        take_over(fd, *m_target);
        // ext4 starts writing a file's data when a rename replaces another
        // file with it, so that a crash soon after leaves the old content or
        // the new, not an empty file; an exchange does not, so the writing
        // is started here (Linux's sync_file_range; nothing waits for it).
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    } else if (fchmod(fd, created_permissions(m_target->folder())) != 0) {
        // As above: the file system has no permissions.
    }
    m_handle = SEQ_NO_HANDLE;
    return seq_close(fd);
}

bool SEQ_TEMPORARY::ready(std::string&) const
{
    // The system gives no way to ask whether a rename will succeed that is
    // cheaper than the rename itself; a failure is put back.
    return m_state == WRITING;
}

bool SEQ_TEMPORARY::replace(std::string& cause)
{
    RAVLIN_CHECK(m_state == WRITING && m_handle == SEQ_NO_HANDLE);
    const int folder = static_cast<int>(m_target->folder());
    const char* name = m_name.c_str();
    const char* base = m_target->base().c_str();
    const SEQ_INTERRUPTIONS_HELD held;
    if (m_target->kind() == SEQ_FILE_TARGET::MISSING) {
        if (renameat2(folder, name, folder, base, RENAME_NOREPLACE) == 0) {
            m_state = CREATED;
            return true;
        }
        if (errno == EINVAL && renameat(folder, name, folder, base) == 0) {
            m_state = CREATED;  // the file system has no RENAME_NOREPLACE
            return true;
        }
        if (errno != EEXIST) {
            cause = system_cause();
            return false;
        }
        // A file took the name since it was looked at: exchanged like any other.
    }
    if (renameat2(folder, name, folder, base, RENAME_EXCHANGE) == 0) {
        m_state = EXCHANGED;
        return true;
    }
    if (errno != EINVAL) {
        cause = system_cause();
        return false;
    }
    // The file system cannot exchange two names (NFS, for one): the replaced
    // file is kept under a second name, a hard link, instead.
    m_backup = seq_temporary_name(m_target->base());
    if (linkat(folder, base, folder, m_backup.c_str(), 0) == 0) {
        if (renameat(folder, name, folder, base) == 0) {
            m_state = BACKED_UP;
            return true;
        }
        cause = system_cause();
        unlinkat(folder, m_backup.c_str(), 0);
        return false;
    }
    // Nor that (no hard links): replaced with no way back.
    if (renameat(folder, name, folder, base) == 0) {
        m_state = OVERWRITTEN;
        return true;
    }
    cause = system_cause();
    return false;
}

void SEQ_TEMPORARY::put_back()
{
    const int folder = static_cast<int>(m_target != nullptr ? m_target->folder() : SEQ_NO_HANDLE);
    const SEQ_INTERRUPTIONS_HELD held;
    switch (m_state) {
    case EXCHANGED:
        if (renameat2(folder, m_name.c_str(), folder, m_target->base().c_str(), RENAME_EXCHANGE) == 0) {
            m_state = WRITING;
        }
        break;
    case BACKED_UP:
        if (renameat(folder, m_backup.c_str(), folder, m_target->base().c_str()) == 0) {
            m_state = NONE;  // the new file went with the rename
            unlist();
        }
        break;
    case CREATED:
        if (renameat(folder, m_target->base().c_str(), folder, m_name.c_str()) == 0) {
            m_state = WRITING;
        }
        break;
    default:
        break;
    }
}

void SEQ_TEMPORARY::settle()
{
    const SEQ_INTERRUPTIONS_HELD held;
    if (m_state == EXCHANGED) {
        unlinkat(static_cast<int>(m_target->folder()), m_name.c_str(), 0);
    } else if (m_state == BACKED_UP) {
        unlinkat(static_cast<int>(m_target->folder()), m_backup.c_str(), 0);
    }
    if (m_state != WRITING) {
        m_state = NONE;
        unlist();
    }
}

void SEQ_TEMPORARY::discard()
{
    if (m_state == NONE && m_handle == SEQ_NO_HANDLE) {
        return;
    }
    const SEQ_INTERRUPTIONS_HELD held;
    if (m_handle != SEQ_NO_HANDLE) {
        close(static_cast<int>(m_handle));
        m_handle = SEQ_NO_HANDLE;
    }
    clean_up_in_handler();
    m_state = NONE;
    unlist();
}

void SEQ_TEMPORARY::clean_up_in_handler() const
{
    if (m_state == NONE) {
        return;
    }
    const int folder = static_cast<int>(m_target->folder());
    const char* base = m_target->base().c_str();
    switch (m_state) {
    case EXCHANGED:
        renameat2(folder, m_name.c_str(), folder, base, RENAME_EXCHANGE);
        break;
    case BACKED_UP:
        renameat(folder, m_backup.c_str(), folder, base);
        return;  // the temporary went with the rename
    case CREATED:
        renameat(folder, base, folder, m_name.c_str());
        break;
    case OVERWRITTEN:
        return;  // nothing to put back, nothing left
    default:
        break;
    }
    unlinkat(folder, m_name.c_str(), 0);
}

// --- SEQ_FOLDER_LOCKS ----------------------------------------------------------------------

void SEQ_FOLDER_LOCKS::add(const SEQ_FILE_TARGET& target)
{
    RAVLIN_CHECK(!m_locked);
    if (target.folder() == SEQ_NO_HANDLE
        || std::find(m_added.begin(), m_added.end(), target.folder()) != m_added.end()) {
        return;  // most outputs share the working folder
    }
    m_added.push_back(target.folder());
    // Its own descriptor, opened for reading: a lock needs one, and the
    // target's may only find names.
    const int folder = openat(static_cast<int>(target.folder()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    SEQ_FILE_ID id;
    if (folder < 0 || !seq_folder_id(folder, id)) {
        if (folder >= 0) {
            close(folder);
        }
        return;  // a folder this user may not read is not locked
    }
    const auto before = [](const std::pair<SEQ_FILE_ID, SEQ_HANDLE>& entry, const SEQ_FILE_ID& key) {
        return entry.first.m_device != key.m_device ? entry.first.m_device < key.m_device : entry.first.m_file < key.m_file;
    };
    const auto at = std::lower_bound(m_folders.begin(), m_folders.end(), id, before);
    if (at != m_folders.end() && at->first == id) {
        close(folder);
        return;
    }
    m_folders.insert(at, {id, folder});
}

void SEQ_FOLDER_LOCKS::lock()
{
    // In the order of the folders' identities, the same for every run.
    for (const auto& folder : m_folders) {
        while (flock(static_cast<int>(folder.second), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    m_locked = true;
}

void SEQ_FOLDER_LOCKS::release()
{
    for (const auto& folder : m_folders) {
        close(static_cast<int>(folder.second));  // which also releases its lock
    }
    m_folders.clear();
    m_added.clear();
    m_locked = false;
}
