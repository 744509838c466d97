// Hints of the GNU message format: near names and what operands need.
#include "seq_hints.h"

#include "seq_macro_table.h"

#include <algorithm>
#include <vector>

namespace {

const std::string_view STATEMENT_KEYWORDS[] = {"NUMBER", "CLASS", "DEFINE", "TEMPLATE", "LABEL"};

char fold(char c)
{
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
    }
    if (c == 'o') {
        return '0';
    }
    return c == 'i' || c == 'l' ? '1' : c;
}

/// The largest distance at which a name of `length` characters (the longer
/// of the two) is offered.
uint32_t distance_limit(size_t length)
{
    return length <= 1 ? 0 : std::max<uint32_t>(1, static_cast<uint32_t>(length / 3));
}

bool is_bit_string(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1' || c == '_'; });
}

size_t digit_count(std::string_view text) { return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != '_'; })); }

/// A name a -D macro could have: they begin with a capital letter.
bool looks_like_macro(std::string_view token) { return !token.empty() && token[0] >= 'A' && token[0] <= 'Z'; }

/// The macro `token` names: a note with its value, which is returned; or,
/// when it names none but looks like a macro, the macro it may have meant.
/// Returns null when `token` is no macro.
const std::string_view* add_macro_notes(SEQ_MESSAGE& message, std::string_view token, const SEQ_MACRO_TABLE& macros)
{
    if (const std::string_view* value = macros.find(token)) {
        message.note(value->empty() ? "macro " + quoted(token) + " is defined without a value"
                                    : "macro " + quoted(token) + " stands for " + quoted(*value));
        return value;
    }
    if (looks_like_macro(token)) {
        SEQ_CLOSEST_NAME closest(token);
        for (const auto& [name, value] : macros.definitions()) {
            closest.offer(name);
        }
        closest.add_hint(message);
        if (closest.best().empty()) {
            message.note("no macro " + quoted(token) + " is defined: -D" + std::string(token) + "=<value> defines one");
        }
    }
    return nullptr;
}

} // namespace

uint32_t name_distance(std::string_view a, std::string_view b, bool exact)
{
    // Three rows of the optimal-string-alignment table: the current one and
    // the two before it (for a swap of neighbours).
    std::vector<uint32_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        previous[j] = static_cast<uint32_t>(j);
    }
    const auto same = [exact](char x, char y) { return exact ? x == y : fold(x) == fold(y); };
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const uint32_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

void SEQ_CLOSEST_NAME::offer(std::string_view candidate)
{
    if (candidate == m_name) {
        return;
    }
    const size_t longer = std::max(candidate.size(), m_name.size());
    const size_t shorter = std::min(candidate.size(), m_name.size());
    const uint32_t limit = distance_limit(longer);
    if (longer - shorter > limit) {
        return;  // the distance is at least the difference in length
    }
    const uint32_t distance = name_distance(m_name, candidate);
    if (distance > limit) {
        return;
    }
    const uint32_t exact_distance = name_distance(m_name, candidate, true);
    if (m_found && (distance != m_distance ? distance > m_distance
                    : exact_distance != m_exact_distance ? exact_distance > m_exact_distance
                                                         : candidate >= m_best)) {
        return;
    }
    m_found = true;
    m_distance = distance;
    m_exact_distance = exact_distance;
    m_best.assign(candidate);
}

void SEQ_CLOSEST_NAME::add_hint(SEQ_MESSAGE& message) const
{
    if (m_found) {
        message.note("did you mean " + quoted(m_best) + "?");
    }
}

std::string add_keyword_hint(SEQ_MESSAGE& message, std::string_view token)
{
    SEQ_CLOSEST_NAME closest(token);
    for (std::string_view keyword : STATEMENT_KEYWORDS) {
        closest.offer(keyword);
    }
    closest.add_hint(message);
    return std::string(closest.best());
}

void add_number_notes(SEQ_MESSAGE& message, std::string_view token, const SEQ_MACRO_TABLE& macros)
{
    if (gnu_diagnostics()) {
        add_macro_notes(message, token, macros);
    }
}

void add_bit_string_notes(SEQ_MESSAGE& message, std::string_view token, const SEQ_MACRO_TABLE& macros,
                          uint32_t width, std::string_view class_name)
{
    if (!gnu_diagnostics()) {
        return;
    }
    const std::string_view* macro_value = add_macro_notes(message, token, macros);
    if (macro_value == nullptr && looks_like_macro(token)) {
        return;  // an undefined macro: the note above says which one was meant
    }
    const std::string_view value = macro_value != nullptr ? *macro_value : token;
    if (class_name.empty()) {
        message.note("a pad value is \"0\" or \"1\"");
        return;
    }
    const std::string needs = "class " + quoted(class_name) + " is " + std::to_string(width) +
                              (width == 1 ? " bit wide: its values are 1 digit" : " bits wide: its values are " +
                                                                                     std::to_string(width) + " digits") +
                              " \"0\" or \"1\"";
    if (!is_bit_string(value)) {
        message.note(needs + " (with any \"_\" between them), and " + quoted(value) + " holds other characters");
    } else {
        message.note(needs + ", and " + quoted(value) + " has " + std::to_string(digit_count(value)));
    }
}
