// The statement order of a source, and its declarations: CLASS with its
// DEFINE statements, TEMPLATE, and the bit strings they use.
//
//   source   := header class_block* [TEMPLATE [LABEL*]]
//   header   := NUMBER ...            (the rest of the line is not read)
//   class_block := CLASS line, then DEFINE lines of that class
//
// Every statement handler moves the cursor to the next statement line before
// it enters its declaration. So a class or signal is declared only once its
// whole line is accepted, and an error found while declaring (a second default
// signal) names the line of the statement after it. Moving on also evaluates
// the directives after the statement, whose errors thus come first.
#include "seq_diagnostics.h"
#include "seq_macro_table.h"
#include "seq_program.h"


namespace {

constexpr uint32_t WIDTH_MIN = 1;
constexpr uint32_t WIDTH_MAX = 64;

std::string unexpected(std::string_view token) { return "Unexpected syntax " + quoted(token); }

} // namespace

void SEQ_PROGRAM::compile()
{
    RAVLIN_CHECK(!m_compiled);
    // Keywords a program that allows procedures would also accept here.
    const std::string procedure_keyword = m_procedures_enabled ? "\"PROCEDURE\" or " : "";
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    const auto first_token = [&cursor]() {
        RAVLIN_CHECK_TEXT(!cursor.eol(), "!m_tokenizer->eol()");
        return cursor.peek();
    };

    cursor.next_line();
    if (!cursor.eof()) {
        const std::string_view token = first_token();
        if (token != "NUMBER") {
            fail_here({unexpected(token), "Expected keyword \"NUMBER OF ADDRESS BITS\""});
        }
        cursor.next_line();
    }

    bool any_class = false;
    while (!cursor.eof()) {
        const std::string_view token = first_token();
        if (token != "CLASS") {
            if (!any_class) {
                fail_here({unexpected(token), "Expected keyword \"CLASS\""});
            }
            break;
        }
        parse_class();
        any_class = true;
    }

    if (!cursor.eof()) {
        const std::string_view token = first_token();
        if (token != "TEMPLATE") {
            fail_here({unexpected(token), "Expected keyword \"CLASS\" or \"TEMPLATE\""});
        }
        parse_template();
    }

    bool any_label = false;
    while (!cursor.eof()) {
        const std::string_view token = first_token();
        RAVLIN_CHECK_TEXT(!(m_procedures_enabled && token == "PROCEDURE"), "Procedure is not supported yet");
        if (token != "LABEL") {
            if (!any_label) {
                fail_here({unexpected(token), "Expected keyword " + procedure_keyword + "\"LABEL\""});
            }
            break;
        }
        parse_label();
        any_label = true;
    }

    if (!cursor.eof()) {
        fail_here({unexpected(first_token()), "Expected keyword " + procedure_keyword + "\"LABEL\", or <end of file>"});
    }
    m_compiled = true;
}

constexpr std::string_view CLASS_SYNTAX = "Syntax: CLASS <class_name> <class_width> [<expanded_width> <pad_value>]";

void SEQ_PROGRAM::parse_class()
{
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    RAVLIN_CHECK_TEXT(!cursor.eof(), "!m_tokenizer->eof()");
    RAVLIN_CHECK_TEXT(!cursor.eol(), "!m_tokenizer->eol()");
    const std::string_view keyword = cursor.pop();
    // Fixed report text: it still shows the keyword taken inside the check.
    RAVLIN_CHECK_TEXT(keyword == "CLASS", "m_tokenizer->pop().compare(\"CLASS\") == 0");

    if (cursor.eol()) {
        fail_here({"Missing <class_name>", CLASS_SYNTAX});
    }
    const std::string_view class_name = cursor.pop();
    if (m_classes.exists(class_name)) {
        fail_here({"Class " + quoted(class_name) + " is already defined", CLASS_SYNTAX});
    }

    if (cursor.eol()) {
        fail_here({"Missing <class_width>", CLASS_SYNTAX});
    }
    const std::string_view width_token = cursor.pop();
    uint32_t width = 0;
    if (!parse_unsigned(width_token, true, WIDTH_MIN, WIDTH_MAX, width)) {
        fail_here({"Class width " + quoted(width_token) + " is not an unsigned integer in the range of [1,64]",
                   CLASS_SYNTAX});
    }

    uint32_t expanded_width = width;
    uint32_t pad_bit = 0;
    if (!cursor.eol()) {
        const std::string_view expanded_token = cursor.pop();
        if (!parse_unsigned(expanded_token, true, width, WIDTH_MAX, expanded_width)) {
            fail_here({"Expanded width " + quoted(expanded_token) + " is not an unsigned integer in the range of [" +
                           std::to_string(width) + ",64]",
                       CLASS_SYNTAX});
        }
        if (cursor.eol()) {
            fail_here({"Missing <pad_value>", CLASS_SYNTAX});
        }
        const std::string_view pad_token = cursor.pop();
        uint64_t pad_value = 0;
        if (!parse_bit_string(pad_token, true, 1, 1, 0, pad_value)) {
            fail_here({"Pad value " + quoted(pad_token) + " is not a bit", CLASS_SYNTAX});
        }
        pad_bit = static_cast<uint32_t>(pad_value);
        if (!cursor.eol()) {
            fail_here({unexpected(cursor.peek()), CLASS_SYNTAX});
        }
    }

    cursor.next_line();
    SEQ_SIGNAL_CLASS& signal_class = *declare_class(class_name, expanded_width);
    signal_class.m_value_width = width;
    signal_class.m_pad_bit = pad_bit;

    while (!cursor.eof()) {
        RAVLIN_CHECK_TEXT(!cursor.eol(), "!m_tokenizer->eol()");
        if (cursor.peek() != "DEFINE") {
            break;
        }
        parse_define(signal_class, width, expanded_width, pad_bit);
    }
}

