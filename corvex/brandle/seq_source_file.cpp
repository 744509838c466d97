// SEQ_SOURCE_FILE: opening a source and reading it to its end, or failing;
// SEQ_LINE_READER: cutting what is read into lines.
#include "seq_source_file.h"

#include "seq_diagnostics.h"

#include <cstring>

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

void SEQ_SOURCE_FILE::resolve(const std::string& name) { m_target = SEQ_FILE_TARGET(name, false); }

bool SEQ_SOURCE_FILE::open()
{
    close();
    SEQ_FILE_STATUS status;
    m_handle = seq_open_source(name(), status);
    m_regular = status.m_type == SEQ_FILE_TYPE::REGULAR;
    m_size_hint = m_regular ? status.m_size : 0;
    return is_open();
}

size_t SEQ_SOURCE_FILE::read(char* buffer, size_t size)
{
    if (!is_open()) {
        return 0;  // read to its end already
    }
    const int64_t count = seq_read(m_handle, buffer, size);
    if (count < 0) {
        fail("Cannot read " + quoted(name()));
    }
    if (count == 0) {
        close();  // nothing more to read: the handle is not needed any longer
    }
    return static_cast<size_t>(count);
}

void SEQ_SOURCE_FILE::close()
{
    if (m_handle != SEQ_NO_HANDLE) {
        seq_close(m_handle);
        m_handle = SEQ_NO_HANDLE;
    }
}

// --- SEQ_LINE_READER --------------------------------------------------------------

SEQ_LINE_READER::SEQ_LINE_READER(SEQ_SOURCE_FILE& file)
    : m_file(file),
      // A small source needs no more than its size (and one byte to see its end).
      m_buffer_size(file.size_hint() > 0 && file.size_hint() < READ_BUFFER_SIZE ? file.size_hint() + 1
                                                                                : READ_BUFFER_SIZE),
      m_buffer(m_block.extend(m_buffer_size))
{
}

bool SEQ_LINE_READER::refill()
{
    if (m_at_end) {
        return false;
    }
    m_begin = 0;
    m_end = m_file.is_regular() ? m_file.read(m_buffer, m_buffer_size) : read_whole();
    m_at_end = m_end == 0;
    return !m_at_end;
}

size_t SEQ_LINE_READER::read_whole()
{
    const SEQ_READING_SCOPE reading(m_file.name());
    m_block.clear();
    for (;;) {
        char* at = m_block.extend(READ_BUFFER_SIZE);
        const size_t count = m_file.read(at, READ_BUFFER_SIZE);
        m_block.truncate(m_block.size() - READ_BUFFER_SIZE + count);
        if (count == 0) {
            break;
        }
    }
    // The stream is closed now: the next refill finds its end.
    m_buffer = m_block.data();
    m_buffer_size = m_block.size();
    return m_block.size();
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
