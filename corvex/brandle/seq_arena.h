// SEQ_ARENA: memory for the many small objects of a program (classes,
// signals, macros and their names), taken from large blocks and given back
// all at once when the arena goes. A large source declares hundreds of
// thousands of names; freeing them one by one used to take half the run.
//
// Only objects that need no destructor live here.
#ifndef SEQ_ARENA_H
#define SEQ_ARENA_H

#include <cstddef>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

class SEQ_ARENA {
public:
    SEQ_ARENA() = default;
    ~SEQ_ARENA();
    SEQ_ARENA(const SEQ_ARENA&) = delete;
    SEQ_ARENA& operator=(const SEQ_ARENA&) = delete;

    /// `size` bytes aligned to `alignment` (a power of two up to 16).
    void* allocate(size_t size, size_t alignment);

    /// A copy of `text` that lives as long as the arena.
    std::string_view copy(std::string_view text);

    /// A new OBJECT, built from `arguments`, that lives as long as the arena.
    template <typename OBJECT, typename... ARGUMENTS>
    OBJECT* make(ARGUMENTS&&... arguments)
    {
        static_assert(std::is_trivially_destructible_v<OBJECT>, "the arena runs no destructor");
        return new (allocate(sizeof(OBJECT), alignof(OBJECT))) OBJECT(std::forward<ARGUMENTS>(arguments)...);
    }

private:
    struct BLOCK {
        BLOCK* m_previous;
    };

    void* allocate_from_new_block(size_t size, size_t alignment);

    BLOCK* m_blocks = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_next_block_size = 4096;
};

#endif
