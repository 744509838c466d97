// Where names lead on Linux, how an output can be written there, and plain
// file handles: opening, reading, writing.
//
// A name is followed one link at a time, each step relative to the folder
// reached so far (held open), so that a chain of relative links never
// becomes a path too long to use, and the rules the kernel applies when it
// follows a link are applied here too. Beyond POSIX: statx (file attributes
// and mount points), /proc (the process's own descriptors), fallocate.
#include "seq_file_target.h"
#include "seq_platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

/// As many links as the kernel itself follows before it calls it a loop.
constexpr int MAX_LINK_HOPS = 40;

SEQ_FILE_TYPE type_of(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return SEQ_FILE_TYPE::REGULAR;
    case S_IFDIR:
        return SEQ_FILE_TYPE::FOLDER;
    case S_IFIFO:
        return SEQ_FILE_TYPE::FIFO;
    case S_IFCHR:
    case S_IFBLK:
        return SEQ_FILE_TYPE::DEVICE;
    default:
        return SEQ_FILE_TYPE::OTHER;
    }
}

SEQ_FILE_STATUS status_of(const struct stat& status)
{
    SEQ_FILE_STATUS result;
    result.m_type = type_of(status.st_mode);
    result.m_id = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    result.m_size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    result.m_owner = status.st_uid;
    result.m_group = status.st_gid;
    result.m_permissions = status.st_mode & 07777;
    return result;
}

SEQ_FILE_STATUS status_of(const struct statx& status)
{
    SEQ_FILE_STATUS result;
    result.m_type = type_of(status.stx_mode);
    result.m_id = {makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino};
    result.m_size = status.stx_size;
    result.m_owner = status.stx_uid;
    result.m_group = status.stx_gid;
    result.m_permissions = status.stx_mode & 07777;
    return result;
}

bool has_attribute(const struct statx& status, uint64_t attribute)
{
    return (status.stx_attributes & status.stx_attributes_mask & attribute) != 0;
}

/// A name or link that ends in a slash ("sub/") names a folder: the name
/// without the slashes, and whether there were any. The root stays "/".
std::string without_trailing_slashes(std::string name, bool& names_folder)
{
    names_folder = name.size() > 1 && name.back() == '/';
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    return name;
}

/// Opens the folder `path` (relative to the folder `at`) to work in: for
/// reading where this user may, so that it can be locked and its attributes
/// read, else only to find names in it. "." is `at` itself.
int open_folder(int at, const std::string& path)
{
    if (path == ".") {
        return at;
    }
    int folder = openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES) {
        folder = openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return folder;
}

void close_folder(int folder)
{
    if (folder >= 0) {
        close(folder);
    }
}

/// A setting of the kernel's link rules (fs.protected_symlinks, ...); 0 when
/// it cannot be read. Read only where a rule could apply, which is rare.
int protected_setting(const char* which)
{
    const std::string path = std::string("/proc/sys/fs/protected_") + which;
    int value = 0;
    if (FILE* file = std::fopen(path.c_str(), "re")) {
        if (std::fscanf(file, "%d", &value) != 1) {
            value = 0;
        }
        std::fclose(file);
    }
    return value;
}

bool folder_status(int folder, struct statx& status)
{
    return statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &status) == 0;
}

uid_t effective_user()
{
    static const uid_t user = geteuid();
    return user;
}

/// Whether this user may write `name` in `folder` (and, for a folder, search
/// it), as the shell's ">" would find. A file's owner may where its
/// permission bits say so (an ACL never narrows the owner's), which spares
/// asking the kernel for the usual case; otherwise the kernel is asked.
bool may_write(int folder, const char* name, const struct statx& status)
{
    const mode_t needed = S_ISDIR(status.stx_mode) ? S_IWUSR | S_IXUSR : S_IWUSR;
    if (status.stx_uid == effective_user() && (status.stx_mode & needed) == needed) {
        return true;
    }
    return faccessat(folder, name, S_ISDIR(status.stx_mode) ? W_OK | X_OK : W_OK, AT_EACCESS) == 0;
}

