// SEQ_SOURCE_FILE: a microcode source, opened for reading by the driver;
// SEQ_LINE_READER: its physical lines, read as the tokenizer asks for them.
//
// A source that cannot be read to its end must never compile as a shorter
// program: a failed read (an I/O error, /proc/self/mem) ends the run with
// "Cannot read" instead of looking like the end of the file.
//
// A source that is not a regular file (a pipe, a FIFO, a device) is read to
// its end at its first line, before anything is compiled: when both sources
// are one stream, the AC program gets all of it, rather than the two
// programs taking turns at its lines.
//
// Lines are read through one fixed buffer and handed out as views into it,
// so the text of a line the tokenizer skips (blank, comment, excluded) is
// never copied. Only a line that does not fit in the rest of the buffer is
// assembled in a buffer of its own; a single line of any length therefore
// costs about its own size in memory, and a million lines no more than the
// buffer.
#ifndef SEQ_SOURCE_FILE_H
#define SEQ_SOURCE_FILE_H

#include "seq_file_target.h"
#include "seq_platform.h"
#include "seq_text_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class SEQ_SOURCE_FILE {
public:
    SEQ_SOURCE_FILE() = default;
    ~SEQ_SOURCE_FILE();
    SEQ_SOURCE_FILE(const SEQ_SOURCE_FILE&) = delete;
    SEQ_SOURCE_FILE& operator=(const SEQ_SOURCE_FILE&) = delete;

    /// Works out where `name` leads (for the same-file guard); opens nothing.
    void resolve(const std::string& name);
    const SEQ_FILE_TARGET& target() const { return m_target; }
    const std::string& name() const { return m_target.name(); }

    /// Opens the source; false when it cannot be read at all (missing,
    /// unreadable, or a folder, which would otherwise read as an empty file).
    bool open();
    bool is_open() const { return m_handle != SEQ_NO_HANDLE; }
    /// Whether it is a regular file, which may be read as the compiler goes.
    bool is_regular() const { return m_regular; }
    /// The size of a regular file (a hint for the reader's buffer), else 0.
    uint64_t size_hint() const { return m_size_hint; }

    /// Reads up to `size` bytes into `buffer`; returns 0 at the end of the
    /// file, and closes it then. A failed read ends the run with "Cannot read".
    size_t read(char* buffer, size_t size);
    void close();

private:
    SEQ_FILE_TARGET m_target;
    SEQ_HANDLE m_handle = SEQ_NO_HANDLE;
    bool m_regular = false;
    uint64_t m_size_hint = 0;
};

/// The physical lines of a source, in order, each without its line end: the
/// newline, and one carriage return right before it (or ending a last line
/// that has no newline), so CRLF sources read like LF sources. A last line
/// without newline is a line; an empty file has none.
class SEQ_LINE_READER {
public:
    explicit SEQ_LINE_READER(SEQ_SOURCE_FILE& file);
    SEQ_LINE_READER(const SEQ_LINE_READER&) = delete;
    SEQ_LINE_READER& operator=(const SEQ_LINE_READER&) = delete;

    /// The next line into `line`, a view that lasts until the next call, or
    /// false at the end of the file.
    bool next(std::string_view& line);
    /// Puts the line last returned into `buffer` (its earlier content is
    /// dropped). An assembled line moves there without a copy.
    void take(SEQ_TEXT_BUFFER& buffer);

private:
    bool refill();
    size_t read_whole();

    SEQ_SOURCE_FILE& m_file;
    SEQ_TEXT_BUFFER m_block;  // what was read: a buffer's worth, or a whole stream
    size_t m_buffer_size;
    char* m_buffer;
    size_t m_begin = 0;  // the unread part of the buffer
    size_t m_end = 0;
    bool m_at_end = false;
    SEQ_TEXT_BUFFER m_assembled;  // a line that crossed the end of the buffer
    std::string_view m_line;      // the line last returned
};

#endif
