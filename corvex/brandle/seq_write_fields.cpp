// The field layouts as a C header and as a SystemVerilog package. Both carry
// the same identifiers and numbers (seq_field_layout.h), in the same order:
// the AC ROM, then the instruction ROM; in each, the ROM's size, then its
// fields from the most significant.
//
// C constants are unsigned hexadecimal or decimal literals ("u"): their type
// grows with the value as far as unsigned long long, so a 64-bit mask needs
// no suffix of its own and a 20-bit one still fits a 16-bit int's platform.
#include "seq_write_fields.h"

#include "seq_diagnostics.h"
#include "seq_field_layout.h"
#include "seq_output_file.h"
#include "seq_program.h"

#include <array>
#include <iterator>

namespace {

const char* const INTRODUCTION[] = {
    "Field layouts of the sequencer's microcode ROMs, written by ravlin: do not edit.",
    "",
    "For each ROM: its address bits (_ADDRBITS), its depth in words (_DEPTH) and",
    "its word width in bits (_WIDTH). For each field of a word, most significant",
    "first: the field's lowest bit (_POS), its width (_WIDTH), its bits in place",
    "in the word (_MASK), the value of each of its signals, and the value of its",
    "default signal (_DEFAULT) when it has one. The field of a word w is",
    "(w & <field>_MASK) >> <field>_POS.",
};

std::array<SEQ_FIELD_LAYOUT, 2> both_layouts(const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program,
                                             const std::string& output)
{
    return {field_layout(ac_program, "SEQ_AC", "AC", output),
            field_layout(inst_program, "SEQ_INST", "Instruction", output)};
}

uint32_t hex_digits(uint32_t bits) { return bits == 0 ? 1 : (bits + 3) / 4; }

/// "Field cmd: bits 19 to 17", with ", no default signal" when so.
std::string field_title(const SEQ_FIELD& field)
{
    const uint32_t high = field.m_position + field.m_width - 1;
    std::string title = "Field " + comment_text(field.m_class_name) + ": ";
    title += field.m_width == 1 ? "bit " + std::to_string(high)
                                : "bits " + std::to_string(high) + " to " + std::to_string(field.m_position);
    return field.m_default < 0 ? title + ", no default signal" : title;
}

/// Whether a name's identifier piece is the name itself, only in upper case;
/// where it is not, a comment beside the signal gives the source's name.
bool piece_shows_name(std::string_view name)
{
    const std::string piece = identifier_piece(name);
    if (piece.size() != name.size()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const char upper = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (piece[i] != upper) {
            return false;
        }
    }
    return true;
}

/// The comment beside a signal: its source name, when the identifier does
/// not show it.
std::string signal_comment(const SEQ_FIELD_SIGNAL& signal)
{
    return piece_shows_name(signal.m_name) ? std::string() : comment_text(signal.m_name);
}

// --- C ------------------------------------------------------------------------

void define_number(SEQ_OUTPUT_FILE& file, const std::string& name, uint32_t value)
{
    file.write_line("#define " + name + " " + std::to_string(value) + "u");
}

void define_hex(SEQ_OUTPUT_FILE& file, const std::string& name, uint32_t bits, uint64_t value,
                std::string_view comment = {})
{
    SEQ_TEXT_BUFFER& line = file.start_line();
    line.append("#define ").append(name).append(" 0x");
    SEQ_PROGRAM::append_hex_digits(line, hex_digits(bits), value);
    line.append('u');
    if (!comment.empty()) {
        line.append(" /* ").append(comment).append(" */");
    }
    file.end_line();
}

void write_c_layout(SEQ_OUTPUT_FILE& file, const SEQ_FIELD_LAYOUT& layout)
{
    file.write_line("/* " + std::string(layout.m_rom) + " ROM */");
    define_number(file, layout.m_prefix + "_ADDRBITS", layout.m_address_bits);
    define_number(file, layout.m_prefix + "_DEPTH", layout.m_depth);
    define_number(file, layout.m_prefix + "_WIDTH", layout.m_width);
    for (const SEQ_FIELD& field : layout.m_fields) {
        file.write_line("");
        file.write_line("/* " + field_title(field) + " */");
        define_number(file, field.m_identifier + "_POS", field.m_position);
        define_number(file, field.m_identifier + "_WIDTH", field.m_width);
        define_hex(file, field.m_identifier + "_MASK", layout.m_width, field.m_mask);
        for (const SEQ_FIELD_SIGNAL& signal : field.m_signals) {
            define_hex(file, signal.m_identifier, field.m_width, signal.m_value, signal_comment(signal));
        }
        if (field.m_default >= 0) {
            file.write_line("#define " + field.m_identifier + "_DEFAULT " +
                            field.m_signals[static_cast<size_t>(field.m_default)].m_identifier);
        }
    }
    file.write_line("");
}

// --- SystemVerilog ------------------------------------------------------------

void param_number(SEQ_OUTPUT_FILE& file, const std::string& name, uint32_t value)
{
    file.write_line("  localparam int " + name + " = " + std::to_string(value) + ";");
}

/// localparam logic [bits-1:0] name = bits'h...;
void param_hex(SEQ_OUTPUT_FILE& file, const std::string& name, uint32_t bits, uint64_t value,
               std::string_view comment = {})
{
    SEQ_TEXT_BUFFER& line = file.start_line();
    line.append("  localparam logic [").append(std::to_string(bits - 1)).append(":0] ").append(name);
    line.append(" = ").append(std::to_string(bits)).append("'h");
    SEQ_PROGRAM::append_hex_digits(line, hex_digits(bits), value);
    line.append(';');
    if (!comment.empty()) {
        line.append("  // ").append(comment);
    }
    file.end_line();
}

std::string lower_case(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

void write_sv_layout(SEQ_OUTPUT_FILE& file, const SEQ_FIELD_LAYOUT& layout)
{
    file.write_line("  // " + std::string(layout.m_rom) + " ROM");
    param_number(file, layout.m_prefix + "_ADDRBITS", layout.m_address_bits);
    param_number(file, layout.m_prefix + "_DEPTH", layout.m_depth);
    param_number(file, layout.m_prefix + "_WIDTH", layout.m_width);
    if (layout.m_width > 0) {
        // Lower case: no identifier of the layout can be the same.
        file.write_line("  typedef logic [" + std::to_string(layout.m_width - 1) + ":0] " +
                        lower_case(layout.m_prefix) + "_word_t;");
    }
    for (const SEQ_FIELD& field : layout.m_fields) {
        file.write_line("");
        file.write_line("  // " + field_title(field));
        param_number(file, field.m_identifier + "_POS", field.m_position);
        param_number(file, field.m_identifier + "_WIDTH", field.m_width);
        param_hex(file, field.m_identifier + "_MASK", layout.m_width, field.m_mask);
        for (const SEQ_FIELD_SIGNAL& signal : field.m_signals) {
            param_hex(file, signal.m_identifier, field.m_width, signal.m_value, signal_comment(signal));
        }
        if (field.m_default >= 0) {
            file.write_line("  localparam logic [" + std::to_string(field.m_width - 1) + ":0] " + field.m_identifier +
                            "_DEFAULT = " + field.m_signals[static_cast<size_t>(field.m_default)].m_identifier + ";");
        }
    }
    file.write_line("");
}

} // namespace

void write_c_fields(SEQ_OUTPUT_FILE& file, const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program)
{
    RAVLIN_CHECK(file.is_open());
    const std::array<SEQ_FIELD_LAYOUT, 2> layouts = both_layouts(ac_program, inst_program, file.name());
    print_info("Writing " + file.name() + " ...");

    file.write_line(std::string("/* ") + INTRODUCTION[0]);
    for (size_t i = 1; i < std::size(INTRODUCTION); ++i) {
        file.write_line(*INTRODUCTION[i] == '\0' ? std::string(" *") : std::string(" * ") + INTRODUCTION[i]);
    }
    file.write_line(" */");
    const std::string guard = c_include_guard(file.name());
    file.write_line("#ifndef " + guard);
    file.write_line("#define " + guard);
    file.write_line("");
    for (const SEQ_FIELD_LAYOUT& layout : layouts) {
        write_c_layout(file, layout);
    }
    file.write_line("#endif");
}

void write_sv_fields(SEQ_OUTPUT_FILE& file, const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program)
{
    RAVLIN_CHECK(file.is_open());
    const std::array<SEQ_FIELD_LAYOUT, 2> layouts = both_layouts(ac_program, inst_program, file.name());
    print_info("Writing " + file.name() + " ...");

    for (const char* line : INTRODUCTION) {
        file.write_line(*line == '\0' ? std::string("//") : "// " + std::string(line));
    }
    file.write_line("package " + sv_package_name(file.name()) + ";");
    // A design uses a few of the numbers; Verilator's -Wall would name every other one.
    file.write_line("  // verilator lint_off UNUSEDPARAM");
    file.write_line("");
    for (const SEQ_FIELD_LAYOUT& layout : layouts) {
        write_sv_layout(file, layout);
    }
    file.write_line("  // verilator lint_on UNUSEDPARAM");
    file.write_line("endpackage");
}