/// Whether the kernel would follow the link `link` in `folder` for this
/// user: with fs.protected_symlinks set, a link in a sticky folder that
/// everybody may write is followed only for its owner, or when the folder's
/// owner owns it too. Root is no exception.
bool kernel_follows(int folder, const struct statx& link)
{
    if (link.stx_uid == effective_user()) {
        return true;
    }
    struct statx holder;
    if (!folder_status(folder, holder)) {
        return false;
    }
    const bool shared_sticky = (holder.stx_mode & S_ISVTX) != 0 && (holder.stx_mode & S_IWOTH) != 0;
    return !shared_sticky || holder.stx_uid == link.stx_uid || protected_setting("symlinks") == 0;
}

/// Whether `folder` is this process's own folder of descriptors: a link in it
/// named by a number leads to one of the process's descriptors, not to the
/// file that descriptor has open.
bool is_own_descriptor_folder(int folder)
{
    struct stat folder_identity;
    if (fstatat(folder, "", &folder_identity, AT_EMPTY_PATH) != 0) {
        return false;
    }
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat identity;
        if (stat(own, &identity) == 0 && identity.st_dev == folder_identity.st_dev
            && identity.st_ino == folder_identity.st_ino) {
            return true;
        }
    }
    return false;
}

/// The descriptor a name in the descriptor folder stands for, or -1.
int descriptor_number(const std::string& base)
{
    if (base.empty() || base.size() > 9 || base.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(base);
}

bool read_link(int folder, const std::string& base, std::string& link)
{
    link.assign(PATH_MAX, '\0');
    const ssize_t length = readlinkat(folder, base.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) == link.size()) {
        return false;
    }
    link.resize(static_cast<size_t>(length));
    return true;
}

