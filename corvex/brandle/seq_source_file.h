// SEQ_SOURCE_FILE: a microcode source, opened for reading by the driver and
// read by the program's tokenizer.
//
// A source that cannot be read to its end must never compile as a shorter
// program: a failed read (an I/O error, /proc/self/mem) ends the run with
// "Cannot read" instead of looking like the end of the file.
#ifndef SEQ_SOURCE_FILE_H
#define SEQ_SOURCE_FILE_H

#include "seq_file_target.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    bool is_open() const { return m_fd >= 0; }
    /// The size of a regular file (a hint for the reader's buffer), else 0.
    uint64_t size_hint() const { return m_size_hint; }

    /// Reads up to `size` bytes into `buffer`; returns 0 at the end of the
    /// file. A failed read ends the run with "Cannot read".
    size_t read(char* buffer, size_t size);
    void close();

private:
    SEQ_FILE_TARGET m_target;
    int m_fd = -1;
    uint64_t m_size_hint = 0;
};

#endif
