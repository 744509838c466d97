// SEQ_TEXT_BUFFER: a growable run of bytes for the text the compiler reads
// and writes: the lines of a source, and each line an output is building.
//
// Appending is inline: a run builds thousands of lines a few pieces at a
// time. The buffer grows with realloc, which moves a large block by remapping
// its pages instead of copying it, so a line of any length never needs twice
// its size; and moving the buffer keeps the bytes where they are, so views
// into it stay valid.
#ifndef SEQ_TEXT_BUFFER_H
#define SEQ_TEXT_BUFFER_H

#include <cstddef>
#include <cstring>
#include <string_view>

class SEQ_TEXT_BUFFER {
public:
    SEQ_TEXT_BUFFER() = default;
    ~SEQ_TEXT_BUFFER();
    SEQ_TEXT_BUFFER(SEQ_TEXT_BUFFER&& other) noexcept { swap(other); }
    SEQ_TEXT_BUFFER& operator=(SEQ_TEXT_BUFFER&& other) noexcept;
    SEQ_TEXT_BUFFER(const SEQ_TEXT_BUFFER&) = delete;
    SEQ_TEXT_BUFFER& operator=(const SEQ_TEXT_BUFFER&) = delete;

    std::string_view view() const { return std::string_view(m_data, m_size); }
    char* data() { return m_data; }
    size_t size() const { return m_size; }

    SEQ_TEXT_BUFFER& append(std::string_view text)
    {
        if (!text.empty()) {
            std::memcpy(extend(text.size()), text.data(), text.size());
        }
        return *this;
    }
    SEQ_TEXT_BUFFER& append(char c)
    {
        *extend(1) = c;
        return *this;
    }
    /// Makes the text `count` bytes longer; returns where the new bytes go.
    char* extend(size_t count)
    {
        if (m_size + count > m_capacity) {
            reserve(m_size + count);
        }
        char* at = m_data + m_size;
        m_size += count;
        return at;
    }
    void assign(std::string_view text)
    {
        m_size = 0;
        append(text);
    }
    void clear() { m_size = 0; }
    /// Keeps only the first `size` bytes.
    void truncate(size_t size)
    {
        if (size < m_size) {
            m_size = size;
        }
    }
    void swap(SEQ_TEXT_BUFFER& other) noexcept;

private:
    void reserve(size_t size);

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

#endif
