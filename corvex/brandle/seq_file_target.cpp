// Where a file name really leads: the links followed one by one, and the
// identity that decides whether two names are one file.
#include "seq_file_target.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <unistd.h>

namespace {

/// As many links as the kernel itself follows before it calls it a loop.
constexpr int MAX_LINK_HOPS = 40;

std::string normalised_absolute(const std::string& path)
{
    std::error_code error;
    return std::filesystem::absolute(path, error).lexically_normal().string();
}

} // namespace

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SEQ_FILE_TARGET::SEQ_FILE_TARGET(const std::string& name) : m_name(name), m_path(name)
{
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        if (lstat(m_path.c_str(), &m_status) != 0) {
            m_kind = errno == ENOENT ? MISSING : OPAQUE;
            // A link that leads nowhere a path can reach (/dev/stdout on a
            // pipe ends in "pipe:[...]") may still lead somewhere for the
            // kernel; only then is the extra stat needed.
            if ((m_kind == OPAQUE || hop > 0) && stat(name.c_str(), &m_status) == 0) {
                m_kind = OPAQUE;
            } else {
                m_status = {};
            }
            return;
        }
        if (!S_ISLNK(m_status.st_mode)) {
            m_kind = EXISTING;
            return;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(m_path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) == link.size()) {
            break;
        }
        link.resize(static_cast<size_t>(length));
        m_path = link[0] == '/' ? link : folder_of(m_path) + "/" + link;
    }
    // A loop, or a link that cannot be read.
    m_kind = OPAQUE;
    if (stat(name.c_str(), &m_status) != 0) {
        m_status = {};
    }
}

bool SEQ_FILE_TARGET::folder_identity(dev_t& device, ino_t& inode) const
{
    struct stat folder;
    if (stat(folder_of(m_path).c_str(), &folder) != 0) {
        return false;
    }
    device = folder.st_dev;
    inode = folder.st_ino;
    return true;
}

bool SEQ_FILE_TARGET::same_file(const SEQ_FILE_TARGET& other) const
{
    if (type() != 0 || other.type() != 0) {
        return type() != 0 && other.type() != 0 && m_status.st_dev == other.m_status.st_dev
               && m_status.st_ino == other.m_status.st_ino;
    }
    // Neither exists yet: the same name in the same folder. The folders are
    // only examined when the names agree, which is rare.
    if (base_name_of(m_path) != base_name_of(other.m_path)) {
        return false;
    }
    dev_t device = 0;
    dev_t other_device = 0;
    ino_t inode = 0;
    ino_t other_inode = 0;
    if (folder_identity(device, inode) && other.folder_identity(other_device, other_inode)) {
        return device == other_device && inode == other_inode;
    }
    return normalised_absolute(m_path) == normalised_absolute(other.m_path);
}
