// SEQ_ARENA: memory for the many small objects of a program (classes,
// signals, macros and their names), given back all at once when the arena
// goes. A large source declares hundreds of thousands of names; freeing them
// one by one used to take half the run.
//
// The memory comes from the standard monotonic resource, which takes ever
// larger blocks from operator new: running out of memory is reported as
// anywhere else. Only objects that need no destructor live here.
#ifndef SEQ_ARENA_H
#define SEQ_ARENA_H

#include <cstring>
#include <memory_resource>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

class SEQ_ARENA {
public:
    SEQ_ARENA() : m_memory(INITIAL_BLOCK_SIZE) {}
    SEQ_ARENA(const SEQ_ARENA&) = delete;
    SEQ_ARENA& operator=(const SEQ_ARENA&) = delete;

    /// A copy of `text` that lives as long as the arena.
    std::string_view copy(std::string_view text)
    {
        char* bytes = static_cast<char*>(m_memory.allocate(text.size(), 1));
        if (!text.empty()) {
            std::memcpy(bytes, text.data(), text.size());
        }
        return std::string_view(bytes, text.size());
    }

    /// A new OBJECT, built from `arguments`, that lives as long as the arena.
    template <typename OBJECT, typename... ARGUMENTS>
    OBJECT* make(ARGUMENTS&&... arguments)
    {
        static_assert(std::is_trivially_destructible_v<OBJECT>, "the arena runs no destructor");
        void* memory = m_memory.allocate(sizeof(OBJECT), alignof(OBJECT));
        return new (memory) OBJECT(std::forward<ARGUMENTS>(arguments)...);
    }

private:
    static constexpr size_t INITIAL_BLOCK_SIZE = 4096;

    std::pmr::monotonic_buffer_resource m_memory;
};

#endif
