// SEQ_OUTPUT_FILE: one file the compiler writes. Every output and map goes
// through it: how it is opened, written, put in place at the commit, and
// cleaned up when the run fails.
//
// A run either puts all of its outputs in place or leaves them as they were.
// What happens to an output depends on where its name leads (the target's
// write mode, see seq_platform.h):
// - a regular file, or a name with nothing there yet, is written into a
//   private temporary beside the file its name finally leads to
//   (".<name>.ravlin-XXXXXX", so that a user recognises one left behind by a
//   killed run), which replaces that file at the commit;
// - an existing file that a rename cannot replace but the user may write (a
//   mount point, another user's file in a sticky folder) is written over at
//   the commit, after the replacements; its content waits in memory;
// - a device, a FIFO or one of the process's own descriptors (/dev/stdout)
//   is written as the run goes, one write per line, so that a reader on the
//   other end sees each line at once: there is nothing to replace.
//
// Nobody sees a replaced file's lines before the commit, so they are
// gathered and written with one write() per 64 KB instead of one per line.
#ifndef SEQ_OUTPUT_FILE_H
#define SEQ_OUTPUT_FILE_H

#include "seq_file_target.h"
#include "seq_platform.h"
#include "seq_text_buffer.h"

#include <string>
#include <string_view>

class SEQ_OUTPUT_FILE {
public:
    SEQ_OUTPUT_FILE() = default;
    /// An output that was never settled is discarded.
    ~SEQ_OUTPUT_FILE() { discard(); }
    SEQ_OUTPUT_FILE(const SEQ_OUTPUT_FILE&) = delete;
    SEQ_OUTPUT_FILE& operator=(const SEQ_OUTPUT_FILE&) = delete;

    /// Works out where `name` leads and how it is written; nothing is created.
    void resolve(const std::string& name);
    const SEQ_FILE_TARGET& target() const { return m_target; }
    const std::string& name() const { return m_target.name(); }

    /// Prepares the output as its target says: creates the temporary, or
    /// opens the file, device or descriptor. False when it cannot be written.
    bool open();
    bool is_open() const { return m_open; }
    /// "Cannot open "<name>" for writing", and the cause where there is one.
    std::string open_failure() const;

    /// The line buffer, emptied, for the caller to fill; end_line() writes it,
    /// ended as the platform ends lines of text (SEQ_LINE_END).
    SEQ_TEXT_BUFFER& start_line()
    {
        m_line.clear();
        return m_line;
    }
    void end_line();
    /// Writes `text` as a line.
    void write_line(std::string_view text);

    /// Finishes the output: the rest of its content reaches the temporary,
    /// which gets its final permissions. False when any of it was lost (a
    /// write or the close failed). Nothing is in place until the commit.
    bool close();

    /// The commit's steps, in this order for all outputs (see ravlin_files):
    /// ready() for every output before the first replace(); replace();
    /// write_in_place(); settle() once the run has succeeded. put_back()
    /// undoes replace(). Outputs that need no step succeed at it.
    bool ready(std::string& cause) const;
    bool replace(std::string& cause);
    bool write_in_place(std::string& cause);
    void put_back();
    void settle();
    bool writes_in_place() const { return m_target.write_mode() == SEQ_WRITE_MODE::IN_PLACE; }
    /// Whether the commit puts this output somewhere (a temporary or content
    /// to write in place), so that its folder is locked.
    bool has_commit() const { return m_temporary.exists() || (writes_in_place() && m_handle != SEQ_NO_HANDLE); }

    /// Drops the output: the temporary goes, a replaced file is put back.
    void discard();

private:
    void take_line();
    void flush();

    SEQ_FILE_TARGET m_target;      // before m_temporary, which refers to it
    SEQ_TEMPORARY m_temporary;     // REPLACE
    SEQ_HANDLE m_handle = SEQ_NO_HANDLE;  // IN_PLACE and DIRECT (owned), DESCRIPTOR (the caller's)
    SEQ_TEXT_BUFFER m_line;
    SEQ_TEXT_BUFFER m_content;     // REPLACE: not yet written; IN_PLACE: all of it
    bool m_open = false;
    bool m_failed = false;
};

#endif
