// The statement order of a source, and its declarations: CLASS with its
// DEFINE statements, TEMPLATE, and the bit strings they use.
//
//   source   := header class_block* [TEMPLATE [LABEL*]]
//   header   := NUMBER ...            (the rest of the line is not read)
//   class_block := CLASS line, then DEFINE lines of that class
//
// Every statement handler moves the cursor to the next statement line before
// it enters its declaration. So a class or signal is declared only once its
// whole line is accepted, and an error found after moving (a second default
// signal) names, in the plain format, the line of the statement after it.
// Moving on also evaluates the directives after the statement, whose errors
// thus come first.
//
// Each check reports its error and then, for the GNU format, which carries
// on, skips the statement (see seq_parse_errors.cpp); in the plain format
// the report ends the run.
#include "seq_diagnostics.h"
#include "seq_hints.h"
#include "seq_macro_table.h"
#include "seq_program.h"

namespace {

constexpr uint32_t WIDTH_MIN = 1;
constexpr uint32_t WIDTH_MAX = 64;

std::string unexpected(std::string_view token) { return "Unexpected syntax " + quoted(token); }

/// Where a source is in its statement order: what it takes next.
enum SECTION {
    HEADER,       ///< the header line
    FIRST_CLASS,  ///< a CLASS statement
    CLASSES,      ///< another CLASS, or TEMPLATE
    FIRST_LABEL,  ///< a LABEL statement
    LABELS,       ///< another LABEL
};

} // namespace

void SEQ_PROGRAM::compile()
{
    RAVLIN_CHECK(!m_compiled);
    // Keywords a program that allows procedures would also accept here.
    const std::string procedure_keyword = m_procedures_enabled ? "\"PROCEDURE\" or " : "";
    const std::string expected[] = {
        "Expected keyword \"NUMBER OF ADDRESS BITS\"",
        "Expected keyword \"CLASS\"",
        "Expected keyword \"CLASS\" or \"TEMPLATE\"",
        "Expected keyword " + procedure_keyword + "\"LABEL\"",
        "Expected keyword " + procedure_keyword + "\"LABEL\", or <end of file>",
    };
    SEQ_TOKENIZER& cursor = *m_tokenizer;

    cursor.next_line();
    int section = HEADER;
    // LABEL lines before the template were reported at the first of them.
    bool early_labels = false;
    while (!cursor.eof()) {
        RAVLIN_CHECK_TEXT(!cursor.eol(), "!m_tokenizer->eol()");
        const std::string_view token = cursor.peek();
        if (section >= FIRST_LABEL) {
            RAVLIN_CHECK_TEXT(!(m_procedures_enabled && token == "PROCEDURE"), "Procedure is not supported yet");
        }
        const bool is_class = token == "CLASS";
        const bool is_template = token == "TEMPLATE";
        const bool is_label = token == "LABEL";
        if (section == HEADER && token == "NUMBER") {
            cursor.next_line();
            section = FIRST_CLASS;
        } else if (is_class && (section == FIRST_CLASS || section == CLASSES)) {
            parse_class();
            section = CLASSES;
        } else if (is_template && section == CLASSES) {
            parse_template();
            section = FIRST_LABEL;
        } else if (is_label && section >= FIRST_LABEL) {
            parse_label();
            section = LABELS;
        } else if (is_label && early_labels) {
            skip_statement();
        } else {
            SEQ_MESSAGE message(cursor.spot(token), {unexpected(token), expected[section]});
            const std::string meant = add_keyword_hint(message, token);
            report_error(message);
            recover_from_misplaced_statement(token, meant, section, early_labels);
        }
    }
    m_compiled = true;
}

