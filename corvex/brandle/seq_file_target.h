// Where a file name really leads, worked out once per name before anything is
// opened: the guard against two outputs landing in one file compares these,
// and the output files create their temporary files beside them.
//
// Symbolic links are followed link by link, so that a link whose target does
// not exist yet still names the file it will create. Two names are the same
// file when they lead to the same device and inode, or, for files that do not
// exist yet, to the same name in the same folder.
#ifndef SEQ_FILE_TARGET_H
#define SEQ_FILE_TARGET_H

#include <string>
#include <sys/stat.h>

class SEQ_FILE_TARGET {
public:
    enum KIND {
        MISSING,    ///< nothing there yet; a new file would be created at m_path
        EXISTING,   ///< m_status describes what is at m_path
        OPAQUE,     ///< only the kernel can follow the name (a /proc/self/fd link,
                    ///< a link loop, an unreadable folder): used as it stands;
                    ///< m_status holds what the kernel found, if anything
    };

    SEQ_FILE_TARGET() = default;
    /// Resolves `name`: one lstat per link on the way, nothing more.
    explicit SEQ_FILE_TARGET(const std::string& name);

    const std::string& name() const { return m_name; }   ///< as typed
    const std::string& path() const { return m_path; }   ///< after the links
    KIND kind() const { return m_kind; }
    const struct stat& status() const { return m_status; }

    /// The file's type bits (S_IFREG, S_IFCHR, ...), 0 when nothing is known.
    mode_t type() const { return m_status.st_mode & S_IFMT; }
    bool is_regular() const { return m_kind == EXISTING && type() == S_IFREG; }
    /// Whether the output goes into a new file renamed over m_path at the end,
    /// rather than straight into what the name leads to (a device, a FIFO).
    bool is_replaceable() const { return m_kind == MISSING || is_regular(); }

    /// True when both names lead to one file (or one device).
    bool same_file(const SEQ_FILE_TARGET& other) const;

private:
    /// Identity of a file that does not exist yet: its folder's device and
    /// inode (false when the folder cannot be examined either).
    bool folder_identity(dev_t& device, ino_t& inode) const;

    std::string m_name;
    std::string m_path;
    KIND m_kind = OPAQUE;
    struct stat m_status {};
};

/// The folder part of `path` ("." for a bare name), and the last component.
std::string folder_of(const std::string& path);
std::string base_name_of(const std::string& path);

#endif
