// SEQ_MACRO_TABLE: the -D macros of the command line, name to value. Both
// programs read it: `if conditions, numbers and bit strings may name a macro.
#ifndef SEQ_MACRO_TABLE_H
#define SEQ_MACRO_TABLE_H

#include "seq_arena.h"
#include "seq_lookup_table.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class SEQ_MACRO_TABLE {
public:
    /// Defines `name` as `value` (empty when -D gave none), replacing an
    /// earlier definition.
    void define(std::string_view name, std::string_view value);
    /// The value of `name`, or null when it is not defined.
    const std::string_view* find(std::string_view name) const;
    bool exists(std::string_view name) const { return find(name) != nullptr; }
    uint32_t size() const { return m_macros.size(); }
    /// Every macro as (name, value), in the order each was first defined.
    std::vector<std::pair<std::string_view, std::string_view>> definitions() const;

private:
    struct MACRO {
        std::string_view m_name;
        std::string_view m_value;
    };
    SEQ_ARENA m_arena;
    SEQ_LOOKUP_TABLE<MACRO> m_macros;
    std::vector<const MACRO*> m_in_order;  ///< the lookup table keeps no order
};

#endif