/// How an existing regular file is written: replaced, in place, or not at all.
SEQ_WRITE_MODE plan_regular(int folder, const std::string& base, const struct statx& file, std::string& refusal)
{
    // Neither a rename nor a write may change these.
    if (has_attribute(file, STATX_ATTR_IMMUTABLE)) {
        refusal = "it is immutable";
        return SEQ_WRITE_MODE::REFUSED;
    }
    if (has_attribute(file, STATX_ATTR_APPEND)) {
        refusal = "it is append-only";
        return SEQ_WRITE_MODE::REFUSED;
    }
    // A rename would succeed where the shell's ">" would not: ask as ">" would.
    if (!may_write(folder, base.c_str(), file)) {
        return SEQ_WRITE_MODE::REFUSED;
    }
    struct statx holder;
    if (!folder_status(folder, holder)) {
        return SEQ_WRITE_MODE::REFUSED;
    }
    const uid_t user = effective_user();
    const bool mount_point = (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
                                 ? has_attribute(file, STATX_ATTR_MOUNT_ROOT)
                                 : file.stx_dev_major != holder.stx_dev_major || file.stx_dev_minor != holder.stx_dev_minor;
    // In a sticky folder only the file's owner, the folder's owner and root may
    // rename over a file.
    const bool sticky_allows = (holder.stx_mode & S_ISVTX) == 0 || user == 0 || file.stx_uid == user
                               || holder.stx_uid == user;
    const bool folder_takes_files = may_write(folder, ".", holder)
                                    && !has_attribute(holder, STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
    if (!mount_point && sticky_allows && folder_takes_files) {
        return SEQ_WRITE_MODE::REPLACE;
    }
    // Written in place: fs.protected_regular keeps the shell's ">" out of
    // another user's file in a sticky folder that everybody (or, at 2, the
    // group) may write, unless the folder's owner owns the file.
    if ((holder.stx_mode & S_ISVTX) != 0 && file.stx_uid != user && file.stx_uid != holder.stx_uid) {
        const int level = protected_setting("regular");
        if ((level >= 1 && (holder.stx_mode & S_IWOTH) != 0) || (level >= 2 && (holder.stx_mode & S_IWGRP) != 0)) {
            return SEQ_WRITE_MODE::REFUSED;
        }
    }
    return SEQ_WRITE_MODE::IN_PLACE;
}

SEQ_WRITE_MODE plan_output(const SEQ_FILE_TARGET& target, const struct statx& file, std::string& refusal)
{
    switch (target.kind()) {
    case SEQ_FILE_TARGET::DESCRIPTOR: {
        const int flags = fcntl(static_cast<int>(target.descriptor()), F_GETFL);
        return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY ? SEQ_WRITE_MODE::DESCRIPTOR : SEQ_WRITE_MODE::REFUSED;
    }
    case SEQ_FILE_TARGET::UNRESOLVED:
        // Only what cannot be cut short may be reached by a name the
        // compiler cannot follow itself: a device or a FIFO.
        return target.type() == SEQ_FILE_TYPE::FIFO || target.type() == SEQ_FILE_TYPE::DEVICE
                   ? SEQ_WRITE_MODE::DIRECT
                   : SEQ_WRITE_MODE::REFUSED;
    case SEQ_FILE_TARGET::MISSING: {
        // A temporary could not be removed again from an append-only folder.
        struct statx holder;
        if (target.folder() != SEQ_NO_HANDLE && folder_status(static_cast<int>(target.folder()), holder)
            && has_attribute(holder, STATX_ATTR_APPEND)) {
            refusal = "its folder is append-only";
            return SEQ_WRITE_MODE::REFUSED;
        }
        return SEQ_WRITE_MODE::REPLACE;
    }
    case SEQ_FILE_TARGET::EXISTING:
        break;
    }
    switch (target.type()) {
    case SEQ_FILE_TYPE::REGULAR:
        return plan_regular(static_cast<int>(target.folder()), target.base(), file, refusal);
    case SEQ_FILE_TYPE::FOLDER:
        return SEQ_WRITE_MODE::REFUSED;
    default:
        return SEQ_WRITE_MODE::DIRECT;  // a device, a FIFO, a socket: nothing to replace
    }
}

} // namespace

void seq_follow_name(SEQ_FILE_TARGET& target, bool for_output)
{
    bool names_folder = false;
    const std::string name = without_trailing_slashes(target.m_name, names_folder);
    int folder = open_folder(AT_FDCWD, folder_of(name));
    std::string base = name == "/" ? "." : base_name_of(name);
    struct statx file {};
    target.m_kind = SEQ_FILE_TARGET::UNRESOLVED;
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        if (folder == -1) {
            target.m_kind = errno == ENOENT || errno == ENOTDIR ? SEQ_FILE_TARGET::MISSING : SEQ_FILE_TARGET::UNRESOLVED;
            break;
        }
        if (statx(folder, base.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &file) != 0) {
            target.m_kind = errno == ENOENT ? SEQ_FILE_TARGET::MISSING : SEQ_FILE_TARGET::UNRESOLVED;
            break;
        }
        if (!S_ISLNK(file.stx_mode)) {
            target.m_kind = SEQ_FILE_TARGET::EXISTING;
            target.m_status = status_of(file);
            break;
        }
        const int descriptor = descriptor_number(base);
        if (descriptor >= 0 && is_own_descriptor_folder(folder)) {
            struct stat status;
            if (fstat(descriptor, &status) == 0) {
                target.m_kind = SEQ_FILE_TARGET::DESCRIPTOR;
                target.m_descriptor = descriptor;
                target.m_status = status_of(status);
            }
            break;
        }
        std::string link;
        if (!kernel_follows(folder, file) || !read_link(folder, base, link)) {
            break;
        }
        bool link_names_folder = false;
        link = without_trailing_slashes(link, link_names_folder);
        names_folder = names_folder || link_names_folder;
        const int next = open_folder(link[0] == '/' ? AT_FDCWD : folder, folder_of(link));
        const int error = errno;
        if (next != folder) {
            close_folder(folder);
        }
        folder = next;
        errno = error;
        base = link == "/" ? "." : base_name_of(link);
        target.m_path = link[0] == '/' ? link : folder_of(target.m_path) + "/" + link;
    }
    target.m_folder = folder;
    target.m_base = base;
    if (names_folder && !(target.m_kind == SEQ_FILE_TARGET::EXISTING && target.type() == SEQ_FILE_TYPE::FOLDER)) {
        // "out/" is no file, existing or new: the system would refuse it too.
        target.m_kind = SEQ_FILE_TARGET::UNRESOLVED;
        target.m_status = SEQ_FILE_STATUS();
    }
    if (target.m_kind == SEQ_FILE_TARGET::UNRESOLVED) {
        // What the system reaches by the name, if it reaches anything.
        struct stat status;
        if (stat(target.m_name.c_str(), &status) == 0) {
            target.m_status = status_of(status);
        }
    }
    if (for_output) {
        target.m_write_mode = plan_output(target, file, target.m_refusal);
    }
}

