// The program model: construction, declarations, numbers and locations.
#include "seq_program.h"

#include "seq_diagnostics.h"

SEQ_SIGNAL_CLASS::SEQ_SIGNAL_CLASS(const std::string& name, uint32_t width)
    : m_name(name), m_width(width), m_order(-1), m_default_signal(nullptr)
{
}

SEQ_SIGNAL::SEQ_SIGNAL(const std::string& name, SEQ_SIGNAL_CLASS* signal_class, uint64_t value)
    : m_name(name), m_signal_class(signal_class), m_value(value)
{
    RAVLIN_CHECK(signal_class);
}

SEQ_PROGRAM::SEQ_PROGRAM(SEQ_SOURCE_FILE* file, const std::string& name, const SEQ_MACRO_TABLE& macros,
                         bool procedures_enabled, uint32_t num_address_bits, uint32_t rom_num_words)
    : m_name(name), m_procedures_enabled(procedures_enabled), m_num_address_bits(num_address_bits),
      m_memory_width(0), m_rom_num_words(rom_num_words), m_macros(macros), m_compiled(false)
{
    RAVLIN_CHECK(file);
    RAVLIN_CHECK(file->is_open());
    // Built last: its first scan may evaluate `if conditions through m_macros.
    m_tokenizer = std::make_unique<SEQ_TOKENIZER>(file, name, *this);
}

SEQ_PROGRAM::~SEQ_PROGRAM()
{
    for (const auto& entry : m_signals) {
        delete entry.m_value;
    }
    for (const auto& entry : m_classes) {
        delete entry.m_value;
    }
}

void SEQ_PROGRAM::declare_class(const std::string& class_name, uint32_t width)
{
    RAVLIN_CHECK(!m_classes.exists(class_name));
    m_classes[class_name] = new SEQ_SIGNAL_CLASS(class_name, width);
}

void SEQ_PROGRAM::declare_signal(const std::string& signal_name, const std::string& class_name,
                                 uint64_t value, bool is_default)
{
    SEQ_SIGNAL*& slot = m_signals[signal_name];
    RAVLIN_CHECK_TEXT(slot == nullptr, "!m_signals.exists(signal_name)");
    SEQ_SIGNAL_CLASS* const* signal_class = m_classes.find(class_name);
    RAVLIN_CHECK_TEXT(signal_class != nullptr, "m_classes.exists(class_name)");
    SEQ_SIGNAL* signal = new SEQ_SIGNAL(signal_name, *signal_class, value);
    slot = signal;
    if (!is_default) {
        return;
    }
    SEQ_SIGNAL_CLASS& owner = **signal_class;
    if (owner.m_default_signal == nullptr) {
        owner.m_default_signal = signal;
        return;
    }
    fail_lines({"Error:" + get_location() + ": Trying to set multiple default signals on Class " + owner.m_name,
                "Error: Current signal: " + signal_name,
                "Error: Pre-existing Default: " + owner.m_default_signal->m_name,
                "Error: A maximum of one default signal is allowed per Class"});
}

void SEQ_PROGRAM::fail_here(std::initializer_list<std::string_view> texts) const
{
    fail_at(get_location(), texts);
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
        if (const std::string* macro_value = m_macros.find(text)) {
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
