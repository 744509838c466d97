// Warnings about outputs their consumers would reject or change.
#include "seq_check_outputs.h"

#include "seq_diagnostics.h"
#include "seq_program.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

/// The prefix of every label macro, in the C header and the Verilog header.
const std::string MACRO_PREFIX = "__RW_MGR_";
/// What a label gives in the C header besides its address macro: a macro
/// for its word, whose name could be another label's address macro.
const std::string WORD_PREFIX = "CONTENT_";

bool is_c_identifier_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// After the prefix, a C identifier needs only letters, digits and "_" (the
/// characters every C compiler takes); a Verilog macro name may also hold "$".
bool is_c_name(std::string_view label) { return std::all_of(label.begin(), label.end(), is_c_identifier_char); }
bool is_verilog_name(std::string_view label)
{
    return std::all_of(label.begin(), label.end(), [](char c) { return is_c_identifier_char(c) || c == '$'; });
}

void check_macro_name(const SEQ_PROGRAM& program, std::string_view label, bool in_verilog_header)
{
    const bool c_name = is_c_name(label);
    const bool verilog_name = !in_verilog_header || is_verilog_name(label);
    if (c_name && verilog_name) {
        return;
    }
    const std::string macro = quoted(MACRO_PREFIX + std::string(label));
    const std::string what = !verilog_name ? (c_name ? "which is not a Verilog macro name"
                                                     : "which is neither a C identifier nor a Verilog macro name")
                                           : "which is not a C identifier";
    report_warning(SEQ_MESSAGE(program.label_spot(label),
                               {"Label " + quoted(label) + " makes the macro name " + macro + ", " + what})
                       .note("label names of letters, digits and \"_\" alone make valid macro names"));
}

/// An instruction label that is an AC label too: both header sections
/// define its macros.
void check_label_in_both(const SEQ_PROGRAM& inst_program, std::string_view label, const SEQ_PROGRAM& ac_program)
{
    if (!ac_program.m_labels.exists(label)) {
        return;
    }
    report_warning(SEQ_MESSAGE(inst_program.label_spot(label),
                               {"Label " + quoted(label) + " is also a label of the AC program: the C header defines " +
                                quoted(MACRO_PREFIX + std::string(label)) + " and " +
                                quoted(MACRO_PREFIX + WORD_PREFIX + std::string(label)) + " twice"})
                       .note(ac_program.label_spot(label), "the AC program's label " + quoted(label) + " is defined here"));
}

/// A label "CONTENT_<name>" beside a label <name> (of either program): its
/// address macro is the other's word macro.
void check_word_macro_clash(const SEQ_PROGRAM& program, std::string_view label, const SEQ_PROGRAM& ac_program,
                            const SEQ_PROGRAM& inst_program)
{
    if (label.compare(0, WORD_PREFIX.size(), WORD_PREFIX) != 0) {
        return;
    }
    const std::string_view other = label.substr(WORD_PREFIX.size());
    for (const SEQ_PROGRAM* owner : {&ac_program, &inst_program}) {
        if (owner->m_labels.exists(other)) {
            report_warning(SEQ_MESSAGE(program.label_spot(label),
                                       {"Label " + quoted(label) + " makes the macro " +
                                        quoted(MACRO_PREFIX + std::string(label)) +
                                        ", which the C header also defines for the word of label " + quoted(other)})
                               .note(owner->label_spot(other), "label " + quoted(other) + " is defined here"));
            return;
        }
    }
}

void check_rom_init_width(const SEQ_PROGRAM& program, const std::string& rom_init)
{
    if (rom_init.empty() || program.m_memory_width <= SEQ_PROGRAM::ROM_INIT_ELEMENT_BITS) {
        return;
    }
    const std::string element_bits = std::to_string(SEQ_PROGRAM::ROM_INIT_ELEMENT_BITS);
    report_warning(SEQ_MESSAGE(program.template_spot(),
                               {"The words are " + std::to_string(program.m_memory_width) +
                                " bits wide, but the ROM-init source " + quoted(rom_init) + " stores them in " +
                                element_bits + "-bit elements, which keep only the low " + element_bits +
                                " bits of each word"})
                       .note("a template of at most " + element_bits + " bits fits the array"));
}

void check_rom_init_size(const SEQ_PROGRAM& program, const std::string& rom_init)
{
    if (rom_init.empty() || !program.m_instructions.empty()) {
        return;
    }
    report_warning(SEQ_MESSAGE(program.m_tokenizer->end_spot(),
                               {"The program has no instructions, so the ROM-init source " + quoted(rom_init) +
                                " declares an array of no elements, which ISO C does not allow"}));
}

} // namespace

void check_outputs(const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program, const std::string& ac_rom_init,
                   const std::string& inst_rom_init)
{
    // In source order: each program's template, its labels, its end. The C
    // header holds the labels of both programs, the Verilog header those of
    // the instruction program.
    for (const SEQ_PROGRAM* program : {&ac_program, &inst_program}) {
        const bool is_inst = program == &inst_program;
        check_rom_init_width(*program, is_inst ? inst_rom_init : ac_rom_init);
        for (std::string_view label : program->m_labels_in_order) {
            check_macro_name(*program, label, is_inst);
            if (is_inst) {
                check_label_in_both(inst_program, label, ac_program);
            }
            check_word_macro_clash(*program, label, ac_program, inst_program);
        }
        check_rom_init_size(*program, is_inst ? inst_rom_init : ac_rom_init);
    }
}

SEQ_SOURCE_SPOT SEQ_PROGRAM::label_spot(std::string_view label) const
{
    SEQ_SOURCE_SPOT spot;
    // Every LABEL line that made a word is kept, for the map.
    const bool kept = m_tokenizer->find_kept_statement("LABEL", 1, label, spot);
    RAVLIN_CHECK(kept);
    return spot;
}

SEQ_SOURCE_SPOT SEQ_PROGRAM::template_spot() const
{
    SEQ_SOURCE_SPOT spot;
    if (!m_tokenizer->find_kept_statement("TEMPLATE", 0, "TEMPLATE", spot)) {
        spot.m_file = m_name;  // the plain format shows no line
        spot.m_line_index = m_template_line;
    }
    return spot;
}