bool seq_folder_id(SEQ_HANDLE folder, SEQ_FILE_ID& id)
{
    struct stat status;
    if (folder == SEQ_NO_HANDLE || fstatat(static_cast<int>(folder), "", &status, AT_EMPTY_PATH) != 0) {
        return false;
    }
    id = status_of(status).m_id;
    return true;
}

void seq_close_folder(SEQ_HANDLE folder) { close_folder(static_cast<int>(folder)); }

bool seq_is_folder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool seq_same_name(const std::string& left, const std::string& right) { return left == right; }

// --- Reading and writing -------------------------------------------------------------

SEQ_HANDLE seq_open_source(const std::string& name, SEQ_FILE_STATUS& status)
{
    const int source = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat opened;
    if (source < 0) {
        return SEQ_NO_HANDLE;
    }
    // A folder opens for reading, and would read as an empty file.
    if (fstat(source, &opened) != 0 || S_ISDIR(opened.st_mode)) {
        close(source);
        return SEQ_NO_HANDLE;
    }
    status = status_of(opened);
    return source;
}

int64_t seq_read(SEQ_HANDLE handle, char* buffer, size_t size)
{
    for (;;) {
        const ssize_t count = read(static_cast<int>(handle), buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

SEQ_HANDLE seq_open_direct(const SEQ_FILE_TARGET& target)
{
    // O_CREAT as the shell's ">" has it, so that the kernel's rules for FIFOs
    // in sticky folders (fs.protected_fifos) apply; never O_TRUNC.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    const int output = target.kind() == SEQ_FILE_TARGET::EXISTING
                           ? openat(static_cast<int>(target.folder()), target.base().c_str(), flags | O_CREAT | O_NOFOLLOW, 0666)
                           : open(target.name().c_str(), flags);
    struct stat opened;
    if (output >= 0 && (fstat(output, &opened) != 0 || S_ISREG(opened.st_mode))) {
        // It became a regular file since it was looked at: not written directly.
        close(output);
        return SEQ_NO_HANDLE;
    }
    return output;
}

SEQ_HANDLE seq_open_in_place(const SEQ_FILE_TARGET& target)
{
    const int output = openat(static_cast<int>(target.folder()), target.base().c_str(),
                              O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat opened;
    if (output >= 0 && (fstat(output, &opened) != 0 || !(status_of(opened).m_id == target.status().m_id))) {
        close(output);  // another file took the name since it was looked at
        return SEQ_NO_HANDLE;
    }
    return output;
}

bool seq_write(SEQ_HANDLE handle, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(static_cast<int>(handle), data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool seq_write_in_place(SEQ_HANDLE handle, const char* data, size_t size, std::string& cause)
{
    const int output = static_cast<int>(handle);
    // Room first (Linux's fallocate, which changes no byte): a full disk is
    // found before the file changes. File systems without it just go on.
    if (size > 0 && fallocate(output, 0, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS && errno != EINVAL) {
        cause = std::strerror(errno);
        return false;
    }
    for (size_t done = 0; done < size;) {
        const ssize_t written = pwrite(output, data + done, size - done, static_cast<off_t>(done));
        if (written < 0 && errno != EINTR) {
            cause = std::strerror(errno);
            return false;
        }
        done += written > 0 ? static_cast<size_t>(written) : 0;
    }
    if (ftruncate(output, static_cast<off_t>(size)) != 0) {
        cause = std::strerror(errno);
        return false;
    }
    return true;
}

bool seq_close(SEQ_HANDLE handle)
{
    // Linux closes the descriptor even when close() is interrupted.
    return close(static_cast<int>(handle)) == 0 || errno == EINTR;
}