void SEQ_PROGRAM::recover_from_misplaced_statement(std::string_view token, std::string_view meant, int& section,
                                                   bool& early_labels)
{
    // A statement out of place still counts where it belongs, and a mistyped
    // keyword counts as the one it is near, so that what follows it is no
    // error of its own. A source without its header line goes on as if it
    // had one.
    const bool is_class = token == "CLASS";
    const bool is_template = token == "TEMPLATE";
    const bool like_label = token == "LABEL" || meant == "LABEL";
    const bool like_template = meant == "TEMPLATE";
    if (section == HEADER) {
        section = FIRST_CLASS;
    }
    if (is_class && section == FIRST_CLASS) {
        parse_class();
        section = CLASSES;
    } else if (is_template && section < FIRST_LABEL) {
        parse_template();
        section = FIRST_LABEL;
    } else if (like_template && section < FIRST_LABEL) {
        m_template_failed = true;
        skip_statement();
        section = FIRST_LABEL;
    } else if (like_label && section < FIRST_LABEL) {
        early_labels = true;  // the LABEL lines up to the template are skipped
        skip_statement(true);
    } else if (is_template || like_label || like_template || token == "NUMBER" || meant == "NUMBER") {
        skip_statement(like_label);
    } else {
        // A DEFINE out of place, or a line that may have meant CLASS: before
        // the template it counts as a class block, if a failed one.
        skip_class_block();
        section = section < FIRST_LABEL ? CLASSES : section;
    }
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
        report_error(SEQ_MESSAGE(cursor.spot_after(keyword), {"Missing <class_name>", CLASS_SYNTAX}));
        return skip_class_block();
    }
    const std::string_view class_name = cursor.pop();
    if (m_classes.exists(class_name)) {
        SEQ_MESSAGE message(cursor.spot(class_name), {"Class " + quoted(class_name) + " is already defined", CLASS_SYNTAX});
        add_first_definition(message, "CLASS", 1, class_name);
        report_error(message);
        return skip_class_block();
    }

    if (cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot_after(class_name), {"Missing <class_width>", CLASS_SYNTAX}));
        return skip_class_block();
    }
    const std::string_view width_token = cursor.pop();
    uint32_t width = 0;
    if (!parse_unsigned(width_token, true, WIDTH_MIN, WIDTH_MAX, width)) {
        SEQ_MESSAGE message(cursor.spot(width_token),
                            {"Class width " + quoted(width_token) + " is not an unsigned integer in the range of [1,64]",
                             CLASS_SYNTAX});
        add_number_notes(message, width_token, m_macros);
        report_error(message);
        return skip_class_block();
    }

    uint32_t expanded_width = width;
    uint32_t pad_bit = 0;
    if (!cursor.eol()) {
        const std::string_view expanded_token = cursor.pop();
        if (!parse_unsigned(expanded_token, true, width, WIDTH_MAX, expanded_width)) {
            SEQ_MESSAGE message(cursor.spot(expanded_token),
                                {"Expanded width " + quoted(expanded_token) +
                                     " is not an unsigned integer in the range of [" + std::to_string(width) + ",64]",
                                 CLASS_SYNTAX});
            add_number_notes(message, expanded_token, m_macros);
            report_error(message);
            return skip_class_block();
        }
        if (cursor.eol()) {
            report_error(SEQ_MESSAGE(cursor.spot_after(expanded_token), {"Missing <pad_value>", CLASS_SYNTAX}));
            return skip_class_block();
        }
        const std::string_view pad_token = cursor.pop();
        uint64_t pad_value = 0;
        if (!parse_bit_string(pad_token, true, 1, 1, 0, pad_value)) {
            SEQ_MESSAGE message(cursor.spot(pad_token), {"Pad value " + quoted(pad_token) + " is not a bit", CLASS_SYNTAX});
            add_bit_string_notes(message, pad_token, m_macros, 1, std::string_view());
            report_error(message);
            return skip_class_block();
        }
        pad_bit = static_cast<uint32_t>(pad_value);
        if (!cursor.eol()) {
            report_error(SEQ_MESSAGE(cursor.spot(cursor.peek()), {unexpected(cursor.peek()), CLASS_SYNTAX}));
            return skip_class_block();
        }
    }

    cursor.keep_for_notes();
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
    // Carrying on after an error: the line is skipped, and the class may
    // have lost its default signal with it.
    const auto skip_define = [this, &signal_class]() {
        m_quiet_classes.insert(&signal_class);
        skip_statement();
    };
    const std::string_view keyword = cursor.pop();
    if (cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot_after(keyword), {"Missing <class_name>", DEFINE_SYNTAX}));
        return skip_define();
    }
    const std::string_view scope = cursor.pop();
    if (scope != signal_class.m_name) {
        report_error(SEQ_MESSAGE(cursor.spot(scope), {"Unexpected class name " + quoted(scope),
                                                      "Legal class name in this scope is " + quoted(signal_class.m_name),
                                                      DEFINE_SYNTAX}));
        return skip_define();
    }

    if (cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot_after(scope), {"Missing <signal_name>", DEFINE_SYNTAX}));
        return skip_define();
    }
    const std::string_view signal_name = cursor.pop();
    if (m_signals.exists(signal_name)) {
        SEQ_MESSAGE message(cursor.spot(signal_name),
                            {"Signal name " + quoted(signal_name) + " is already defined", DEFINE_SYNTAX});
        add_first_definition(message, "DEFINE", 2, signal_name);
        report_error(message);
        return skip_define();
    }
    if (cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot_after(signal_name), {"Missing <signal_value>", DEFINE_SYNTAX}));
        return skip_define();
    }
    const std::string_view value_token = cursor.pop();
    uint64_t value = 0;
    if (!parse_bit_string(value_token, true, width, expanded_width, pad_bit, value)) {
        SEQ_MESSAGE message(cursor.spot(value_token), {"Illegal signal value " + quoted(value_token), DEFINE_SYNTAX});
        add_bit_string_notes(message, value_token, m_macros, width, signal_class.m_name);
        report_error(message);
        return skip_define();
    }

    bool is_default = false;
    std::string_view default_token;
    if (!cursor.eol()) {
        default_token = cursor.pop();
        if (default_token != "DEFAULT") {
            SEQ_MESSAGE message(cursor.spot(default_token), {unexpected(default_token), DEFINE_SYNTAX});
            SEQ_CLOSEST_NAME closest(default_token);
            closest.offer("DEFAULT");
            closest.add_hint(message);
            report_error(message);
            return skip_define();
        }
        is_default = true;
    }
    if (!cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot(cursor.peek()), {unexpected(cursor.peek()), DEFINE_SYNTAX}));
        return skip_define();
    }

    // A second default signal is found here but, in the plain format,
    // reported once the cursor has moved on, at the line it moved to.
    const SEQ_SIGNAL* earlier_default = is_default ? signal_class.m_default_signal : nullptr;
    const SEQ_SOURCE_SPOT default_spot = earlier_default != nullptr ? cursor.spot(default_token) : SEQ_SOURCE_SPOT();
    cursor.keep_for_notes();
    cursor.next_line();
    if (earlier_default != nullptr) {
        const std::string class_text = "Trying to set multiple default signals on Class " + std::string(signal_class.m_name);
        const std::string current = "Current signal: " + std::string(signal_name);
        const std::string earlier = "Pre-existing Default: " + std::string(earlier_default->m_name);
        const std::string maximum = "A maximum of one default signal is allowed per Class";
        SEQ_MESSAGE message(default_spot, {class_text, current});
        add_first_definition(message, "DEFINE", 2, earlier_default->m_name, earlier);
        message.note(maximum);
        message.plain_lines({"Error:" + get_location() + ": " + class_text, "Error: " + current, "Error: " + earlier,
                             "Error: " + maximum});
        report_error(message);
        is_default = false;  // carrying on: the first default stays
    }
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
    m_template_line = cursor.get_cur_line();

    if (cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot_after(keyword), {"Missing <class_name>", TEMPLATE_SYNTAX}));
        m_template_failed = true;
        return skip_statement();
    }
    // Summed in 64 bits so that even an absurd number of classes reports its
    // true total.
    uint64_t memory_width = 0;
    while (!cursor.eol()) {
        const std::string_view name = cursor.pop();
        SEQ_SIGNAL_CLASS* found = m_classes.find(name);
        if (found == nullptr && m_failed_names.count(std::string(name)) > 0) {
            continue;  // its CLASS statement failed: its signals are unknown anyway
        }
        if (found == nullptr) {
            SEQ_MESSAGE message(cursor.spot(name), {"Unknown class " + quoted(name), TEMPLATE_SYNTAX});
            add_class_hint(message, name);
            report_error(message);
            m_template_failed = true;
            return skip_statement();
        }
        SEQ_SIGNAL_CLASS& signal_class = *found;
        if (signal_class.m_order >= 0) {
            report_error(SEQ_MESSAGE(cursor.spot(name),
                                     {"Class " + quoted(name) + " is listed more than once in template", TEMPLATE_SYNTAX}));
            m_template_failed = true;
            return skip_statement();
        }
        signal_class.m_order = static_cast<int32_t>(m_template.size());
        m_template.push_back(&signal_class);
        memory_width += signal_class.m_width;
    }
    if (memory_width > WIDTH_MAX) {
        report_error(SEQ_MESSAGE(cursor.spot(keyword), {"The sum of the class widths is " + std::to_string(memory_width) +
                                                        ", which exceeds the maximum of 64"}));
        memory_width = WIDTH_MAX;  // carrying on: the words are not written
    }
    m_memory_width = static_cast<uint32_t>(memory_width);
    m_instruction_signals.reserve(size_t{m_rom_num_words} * m_template.size());
    cursor.keep_for_notes();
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
