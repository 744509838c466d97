// Where a file name really leads, worked out once per name before anything is
// opened: the guard against two outputs landing in one file compares these,
// and an output is written according to what its name leads to.
//
// The links are followed one at a time, as the system would follow them
// (seq_follow_name), so that a link whose target does not exist yet still
// names the file it will create, and the folder that holds the file is kept
// open: what the run creates and renames later happens in that folder, even
// if a name on the way changes meanwhile. Two names are the same file when
// they lead to the same identity, or, for files that do not exist yet, to
// the same name in the same folder.
#ifndef SEQ_FILE_TARGET_H
#define SEQ_FILE_TARGET_H

#include "seq_platform.h"

#include <string>

class SEQ_FILE_TARGET {
public:
    enum KIND {
        MISSING,     ///< nothing there yet: a new file would be base() in folder()
        EXISTING,    ///< status() describes what is there
        DESCRIPTOR,  ///< one of the process's own descriptors, descriptor(); status()
                     ///< describes what it has open
        UNRESOLVED,  ///< a link the system would not follow for this user, a loop, a folder
                     ///< that cannot be searched; status() holds what the system reaches by
                     ///< the name, if anything
    };

    SEQ_FILE_TARGET() = default;
    /// Follows `name`; for an output, also works out how it is written.
    SEQ_FILE_TARGET(const std::string& name, bool for_output);
    ~SEQ_FILE_TARGET();
    SEQ_FILE_TARGET(SEQ_FILE_TARGET&& other) noexcept { swap(other); }
    SEQ_FILE_TARGET& operator=(SEQ_FILE_TARGET&& other) noexcept;
    SEQ_FILE_TARGET(const SEQ_FILE_TARGET&) = delete;
    SEQ_FILE_TARGET& operator=(const SEQ_FILE_TARGET&) = delete;

    const std::string& name() const { return m_name; }  ///< as typed
    /// The name with its links joined in, as text ("sub/../file"): for names
    /// whose folder cannot be reached, compared as text.
    const std::string& path() const { return m_path; }
    KIND kind() const { return m_kind; }
    const SEQ_FILE_STATUS& status() const { return m_status; }
    SEQ_FILE_TYPE type() const { return m_status.m_type; }
    SEQ_HANDLE folder() const { return m_folder; }  ///< SEQ_NO_HANDLE when it cannot be reached
    const std::string& base() const { return m_base; }
    SEQ_HANDLE descriptor() const { return m_descriptor; }

    /// For an output: how it is written, and for a refused one why, when
    /// there is more to say than that it cannot be opened ("it is append-only").
    SEQ_WRITE_MODE write_mode() const { return m_write_mode; }
    const std::string& refusal() const { return m_refusal; }

    /// True when both names lead to one file (or one device, or one descriptor's file).
    bool same_file(const SEQ_FILE_TARGET& other) const;

    void swap(SEQ_FILE_TARGET& other) noexcept;

private:
    friend void seq_follow_name(SEQ_FILE_TARGET& target, bool for_output);

    std::string m_name;
    std::string m_path;
    KIND m_kind = UNRESOLVED;
    SEQ_FILE_STATUS m_status;
    SEQ_HANDLE m_folder = SEQ_NO_HANDLE;
    std::string m_base;
    SEQ_HANDLE m_descriptor = SEQ_NO_HANDLE;
    SEQ_WRITE_MODE m_write_mode = SEQ_WRITE_MODE::REFUSED;
    std::string m_refusal;
};

/// The folder part of `path` ("." for a bare name, "/" for a file in the
/// root), and the last component; on Windows a backslash separates them too.
std::string folder_of(const std::string& path);
std::string base_name_of(const std::string& path);

#endif
