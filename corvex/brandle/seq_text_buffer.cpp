// SEQ_TEXT_BUFFER: growth by realloc.
#include "seq_text_buffer.h"

#include <cstdlib>
#include <new>
#include <utility>

SEQ_TEXT_BUFFER::~SEQ_TEXT_BUFFER() { std::free(m_data); }

SEQ_TEXT_BUFFER& SEQ_TEXT_BUFFER::operator=(SEQ_TEXT_BUFFER&& other) noexcept
{
    SEQ_TEXT_BUFFER emptied;
    swap(emptied);
    swap(other);
    return *this;
}

void SEQ_TEXT_BUFFER::swap(SEQ_TEXT_BUFFER& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

void SEQ_TEXT_BUFFER::reserve(size_t size)
{
    if (size <= m_capacity) {
        return;
    }
    constexpr size_t SMALLEST = 64;
    size_t capacity = size > 2 * m_capacity ? size : 2 * m_capacity;
    if (capacity < SMALLEST) {
        capacity = SMALLEST;
    }
    void* grown = std::realloc(m_data, capacity);
    while (grown == nullptr) {
        // As operator new does: the handler reports running out of memory.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
        grown = std::realloc(m_data, capacity);
    }
    m_data = static_cast<char*>(grown);
    m_capacity = capacity;
}
