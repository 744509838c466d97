// SEQ_LOOKUP_TABLE: the tables of a program that are only ever searched,
// never walked for output: its classes and signals, and the command-line
// macros. Their order is nobody's business, so they use a flat
// open-addressing table (linear probing, at most three quarters full) keyed
// by the seeded hash of seq_hash.h: a lookup usually touches one cache line,
// and hostile names cannot pile up in one place.
//
// The table holds pointers to objects that carry their own `m_name` (a view
// that lives at least as long as the table); it owns none of them. A slot
// keeps the name's full hash beside the pointer, so a lookup compares names
// only when the hashes agree, and growing the table moves slots without
// hashing or touching a single name. The label tables, whose order the
// headers show, are SEQ_NAME_TABLEs instead.
#ifndef SEQ_LOOKUP_TABLE_H
#define SEQ_LOOKUP_TABLE_H

#include "seq_hash.h"

#include <cstdint>
#include <string_view>
#include <vector>

template <typename OBJECT>
class SEQ_LOOKUP_TABLE {
public:
    SEQ_LOOKUP_TABLE() = default;
    SEQ_LOOKUP_TABLE(const SEQ_LOOKUP_TABLE&) = delete;
    SEQ_LOOKUP_TABLE& operator=(const SEQ_LOOKUP_TABLE&) = delete;

    /// The object named `name`, or null.
    OBJECT* find(std::string_view name) const { return m_size == 0 ? nullptr : find(name, seq_hash(name)); }

    /// The object named `name`, whose hash is `hash`, or null.
    OBJECT* find(std::string_view name, uint64_t hash) const
    {
        if (m_size == 0) {
            return nullptr;
        }
        for (uint64_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const SLOT& slot = m_slots[at];
            if (slot.m_object == nullptr) {
                return nullptr;
            }
            if (slot.m_hash == hash && slot.m_object->m_name == name) {
                return slot.m_object;
            }
        }
    }

    bool exists(std::string_view name) const { return find(name) != nullptr; }

    /// Enters `object` under its m_name, whose hash is `hash`; callers have
    /// checked that the name is new.
    void insert(OBJECT* object, uint64_t hash)
    {
        if ((m_size + 1) * 4 > m_slots.size() * 3) {
            grow();
        }
        place(SLOT{hash, object});
        ++m_size;
    }
    void insert(OBJECT* object) { insert(object, seq_hash(object->m_name)); }

    uint32_t size() const { return m_size; }

    /// Calls `visit` with every object, in no particular order (for hints
    /// after an error; nothing the compiler writes depends on this order).
    template <typename VISIT>
    void for_each(VISIT visit) const
    {
        for (const SLOT& slot : m_slots) {
            if (slot.m_object != nullptr) {
                visit(*slot.m_object);
            }
        }
    }

private:
    struct SLOT {
        uint64_t m_hash;
        OBJECT* m_object;  ///< null: the slot is free
    };

    /// Puts `slot` at the first free place from its hash's index.
    void place(const SLOT& slot)
    {
        uint64_t at = slot.m_hash & m_mask;
        while (m_slots[at].m_object != nullptr) {
            at = (at + 1) & m_mask;
        }
        m_slots[at] = slot;
    }

    void grow()
    {
        std::vector<SLOT> old_slots(m_slots.empty() ? 16 : 2 * m_slots.size());
        old_slots.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const SLOT& slot : old_slots) {
            if (slot.m_object != nullptr) {
                place(slot);
            }
        }
    }

    std::vector<SLOT> m_slots;  ///< a power of two of them, or none
    uint64_t m_mask = 0;
    uint32_t m_size = 0;
};

#endif
