// Hints of the GNU message format: the name a mistyped one probably meant,
// and what a number or bit string operand needs. Plain messages show none of
// this, so every function here does nothing in the plain format.
//
// Names are compared by their Damerau-Levenshtein distance (in its optimal
// string alignment form: inserting, deleting or replacing a character, or
// swapping two neighbours, costs 1 each), with letters taken without regard
// to case and the look-alikes O/0 and I/l/1 taken as equal. A name is offered
// when its distance is at most a third of the longer name's length, and at
// least 1; never for two names of one character. Among several, the nearest
// wins, then the one nearest when case and look-alikes count, then the first
// in byte order, so a hint does not depend on the order of a table.
#ifndef SEQ_HINTS_H
#define SEQ_HINTS_H

#include "seq_diagnostics.h"

#include <cstdint>
#include <string>
#include <string_view>

class SEQ_MACRO_TABLE;

/// The distance between two names, as described above; `exact` compares
/// bytes as they are.
uint32_t name_distance(std::string_view a, std::string_view b, bool exact = false);

/// The nearest of the names offered to it.
class SEQ_CLOSEST_NAME {
public:
    explicit SEQ_CLOSEST_NAME(std::string_view name) : m_name(name) {}

    void offer(std::string_view candidate);
    /// Adds "did you mean "<name>"?" to `message` when a name was near enough.
    void add_hint(SEQ_MESSAGE& message) const;
    /// The name it offers; empty when none was near enough.
    std::string_view best() const { return m_found ? std::string_view(m_best) : std::string_view(); }

private:
    std::string_view m_name;
    bool m_found = false;
    uint32_t m_distance = 0;
    uint32_t m_exact_distance = 0;
    std::string m_best;
};

/// The statement keywords, for a hint at a line that starts with none;
/// returns the keyword offered, or an empty text.
std::string add_keyword_hint(SEQ_MESSAGE& message, std::string_view token);

/// Notes for a number operand (a width, an `if condition) that was not
/// accepted: what the macro it names stands for, or the macro it may have
/// meant.
void add_number_notes(SEQ_MESSAGE& message, std::string_view token, const SEQ_MACRO_TABLE& macros);

/// Notes for a bit string that was not accepted: the macro's value, and what
/// the value needs (`width` digits "0" or "1"). `class_name` is the class of
/// a signal value; empty for a pad value.
void add_bit_string_notes(SEQ_MESSAGE& message, std::string_view token, const SEQ_MACRO_TABLE& macros,
                          uint32_t width, std::string_view class_name);

#endif
