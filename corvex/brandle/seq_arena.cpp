// SEQ_ARENA: blocks that grow from 4 KB to 1 MB, released together.
#include "seq_arena.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr size_t MAX_BLOCK_SIZE = size_t{1} << 20;
constexpr size_t HEADER_SIZE = 16;  // keeps the first object 16-byte aligned

} // namespace

SEQ_ARENA::~SEQ_ARENA()
{
    while (m_blocks != nullptr) {
        BLOCK* previous = m_blocks->m_previous;
        ::operator delete(m_blocks);
        m_blocks = previous;
    }
}

void* SEQ_ARENA::allocate(size_t size, size_t alignment)
{
    const uintptr_t next = reinterpret_cast<uintptr_t>(m_next);
    const uintptr_t aligned = (next + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    if (m_next != nullptr && aligned + size <= reinterpret_cast<uintptr_t>(m_end)) {
        m_next = reinterpret_cast<char*>(aligned + size);
        return reinterpret_cast<void*>(aligned);
    }
    return allocate_from_new_block(size, alignment);
}

void* SEQ_ARENA::allocate_from_new_block(size_t size, size_t alignment)
{
    const size_t wanted = HEADER_SIZE + size + alignment;
    size_t block_size = m_next_block_size;
    if (block_size < wanted) {
        block_size = wanted;
    } else if (m_next_block_size < MAX_BLOCK_SIZE) {
        m_next_block_size *= 2;
    }
    // Through operator new, so that running out of memory here is reported
    // like anywhere else.
    void* memory = ::operator new(block_size);
    BLOCK* block = static_cast<BLOCK*>(memory);
    block->m_previous = m_blocks;
    m_blocks = block;
    m_next = static_cast<char*>(memory) + HEADER_SIZE;
    m_end = static_cast<char*>(memory) + block_size;
    return allocate(size, alignment);
}

std::string_view SEQ_ARENA::copy(std::string_view text)
{
    char* bytes = static_cast<char*>(allocate(text.size(), 1));
    if (!text.empty()) {
        std::memcpy(bytes, text.data(), text.size());
    }
    return std::string_view(bytes, text.size());
}
