// SEQ_MACRO_TABLE: the -D macros of the command line, name to value. Both
// programs read it: `if conditions, numbers and bit strings may name a macro.
#ifndef SEQ_MACRO_TABLE_H
#define SEQ_MACRO_TABLE_H

#include "seq_arena.h"
#include "seq_lookup_table.h"

#include <cstdint>
#include <string_view>

class SEQ_MACRO_TABLE {
public:
    /// Defines `name` as `value` (empty when -D gave none), replacing an
    /// earlier definition.
    void define(std::string_view name, std::string_view value);
    /// The value of `name`, or null when it is not defined.
    const std::string_view* find(std::string_view name) const;
    bool exists(std::string_view name) const { return find(name) != nullptr; }
    uint32_t size() const { return m_macros.size(); }
    /// Calls `visit` with every macro's name, in no particular order.
    template <typename VISIT>
    void for_each_name(VISIT visit) const
    {
        m_macros.for_each([&visit](const MACRO& macro) { visit(macro.m_name); });
    }

private:
    struct MACRO {
        std::string_view m_name;
        std::string_view m_value;
    };
    SEQ_ARENA m_arena;
    SEQ_LOOKUP_TABLE<MACRO> m_macros;
};

#endif