constexpr std::string_view DEFINE_SYNTAX = "Syntax: DEFINE <class_name> <signal_name> <signal_value> [<DEFAULT>]";

void SEQ_PROGRAM::parse_define(const SEQ_SIGNAL_CLASS& signal_class, uint32_t width, uint32_t expanded_width,
                               uint32_t pad_bit)
{
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    cursor.pop();  // DEFINE
    if (cursor.eol()) {
        fail_here({"Missing <class_name>", DEFINE_SYNTAX});
    }
    const std::string_view scope = cursor.pop();
    if (scope != signal_class.m_name) {
        fail_here({"Unexpected class name " + quoted(scope),
                   "Legal class name in this scope is " + quoted(signal_class.m_name), DEFINE_SYNTAX});
    }

    if (cursor.eol()) {
        fail_here({"Missing <signal_name>", DEFINE_SYNTAX});
    }
    const std::string_view signal_name = cursor.pop();
    if (m_signals.exists(signal_name)) {
        fail_here({"Signal name " + quoted(signal_name) + " is already defined", DEFINE_SYNTAX});
    }
    if (cursor.eol()) {
        fail_here({"Missing <signal_value>", DEFINE_SYNTAX});
    }
    const std::string_view value_token = cursor.pop();
    uint64_t value = 0;
    if (!parse_bit_string(value_token, true, width, expanded_width, pad_bit, value)) {
        fail_here({"Illegal signal value " + quoted(value_token), DEFINE_SYNTAX});
    }

    bool is_default = false;
    if (!cursor.eol()) {
        const std::string_view keyword = cursor.pop();
        if (keyword != "DEFAULT") {
            fail_here({unexpected(keyword), DEFINE_SYNTAX});
        }
        is_default = true;
    }
    if (!cursor.eol()) {
        fail_here({unexpected(cursor.peek()), DEFINE_SYNTAX});
    }

    cursor.next_line();
    declare_signal(signal_name, signal_class.m_name, value, is_default);
}

constexpr std::string_view TEMPLATE_SYNTAX = "Syntax: TEMPLATE <class_name>[.<class_name>]...";

void SEQ_PROGRAM::parse_template()
{
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    RAVLIN_CHECK_TEXT(!cursor.eof(), "!m_tokenizer->eof()");
    RAVLIN_CHECK_TEXT(!cursor.eol(), "!m_tokenizer->eol()");
    const std::string_view keyword = cursor.pop();
    // Fixed report text: it still shows the keyword taken inside the check.
    RAVLIN_CHECK_TEXT(keyword == "TEMPLATE", "m_tokenizer->pop().compare(\"TEMPLATE\") == 0");

    if (cursor.eol()) {
        fail_here({"Missing <class_name>", TEMPLATE_SYNTAX});
    }
    // Summed in 64 bits so that even an absurd number of classes reports its
    // true total.
    uint64_t memory_width = 0;
    while (!cursor.eol()) {
        const std::string_view name = cursor.pop();
        SEQ_SIGNAL_CLASS* found = m_classes.find(name);
        if (found == nullptr) {
            fail_here({"Unknown class " + quoted(name), TEMPLATE_SYNTAX});
        }
        SEQ_SIGNAL_CLASS& signal_class = *found;
        if (signal_class.m_order >= 0) {
            fail_here({"Class " + quoted(name) + " is listed more than once in template", TEMPLATE_SYNTAX});
        }
        signal_class.m_order = static_cast<int32_t>(m_template.size());
        m_template.push_back(&signal_class);
        memory_width += signal_class.m_width;
    }
    if (memory_width > WIDTH_MAX) {
        fail_here({"The sum of the class widths is " + std::to_string(memory_width) + ", which exceeds the maximum of 64"});
    }
    m_memory_width = static_cast<uint32_t>(memory_width);
    cursor.next_line();
}

bool SEQ_PROGRAM::parse_bit_string(std::string_view token, bool allow_macros, uint32_t width, uint32_t pad_width,
                                   uint32_t pad_bit, uint64_t& result) const
{
    RAVLIN_CHECK(width >= WIDTH_MIN);
    RAVLIN_CHECK(width <= WIDTH_MAX);
    RAVLIN_CHECK(pad_width >= width);
    RAVLIN_CHECK(pad_width <= WIDTH_MAX);
    RAVLIN_CHECK(pad_bit == 0 || pad_bit == 1);

    result = 0;
    if (allow_macros) {
        if (const std::string_view* macro_value = m_macros.find(token)) {
            token = *macro_value;  // one level only
        }
    }
    // One pass: "_" is skipped, anything but "0" and "1" fails, and the digits
    // must number exactly `width`.
    uint64_t digits_value = 0;
    uint32_t digits = 0;
    for (char c : token) {
        if (c == '_') {
            continue;
        }
        if (c != '0' && c != '1') {
            return false;
        }
        digits_value = digits_value * 2 + static_cast<uint64_t>(c - '0');
        ++digits;
    }
    if (digits != width) {
        return false;
    }
    for (uint32_t i = width; i < pad_width; ++i) {
        result = result * 2 + pad_bit;
    }
    // A 64-bit value has no pad bits; shifting by 64 would be undefined.
    result = width >= WIDTH_MAX ? digits_value : (result << width) | digits_value;
    return true;
}
