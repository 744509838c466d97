// SEQ_NAME_TABLE: a string-keyed chained hash table whose walking order is
// part of the output format.
//
// The C and Verilog headers list labels in the order this table walks them, so
// the hash, the insertion point, the growth rule and the walking order are
// fixed, not tuning knobs:
//   - 61 buckets at creation; a key's bucket is hash(key) % bucket count;
//   - a new key becomes the head of its chain;
//   - after an insertion that brings the count to c, the table grows when
//     (c / 4) * 5 exceeds the bucket count, to
//     ktl_hash_50_percent_increase_size((c / 4) * 5) buckets, re-chaining the
//     old chains bucket by bucket, each from its head;
//   - walking visits the buckets in ascending index, each chain from its head.
// Entries are allocated once and never move, so a reference to a value (and
// the key's characters) stays valid across later insertions and growth. Each
// entry keeps its key's hash: growth re-chains without hashing again, and a
// lookup compares key texts only when the hashes agree.
//
// KEY is std::string for tables that own their keys, or std::string_view for
// tables whose keys point into static text.
#ifndef SEQ_NAME_TABLE_H
#define SEQ_NAME_TABLE_H

#include "cbl_ktl.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

template <typename VALUE, typename KEY = std::string>
class SEQ_NAME_TABLE {
public:
    static constexpr uint32_t INITIAL_BUCKET_COUNT = 61;

    struct ENTRY {
        KEY m_key;
        VALUE m_value;
        ENTRY* m_next;
        uint32_t m_hash;
    };

    /// Forward iterator in walking order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ENTRY;
        using difference_type = std::ptrdiff_t;
        using pointer = const ENTRY*;
        using reference = const ENTRY&;

        const_iterator(const SEQ_NAME_TABLE* table, uint32_t bucket, const ENTRY* entry)
            : m_table(table), m_bucket(bucket), m_entry(entry)
        {
            skip_empty_buckets();
        }
        reference operator*() const { return *m_entry; }
        pointer operator->() const { return m_entry; }
        const_iterator& operator++()
        {
            m_entry = m_entry->m_next;
            if (m_entry == nullptr) {
                ++m_bucket;
                skip_empty_buckets();
            }
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_entry == other.m_entry; }
        bool operator!=(const const_iterator& other) const { return m_entry != other.m_entry; }

    private:
        void skip_empty_buckets()
        {
            while (m_entry == nullptr && m_bucket < m_table->m_bucket_count) {
                m_entry = m_table->m_buckets[m_bucket];
                if (m_entry == nullptr) {
                    ++m_bucket;
                }
            }
        }
        const SEQ_NAME_TABLE* m_table;
        uint32_t m_bucket;
        const ENTRY* m_entry;
    };

    SEQ_NAME_TABLE() : m_bucket_count(INITIAL_BUCKET_COUNT), m_entry_count(0),
                       m_buckets(new ENTRY*[INITIAL_BUCKET_COUNT]())
    {
    }
    ~SEQ_NAME_TABLE()
    {
        clear();
        delete[] m_buckets;
    }
    SEQ_NAME_TABLE(const SEQ_NAME_TABLE&) = delete;
    SEQ_NAME_TABLE& operator=(const SEQ_NAME_TABLE&) = delete;

    /// The fixed string hash: h = h ^ ((h << 5) + (h >> 2) + c) over the bytes,
    /// each taken as a signed 8-bit number, in 32-bit unsigned arithmetic.
    static uint32_t hash(std::string_view key)
    {
        uint32_t h = 0;
        for (char c : key) {
            const uint32_t widened = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
            h ^= (h << 5) + (h >> 2) + widened;
        }
        return h;
    }

    uint32_t bucket_count() const { return m_bucket_count; }
    uint32_t size() const { return m_entry_count; }
    bool empty() const { return m_entry_count == 0; }

    bool exists(std::string_view key) const { return find_entry(key) != nullptr; }
    /// As above, with the key's hash() already known: a caller that looks a
    /// key up and then inserts it hashes it once.
    bool exists(std::string_view key, uint32_t key_hash) const { return find_entry(key, key_hash) != nullptr; }

    /// The value held for `key`, or null; never inserts.
    VALUE* find(std::string_view key)
    {
        ENTRY* entry = find_entry(key);
        return entry ? &entry->m_value : nullptr;
    }
    const VALUE* find(std::string_view key) const
    {
        const ENTRY* entry = find_entry(key);
        return entry ? &entry->m_value : nullptr;
    }

    /// The value held for `key`; an absent key is first inserted with an empty
    /// value (no object, 0 or the empty string).
    VALUE& operator[](std::string_view key)
    {
        const uint32_t key_hash = hash(key);
        if (ENTRY* entry = find_entry(key, key_hash)) {
            return entry->m_value;
        }
        return insert_new(key, key_hash);
    }
    /// Inserts `key`, which must be absent, with an empty value; `key_hash`
    /// is its hash().
    VALUE& insert(std::string_view key, uint32_t key_hash) { return insert_new(key, key_hash); }

    /// Applies the growth rule as if the table held `count` entries. Tables
    /// whose final size is known run it once before they are filled.
    void grow_for(uint32_t count)
    {
        const uint32_t wanted = (count / 4) * 5;
        if (wanted > m_bucket_count) {
            rehash(ktl_hash_50_percent_increase_size(wanted));
        }
    }

    /// Removes every entry; the bucket count stays. What pointer values refer
    /// to is not deleted: the owner deletes it first.
    void clear()
    {
        for (uint32_t b = 0; b < m_bucket_count; ++b) {
            ENTRY* entry = m_buckets[b];
            while (entry != nullptr) {
                ENTRY* next = entry->m_next;
                delete entry;
                entry = next;
            }
            m_buckets[b] = nullptr;
        }
        m_entry_count = 0;
    }

    const_iterator begin() const { return const_iterator(this, 0, nullptr); }
    const_iterator end() const { return const_iterator(this, m_bucket_count, nullptr); }

private:
    ENTRY* find_entry(std::string_view key) const { return find_entry(key, hash(key)); }

    ENTRY* find_entry(std::string_view key, uint32_t key_hash) const
    {
        for (ENTRY* entry = m_buckets[key_hash % m_bucket_count]; entry != nullptr; entry = entry->m_next) {
            if (entry->m_hash == key_hash && std::string_view(entry->m_key) == key) {
                return entry;
            }
        }
        return nullptr;
    }

    VALUE& insert_new(std::string_view key, uint32_t key_hash)
    {
        ENTRY*& head = m_buckets[key_hash % m_bucket_count];
        ENTRY* entry = new ENTRY{KEY(key), VALUE(), head, key_hash};
        head = entry;
        ++m_entry_count;
        grow_for(m_entry_count);
        return entry->m_value;
    }

    void rehash(uint32_t new_bucket_count)
    {
        ENTRY** new_buckets = new ENTRY*[new_bucket_count]();
        for (uint32_t b = 0; b < m_bucket_count; ++b) {
            ENTRY* entry = m_buckets[b];
            while (entry != nullptr) {
                ENTRY* next = entry->m_next;
                ENTRY*& head = new_buckets[entry->m_hash % new_bucket_count];
                entry->m_next = head;
                head = entry;
                entry = next;
            }
        }
        delete[] m_buckets;
        m_buckets = new_buckets;
        m_bucket_count = new_bucket_count;
    }

    uint32_t m_bucket_count;
    uint32_t m_entry_count;
    ENTRY** m_buckets;
};

#endif
