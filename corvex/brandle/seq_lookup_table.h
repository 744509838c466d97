// SEQ_LOOKUP_TABLE: the tables of a program that are only ever searched,
// never walked for output: its classes and signals, and the command-line
// macros. Their order is nobody's business, so they use a flat
// open-addressing table (linear probing, at most three quarters full) keyed
// by the seeded hash of seq_hash.h: a lookup usually touches one cache line,
// and hostile names cannot pile up in one place.
//
// The table holds pointers to objects that carry their own `m_name` (a view
// that lives at least as long as the table); it owns none of them. A slot is
// one word: the pointer in its low 48 bits (all a user-space address takes on
// the 64-bit platforms we build for) and 16 bits of the name's hash above, so
// a lookup compares names only when those bits agree, and a large table costs
// 8 bytes per slot. The label tables, whose order the headers show, are
// SEQ_NAME_TABLEs instead.
#ifndef SEQ_LOOKUP_TABLE_H
#define SEQ_LOOKUP_TABLE_H

#include "seq_diagnostics.h"
#include "seq_hash.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

template <typename OBJECT>
class SEQ_LOOKUP_TABLE {
public:
    SEQ_LOOKUP_TABLE() = default;
    ~SEQ_LOOKUP_TABLE() { ::operator delete(m_slots); }
    SEQ_LOOKUP_TABLE(const SEQ_LOOKUP_TABLE&) = delete;
    SEQ_LOOKUP_TABLE& operator=(const SEQ_LOOKUP_TABLE&) = delete;

    /// The hash of `name`, whose slot starts coming into the cache: a later
    /// find with that hash waits less for memory.
    uint64_t prefetch(std::string_view name) const
    {
        const uint64_t hash = seq_hash(name);
        if (m_slots != nullptr) {
            __builtin_prefetch(&m_slots[hash & m_mask]);
        }
        return hash;
    }

    /// The object named `name`, or null.
    OBJECT* find(std::string_view name) const { return m_size == 0 ? nullptr : find(name, seq_hash(name)); }

    /// The object named `name`, whose hash is `hash`, or null.
    OBJECT* find(std::string_view name, uint64_t hash) const
    {
        if (m_size == 0) {
            return nullptr;
        }
        const uint64_t tag = tag_of(hash);
        for (uint64_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const uint64_t slot = m_slots[at];
            if (slot == 0) {
                return nullptr;
            }
            if ((slot & ~POINTER_BITS) == tag && object_of(slot)->m_name == name) {
                return object_of(slot);
            }
        }
    }

    bool exists(std::string_view name) const { return find(name) != nullptr; }

    /// Enters `object` under its m_name, whose hash is `hash`; callers have
    /// checked that the name is new.
    void insert(OBJECT* object, uint64_t hash)
    {
        const uint64_t address = reinterpret_cast<uintptr_t>(object);
        RAVLIN_CHECK_TEXT(address != 0 && (address & ~POINTER_BITS) == 0, "the address fits in 48 bits");
        if ((m_size + 1) * 4 > capacity() * 3) {
            grow();
        }
        place(hash, address | tag_of(hash));
        ++m_size;
    }
    void insert(OBJECT* object) { insert(object, seq_hash(object->m_name)); }

    uint32_t size() const { return m_size; }

private:
    static constexpr uint64_t POINTER_BITS = (uint64_t{1} << 48) - 1;
    static_assert(sizeof(void*) == 8, "slots pack a 64-bit pointer");

    /// The hash bits a slot keeps: the top 16, which the slot index (taken
    /// from the low bits) does not already tell.
    static uint64_t tag_of(uint64_t hash) { return hash & ~POINTER_BITS; }
    static OBJECT* object_of(uint64_t slot) { return reinterpret_cast<OBJECT*>(slot & POINTER_BITS); }

    uint64_t capacity() const { return m_slots == nullptr ? 0 : m_mask + 1; }

    /// Puts a slot value at the first free place from its hash's index.
    void place(uint64_t hash, uint64_t slot)
    {
        uint64_t at = hash & m_mask;
        while (m_slots[at] != 0) {
            at = (at + 1) & m_mask;
        }
        m_slots[at] = slot;
    }

    void grow()
    {
        const uint64_t old_capacity = capacity();
        uint64_t* const old_slots = m_slots;
        const uint64_t new_capacity = old_capacity == 0 ? 16 : old_capacity * 2;
        // operator new: running out of memory here is reported like anywhere else.
        m_slots = static_cast<uint64_t*>(::operator new(new_capacity * sizeof(uint64_t)));
        for (uint64_t at = 0; at < new_capacity; ++at) {
            m_slots[at] = 0;
        }
        m_mask = new_capacity - 1;
        // The slots keep only part of the hash: moving them hashes the names
        // again. The objects lie scattered in memory in slot order: fetching
        // them a few slots ahead keeps a large table's growth from waiting on
        // each one in turn.
        constexpr uint64_t AHEAD = 8;
        for (uint64_t at = 0; at < old_capacity; ++at) {
            if (at + AHEAD < old_capacity && old_slots[at + AHEAD] != 0) {
                __builtin_prefetch(object_of(old_slots[at + AHEAD]));
            }
            if (old_slots[at] != 0) {
                const uint64_t hash = seq_hash(object_of(old_slots[at])->m_name);
                place(hash, old_slots[at]);
            }
        }
        ::operator delete(old_slots);
    }

    uint64_t* m_slots = nullptr;  ///< 0: empty
    uint64_t m_mask = 0;
    uint32_t m_size = 0;
};

#endif
