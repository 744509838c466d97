// LABEL statements: one instruction word per line.
//
//   LABEL <label_name> <signal_name>[ | <signal_name>]...
//
// A line names at most one signal per template class; every class it does not
// name takes its default signal. The word packs the chosen values with the
// template's first class in the most significant bits. Words take consecutive
// addresses from 0; the label "__NL" marks an instruction without a name.
#include "seq_diagnostics.h"
#include "seq_program.h"

namespace {

/// The label of instructions that get no name (no header line, no AC signal).
constexpr std::string_view UNNAMED_LABEL = "__NL";

/// `word` shifted left by `width` bits with the low `width` bits of `value`
/// in the freed bits. A 64-bit field is the whole word (shifting a 64-bit
/// value by 64 is undefined in C++, so it is handled apart).
uint64_t append_field(uint64_t word, uint32_t width, uint64_t value)
{
    if (width >= 64) {
        return value;
    }
    const uint64_t mask = (uint64_t{1} << width) - 1;
    return (word << width) | (value & mask);
}

} // namespace

constexpr std::string_view LABEL_SYNTAX = "Syntax: LABEL <label_name> <signal_name>[ | <signal_name>]...";

void SEQ_PROGRAM::parse_label()
{
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    RAVLIN_CHECK_TEXT(!cursor.eof(), "!m_tokenizer->eof()");
    RAVLIN_CHECK_TEXT(!cursor.eol(), "!m_tokenizer->eol()");
    const std::string_view instruction_string = cursor.pop();
    RAVLIN_CHECK((instruction_string.compare("LABEL")) == 0);

    if (cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot_after(instruction_string), {"Missing <label_name>", LABEL_SYNTAX}));
        return skip_statement();
    }
    const std::string_view label = cursor.pop();
    const uint32_t label_hash = m_labels.hash(label);
    if (m_labels.exists(label, label_hash)) {
        SEQ_MESSAGE message(cursor.spot(label), {"Label " + quoted(label) + " is already defined", LABEL_SYNTAX});
        add_first_definition(message, "LABEL", 1, label);
        report_error(message);
        return skip_statement();
    }

    std::vector<SEQ_SIGNAL*>& inst_signals = m_inst_signals;
    if (!parse_instruction_signals(inst_signals, LABEL_SYNTAX)) {
        return skip_statement();
    }
    uint64_t named = 0;
    // A valid template has at most 64 classes; the bound keeps the shift
    // defined even for a template already reported as too wide.
    for (size_t i = 0; i < inst_signals.size() && i < 64; ++i) {
        if (inst_signals[i] != nullptr) {
            named |= uint64_t{1} << i;
        }
    }
    uint64_t word = 0;
    if (!build_instruction_word(inst_signals, LABEL_SYNTAX, word)) {
        return skip_statement();
    }

    if (label != UNNAMED_LABEL) {
        const std::string_view name = m_arena.copy(label);
        m_labels.insert(name, label_hash) = SEQ_LABEL{m_instructions.size(), word};
        m_labels_in_order.push_back(name);
    }
    m_instructions.push_back(word);
    m_instruction_lines.push_back(cursor.get_cur_line());
    m_instruction_signals.insert(m_instruction_signals.end(), inst_signals.begin(), inst_signals.end());
    m_instruction_named.push_back(named);
    cursor.keep_current_line();  // the map shows it
    // Lines that failed would have taken addresses too.
    if (m_instructions.size() + m_failed_words > m_rom_num_words && !m_capacity_reported) {
        report_error(SEQ_MESSAGE(cursor.spot(instruction_string),
                                 {"The number of instructions exceed the ROM capacity of " +
                                  std::to_string(m_rom_num_words)}));
        m_capacity_reported = true;
    }
    cursor.next_line();
}

bool SEQ_PROGRAM::parse_instruction_signals(std::vector<SEQ_SIGNAL*>& inst_signals, std::string_view syntax)
{
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    RAVLIN_CHECK_TEXT(!cursor.eof(), "!m_tokenizer->eof()");
    if (cursor.eol()) {
        report_error(SEQ_MESSAGE(cursor.spot_after(cursor.line_token(1)), {"Missing <signal_name>", std::string(syntax)}));
        return false;
    }
    inst_signals.assign(m_template.size(), nullptr);
    // A signal whose class a failed template may have left out: the line is
    // checked on, but makes no word.
    bool complete = true;
    while (!cursor.eol()) {
        const std::string_view name = cursor.pop();
        SEQ_SIGNAL* signal = m_signals.find(name);
        if (signal == nullptr) {
            if (m_failed_names.insert(std::string(name)).second) {
                SEQ_MESSAGE message(cursor.spot(name), {"Unknown signal " + quoted(name), std::string(syntax)});
                add_signal_hint(message, name);
                report_error(message);
            }
            return false;
        }
        if (signal->get_order() < 0) {
            if (m_template_failed) {
                complete = false;
                continue;
            }
            if (!m_classes_not_in_template.insert(signal->m_signal_class).second) {
                return false;
            }
            report_error(SEQ_MESSAGE(cursor.spot(name), {"Class " + quoted(signal->m_signal_class->m_name) +
                                                             " of signal " + quoted(name) + " is not declared in template",
                                                         std::string(syntax)}));
            return false;
        }
        RAVLIN_CHECK(signal->get_order() < (int)inst_signals.size());
        SEQ_SIGNAL*& slot = inst_signals[signal->get_order()];
        if (slot != nullptr) {
            // The mixed quotes of the second name are the message's own.
            report_error(SEQ_MESSAGE(cursor.spot(name),
                                     {"More than one signal for class " + quoted(signal->m_signal_class->m_name) +
                                          " is specified",
                                      "The signals are: \"" + std::string(slot->m_name) + "\", '" + std::string(name) + "\"",
                                      std::string(syntax)}));
            return false;
        }
        slot = signal;
    }
    return complete;
}

bool SEQ_PROGRAM::build_instruction_word(std::vector<SEQ_SIGNAL*>& inst_signals, std::string_view syntax,
                                         uint64_t& word)
{
    word = 0;
    for (size_t i = 0; i < inst_signals.size(); ++i) {
        const SEQ_SIGNAL_CLASS& signal_class = *m_template[i];
        if (inst_signals[i] == nullptr) {
            inst_signals[i] = signal_class.m_default_signal;
            if (inst_signals[i] == nullptr) {
                if (!m_quiet_classes.insert(&signal_class).second) {
                    return false;
                }
                SEQ_MESSAGE message(m_tokenizer->spot(m_tokenizer->line_token(0)),
                                    {"No signal is specified for class " + quoted(signal_class.m_name),
                                     std::string(syntax)});
                message.note("class " + quoted(signal_class.m_name) +
                             " has no DEFAULT signal: every LABEL line names one of its signals");
                report_error(message);
                return false;
            }
        }
        word = append_field(word, signal_class.m_width, inst_signals[i]->m_value);
    }
    return true;
}
