// The program model: construction, declarations, numbers and locations.
#include "seq_program.h"

#include "seq_diagnostics.h"
#include "seq_macro_table.h"
#include "seq_tokenizer.h"

SEQ_SIGNAL_CLASS::SEQ_SIGNAL_CLASS(std::string_view name, uint32_t width)
    : m_name(name), m_width(width), m_value_width(width), m_pad_bit(0), m_order(-1), m_default_signal(nullptr),
      m_first_signal(nullptr), m_last_signal(nullptr)
{
}

SEQ_SIGNAL::SEQ_SIGNAL(std::string_view name, SEQ_SIGNAL_CLASS* signal_class, uint64_t value)
    : m_name(name), m_signal_class(signal_class), m_value(value), m_next_in_class(nullptr)
{
    RAVLIN_CHECK(signal_class);
}

SEQ_PROGRAM::SEQ_PROGRAM(SEQ_SOURCE_FILE* file, const std::string& name, const SEQ_MACRO_TABLE& macros,
                         bool procedures_enabled, uint32_t num_address_bits, uint32_t rom_num_words)
    : m_name(name), m_procedures_enabled(procedures_enabled), m_num_address_bits(num_address_bits),
      m_memory_width(0), m_rom_num_words(rom_num_words), m_macros(macros), m_template_line(0), m_compiled(false)
{
    RAVLIN_CHECK(file);
    RAVLIN_CHECK(file->is_open());
    // Room for a full ROM at once, rather than a dozen reallocations as the
    // words are assembled.
    m_instructions.reserve(rom_num_words);
    m_instruction_lines.reserve(rom_num_words);
    m_instruction_named.reserve(rom_num_words);
    m_labels_in_order.reserve(rom_num_words);
    // Built last: its first scan may evaluate `if conditions through m_macros.
    m_tokenizer = std::make_unique<SEQ_TOKENIZER>(file, name, *this);
}

SEQ_SIGNAL_CLASS* SEQ_PROGRAM::declare_class(std::string_view class_name, uint32_t width)
{
    const uint64_t hash = seq_hash(class_name);
    // Fixed report text: it reads exists(); the lookup here reuses the hash.
    RAVLIN_CHECK_TEXT(m_classes.find(class_name, hash) == nullptr, "!m_classes.exists(class_name)");
    SEQ_SIGNAL_CLASS* signal_class = m_arena.make<SEQ_SIGNAL_CLASS>(m_arena.copy(class_name), width);
    m_classes.insert(signal_class, hash);
    return signal_class;
}

void SEQ_PROGRAM::declare_signal(std::string_view signal_name, std::string_view class_name, uint64_t value,
                                 bool is_default)
{
    const uint64_t hash = seq_hash(signal_name);
    // Fixed report texts, as in declare_class.
    RAVLIN_CHECK_TEXT(m_signals.find(signal_name, hash) == nullptr, "!m_signals.exists(signal_name)");
    SEQ_SIGNAL_CLASS* signal_class = m_classes.find(class_name);
    RAVLIN_CHECK_TEXT(signal_class != nullptr, "m_classes.exists(class_name)");
    SEQ_SIGNAL* signal = m_arena.make<SEQ_SIGNAL>(m_arena.copy(signal_name), signal_class, value);
    m_signals.insert(signal, hash);
    if (signal_class->m_last_signal == nullptr) {
        signal_class->m_first_signal = signal;
    } else {
        signal_class->m_last_signal->m_next_in_class = signal;
    }
    signal_class->m_last_signal = signal;
    if (is_default) {
        // The parser reports a second default signal before it declares one.
        RAVLIN_CHECK(signal_class->m_default_signal == nullptr);
        signal_class->m_default_signal = signal;
    }
}

void SEQ_PROGRAM::link_ac_program(const SEQ_PROGRAM& ac_program)
{
    m_ac_program = &ac_program;
    m_failed_names.insert(ac_program.m_failed_labels.begin(), ac_program.m_failed_labels.end());
}

std::string SEQ_PROGRAM::get_location() const
{
    return format_location(m_name, m_tokenizer->get_cur_line());
}

bool SEQ_PROGRAM::parse_unsigned(std::string_view text, bool use_macros, uint32_t min, uint32_t max,
                                 uint32_t& value) const
{
    value = 0;
    if (use_macros) {
        if (const std::string_view* macro_value = m_macros.find(text)) {
            text = *macro_value;  // one level only: a value naming a macro is not looked up again
        }
    }
    if (text.empty()) {
        return false;
    }
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
        // A number beyond 32 bits is rejected rather than wrapped, so that
        // 4294967297 never silently reads as 1.
        if (number > 0xFFFFFFFFu) {
            return false;
        }
    }
    value = static_cast<uint32_t>(number);
    return min <= value && value <= max;
}
