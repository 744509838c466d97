// SEQ_SOURCE_FILE: opening a source and reading it to its end, or failing;
// SEQ_LINE_READER: cutting what is read into lines.
#include "seq_source_file.h"

#include "seq_diagnostics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

/// Large enough that a read() costs little per byte, small enough to stay in
/// the cache.
constexpr size_t READ_BUFFER_SIZE = size_t{1} << 17;

/// A line view without its carriage return, if it ends with one.
std::string_view without_carriage_return(std::string_view line)
{
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

} // namespace

SEQ_SOURCE_FILE::~SEQ_SOURCE_FILE() { close(); }

void SEQ_SOURCE_FILE::resolve(const std::string& name) { m_target = SEQ_FILE_TARGET(name); }

bool SEQ_SOURCE_FILE::open()
{
    close();
    m_fd = ::open(name().c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    struct stat status;
    if (fstat(m_fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close();
        return false;
    }
    m_size_hint = S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    return true;
}

size_t SEQ_SOURCE_FILE::read(char* buffer, size_t size)
{
    if (!is_open()) {
        return 0;  // read to its end already
    }
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count > 0) {
            return static_cast<size_t>(count);
        }
        if (count == 0) {
            close();  // nothing more to read: the descriptor is not needed any longer
            return 0;
        }
        if (errno != EINTR) {
            fail("Cannot read " + quoted(name()));
        }
    }
}

void SEQ_SOURCE_FILE::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// --- SEQ_LINE_READER --------------------------------------------------------------

SEQ_LINE_READER::SEQ_LINE_READER(SEQ_SOURCE_FILE& file)
    : m_file(file),
      // A small source needs no more than its size (and one byte to see its end).
      m_buffer_size(file.size_hint() > 0 && file.size_hint() < READ_BUFFER_SIZE ? file.size_hint() + 1
                                                                                : READ_BUFFER_SIZE),
      m_buffer(static_cast<char*>(::operator new(m_buffer_size)))
{
}

SEQ_LINE_READER::~SEQ_LINE_READER() { ::operator delete(m_buffer); }

bool SEQ_LINE_READER::refill()
{
    if (m_at_end) {
        return false;
    }
    m_begin = 0;
    m_end = m_file.read(m_buffer, m_buffer_size);
    m_at_end = m_end == 0;
    return !m_at_end;
}

bool SEQ_LINE_READER::next(std::string_view& line)
{
    if (m_begin == m_end && !refill()) {
        return false;
    }
    const char* start = m_buffer + m_begin;
    if (const void* newline = std::memchr(start, '\n', m_end - m_begin)) {
        const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - start);
        m_begin += length + 1;
        m_line = line = without_carriage_return(std::string_view(start, length));
        return true;
    }
    // The line goes on past the buffer: gather it, reading as it is named.
    const SEQ_READING_SCOPE reading(m_file.name());
    m_assembled.assign(std::string_view(start, m_end - m_begin));
    while (refill()) {
        const void* newline = std::memchr(m_buffer, '\n', m_end);
        const size_t length = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - m_buffer)
                                                 : m_end;
        m_assembled.append(std::string_view(m_buffer, length));
        if (newline != nullptr) {
            m_begin = length + 1;
            break;
        }
        m_begin = m_end;
    }
    m_line = line = without_carriage_return(m_assembled.view());
    return true;
}

void SEQ_LINE_READER::take(SEQ_TEXT_BUFFER& buffer)
{
    if (m_line.data() != nullptr && m_line.data() == m_assembled.view().data()) {
        buffer.swap(m_assembled);
        buffer.truncate(m_line.size());  // without the carriage return, if there was one
        return;
    }
    buffer.assign(m_line);
}
