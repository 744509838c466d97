// SEQ_OUTPUT_FILE: one file the compiler writes. Every output and map goes
// through it: how it is opened, written line by line, put in place, and
// cleaned up when the run fails.
//
// A run either replaces its outputs completely or leaves them as they were.
// An output that is a regular file, or does not exist yet, is written into a
// new temporary file beside the file its name finally leads to
// (".<name>.ravlin-XXXXXX", so that a user recognises one left behind by a
// killed run), and renamed over it only when the whole run has succeeded. A
// new output gets the mode a plain create gives; an existing one keeps its
// mode. Devices and FIFOs are written directly, as there is nothing to
// replace.
//
// Until it is committed, a temporary file is listed in a process-wide table:
// it is removed when the process exits without committing it (a user error,
// an internal error, memory exhaustion) or is ended by SIGINT, SIGTERM or
// SIGHUP. Only SIGKILL can leave one behind.
//
// Each line is written with one write() call, from one buffer reused for
// every line, so a reader of the file never sees half a line.
#ifndef SEQ_OUTPUT_FILE_H
#define SEQ_OUTPUT_FILE_H

#include "seq_file_target.h"
#include "seq_text_buffer.h"

#include <string>
#include <string_view>
#include <vector>

class SEQ_OUTPUT_FILE {
public:
    SEQ_OUTPUT_FILE() = default;
    /// An output that was never committed is discarded.
    ~SEQ_OUTPUT_FILE();
    SEQ_OUTPUT_FILE(const SEQ_OUTPUT_FILE&) = delete;
    SEQ_OUTPUT_FILE& operator=(const SEQ_OUTPUT_FILE&) = delete;

    /// Works out where `name` leads (see SEQ_FILE_TARGET); nothing is created.
    void resolve(const std::string& name);
    const SEQ_FILE_TARGET& target() const { return m_target; }
    const std::string& name() const { return m_target.name(); }

    /// Creates the temporary file (or opens a device directly). False when the
    /// output cannot be written: its folder does not take a new file, an
    /// existing file is not writable by this user, or it is a folder.
    bool open();
    bool is_open() const { return m_fd >= 0; }

    /// The line buffer, emptied, for the caller to fill; end_line() writes it.
    SEQ_TEXT_BUFFER& start_line()
    {
        m_line.clear();
        return m_line;
    }
    void end_line();
    /// Writes `text` and a newline.
    void write_line(std::string_view text);

    /// Closes the file; false when any of it was lost (a write or the close
    /// failed). The content is not in place until commit().
    bool close();
    /// Renames the temporary file over the output; false when that fails.
    /// Outputs written directly have nothing left to do.
    bool commit();
    /// Removes the temporary file; the output stays as it was.
    void discard();

private:
    void write_buffer();

    SEQ_FILE_TARGET m_target;
    std::string m_temp_path;  // empty when written directly
    SEQ_TEXT_BUFFER m_line;
    int m_fd = -1;
    int m_pending_slot = -1;  // index in the table of uncommitted files
    bool m_failed = false;
};

/// Commits every open output of the list in order, with SIGINT, SIGTERM and
/// SIGHUP held back so that a signal cannot stop the renames half-way.
/// Returns the first output whose rename failed, or null.
SEQ_OUTPUT_FILE* commit_outputs(const std::vector<SEQ_OUTPUT_FILE*>& outputs);

#endif
