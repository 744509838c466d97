// SEQ_MACRO_TABLE: names and values kept in the table's own arena.
#include "seq_macro_table.h"

void SEQ_MACRO_TABLE::define(std::string_view name, std::string_view value)
{
    const uint64_t hash = seq_hash(name);
    if (MACRO* macro = m_macros.find(name, hash)) {
        macro->m_value = m_arena.copy(value);
        return;
    }
    MACRO* macro = m_arena.make<MACRO>(MACRO{m_arena.copy(name), m_arena.copy(value)});
    m_macros.insert(macro, hash);
    m_in_order.push_back(macro);
}

const std::string_view* SEQ_MACRO_TABLE::find(std::string_view name) const
{
    const MACRO* macro = m_macros.find(name);
    return macro != nullptr ? &macro->m_value : nullptr;
}

std::vector<std::pair<std::string_view, std::string_view>> SEQ_MACRO_TABLE::definitions() const
{
    std::vector<std::pair<std::string_view, std::string_view>> list;
    for (const MACRO* macro : m_in_order) {
        list.emplace_back(macro->m_name, macro->m_value);
    }
    return list;
}
