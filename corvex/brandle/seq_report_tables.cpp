// The tables of the HTML report: a ROM's geometry, its classes, its labels
// and its contents. Every table has header cells for its columns and, where
// a row is about one thing, for its row; every text from a source goes
// through html_text.
#include "seq_report.h"

#include "seq_output_file.h"
#include "seq_program.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string code(const std::string& html) { return "<code>" + html + "</code>"; }

std::string fact(const std::string& name, const std::string& html)
{
    return "<tr><th scope=\"row\">" + name + "</th><td>" + html + "</td></tr>";
}

std::string plural(size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string address_text(const SEQ_REPORT_ROM& rom, uint32_t address)
{
    return hex_value(address, rom.m_program.m_num_address_bits);
}

/// A link to word `address` of `rom`, named after its label.
std::string word_link(const SEQ_REPORT_ROM& rom, uint32_t address)
{
    return "<a href=\"#" + word_id(rom, address) + "\">" + html_text(word_name(rom, address)) + "</a>";
}

/// The binary encoding of a signal, its pad bits (if any) apart.
std::string encoding(const SEQ_FIELD& field, uint64_t value)
{
    const std::string bits = binary_value(value, field.m_width);
    if (field.m_pad_width == 0) {
        return code(bits);
    }
    return code("<span class=\"pad\">" + bits.substr(0, field.m_pad_width) + "</span>" + bits.substr(field.m_pad_width));
}

/// Whether the field is the instruction ROM's "ac" field.
bool is_ac_field(const SEQ_REPORT_ROM& rom, size_t index) { return rom.m_ac_field == static_cast<int>(index); }

} // namespace

void write_geometry(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom)
{
    const SEQ_PROGRAM& program = rom.m_program;
    const size_t used = program.m_instructions.size();
    const uint32_t depth = program.m_rom_num_words;
    const uint32_t width = program.m_memory_width;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%g", static_cast<double>(used) * 100 / depth);

    file.write_line("<table class=\"facts\">");
    file.write_line("<caption>The " + rom.m_title + " at a glance</caption>");
    file.write_line("<tbody>");
    file.write_line(fact("Source", code(html_text(program.m_name))));
    file.write_line(fact("Address bits", std::to_string(program.m_num_address_bits)));
    file.write_line(fact("Depth", plural(depth, "word", "words")));
    file.write_line(fact("Word width", plural(width, "bit", "bits") + " (" +
                                           plural((width + 7) / 8, "byte", "bytes") + " in a ROM image record)"));
    file.write_line(fact("Fields", std::to_string(rom.m_layout.m_fields.size())));
    std::string used_text = std::to_string(used) + " of " + std::to_string(depth) + " (" + percent + "%)";
    if (used > 0) {
        used_text += ": addresses " + address_text(rom, 0) + " to " + address_text(rom, static_cast<uint32_t>(used - 1));
    }
    file.write_line(fact("Words used", used_text));
    const std::string free_text = used == depth ? std::string("none")
                                                : std::to_string(depth - used) + ": addresses " +
                                                      address_text(rom, static_cast<uint32_t>(used)) + " to " +
                                                      address_text(rom, depth - 1) + ", each written as 0";
    file.write_line(fact("Free words", free_text));
    const size_t unnamed = static_cast<size_t>(std::count(rom.m_labels.begin(), rom.m_labels.end(), std::string_view()));
    file.write_line(fact("Labels", plural(used - unnamed, "named word", "named words") + ", " +
                                       std::to_string(unnamed) + " unnamed (" + code("__NL") + ")"));
    file.write_line("</tbody>");
    file.write_line("</table>");
}

void write_class_table(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom, const SEQ_REPORT_ROM& ac)
{
    const std::vector<SEQ_FIELD>& fields = rom.m_layout.m_fields;
    if (fields.empty()) {
        file.write_line("<p>No classes in a template.</p>");
        return;
    }
    file.write_line("<table class=\"classes\">");
    file.write_line("<caption>The classes of the " + rom.m_title +
                    "'s template, most significant first, with their signals</caption>");
    file.write_line("<thead><tr><th scope=\"col\">Class</th><th scope=\"col\">Bits</th><th scope=\"col\">Signal</th>"
                    "<th scope=\"col\">Binary</th><th scope=\"col\">Hex</th><th scope=\"col\">Default</th></tr></thead>");
    for (size_t index = 0; index < fields.size(); ++index) {
        const SEQ_FIELD& field = fields[index];
        const size_t rows = std::max<size_t>(field.m_signals.size(), 1);
        const std::string span = rows > 1 ? " rowspan=\"" + std::to_string(rows) + "\"" : std::string();
        const uint32_t high = field.m_position + field.m_width - 1;
        std::string bits = bit_range(high, field.m_position) + "<br>" + plural(field.m_width, "bit", "bits");
        if (field.m_pad_width > 0) {
            bits += "<br>top " + plural(field.m_pad_width, "pad bit", "pad bits") + ", always " +
                    std::to_string(field.m_pad_bit);
        }
        file.write_line("<tbody class=\"class\" data-class=\"" + html_text(field.m_class_name) + "\">");
        std::string row = "<tr><th scope=\"rowgroup\"" + span + ">" + html_text(field.m_class_name) + "</th><td" +
                          span + ">" + bits + "</td>";
        if (field.m_signals.empty()) {
            file.write_line(row + "<td colspan=\"4\">no signals</td></tr>");
        }
        for (size_t i = 0; i < field.m_signals.size(); ++i) {
            const SEQ_FIELD_SIGNAL& signal = field.m_signals[i];
            const std::string name = is_ac_field(rom, index) && signal.m_value < ac.m_labels.size()
                                         ? word_link(ac, static_cast<uint32_t>(signal.m_value))
                                         : html_text(signal.m_name);
            row += "<td class=\"sig\">" + name + "</td><td class=\"bin\">" + encoding(field, signal.m_value) +
                   "</td><td class=\"hex\">" + code(hex_value(signal.m_value, field.m_width)) + "</td><td>" +
                   (static_cast<int>(i) == field.m_default ? "<strong>default</strong>" : "") + "</td></tr>";
            file.write_line(row);
            row = "<tr>";
        }
        file.write_line("</tbody>");
    }
    file.write_line("</table>");
}

void write_label_index(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom)
{
    std::vector<std::pair<std::string_view, uint32_t>> labels;
    for (uint32_t address = 0; address < rom.m_labels.size(); ++address) {
        if (!rom.m_labels[address].empty()) {
            labels.emplace_back(rom.m_labels[address], address);
        }
    }
    if (labels.empty()) {
        file.write_line("<p>No labels.</p>");
        return;
    }
    std::sort(labels.begin(), labels.end());
    file.write_line("<ul class=\"label-index\">");
    for (const auto& [label, address] : labels) {
        file.write_line("<li>" + word_link(rom, address) + " <code class=\"addr\">" + address_text(rom, address) +
                        "</code></li>");
    }
    file.write_line("</ul>");
}

void write_contents(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom, const SEQ_REPORT_ROM& ac,
                    const SEQ_REPORT_ROM& inst)
{
    const SEQ_PROGRAM& program = rom.m_program;
    const std::vector<SEQ_FIELD>& fields = rom.m_layout.m_fields;
    const bool is_ac = &rom == &ac;
    if (program.m_instructions.empty()) {
        file.write_line("<p>No words: every word of the ROM is free.</p>");
        return;
    }
    file.write_line("<p class=\"legend\">One row per word, with each field decoded to the signal that built it. A "
                    "field marked <abbr class=\"mark\" title=\"taken by default\">def</abbr> took its class's default; "
                    "the others the LABEL line named. <i>(also …)</i> lists other signals of the class with the same "
                    "value." +
                    std::string(is_ac ? " <i>Used by</i> links to the instruction words that name the word's label."
                                      : std::string()) +
                    "</p>");
    file.write_line("<div class=\"scroll\" role=\"region\" aria-labelledby=\"" + rom.m_id + "-contents\" tabindex=\"0\">");
    file.write_line("<table class=\"contents\">");
    std::string header = "<thead><tr><th scope=\"col\">Address</th><th scope=\"col\">Label</th><th scope=\"col\">Word</th>";
    for (const SEQ_FIELD& field : fields) {
        header += "<th scope=\"col\" class=\"field\">" + html_text(field.m_class_name) + "<br><span class=\"bits\">" +
                  bit_range(field.m_position + field.m_width - 1, field.m_position) + "</span></th>";
    }
    header += "<th scope=\"col\">Source</th>";
    header += is_ac ? "<th scope=\"col\">Used by</th></tr></thead>" : "</tr></thead>";
    file.write_line(header);
    file.write_line("<tbody>");
    const size_t slots = fields.size();
    for (uint32_t address = 0; address < program.m_instructions.size(); ++address) {
        const std::string_view label = rom.m_labels[address];
        std::string row = "<tr id=\"" + word_id(rom, address) + "\"><th scope=\"row\">" +
                          code(address_text(rom, address)) + "</th>";
        row += label.empty() ? "<td class=\"label unnamed\">__NL</td>" : "<td class=\"label\">" + html_text(label) + "</td>";
        row += "<td class=\"word\">" + code(hex_value(program.m_instructions[address], program.m_memory_width)) + "</td>";
        const uint64_t named = program.m_instruction_named[address];
        for (size_t index = 0; index < slots; ++index) {
            const SEQ_FIELD& field = fields[index];
            const SEQ_SIGNAL* signal = program.m_instruction_signals[address * slots + index];
            const bool by_default = ((named >> index) & 1) == 0;
            std::string shown = html_text(signal->m_name);
            if (is_ac_field(rom, index) && signal->m_value < ac.m_labels.size()) {
                shown = word_link(ac, static_cast<uint32_t>(signal->m_value));
            }
            row += std::string(by_default ? "<td class=\"dflt\">" : "<td>") + "<span class=\"sig\">" + shown + "</span>";
            std::string aliases;
            for (const SEQ_FIELD_SIGNAL& other : field.m_signals) {
                if (other.m_signal != signal && other.m_value == signal->m_value) {
                    aliases += (aliases.empty() ? "" : ", ") + html_text(other.m_name);
                }
            }
            if (!aliases.empty()) {
                row += " <span class=\"alias\">(also " + aliases + ")</span>";
            }
            row += by_default ? " <abbr class=\"mark\" title=\"taken by default\">def</abbr></td>" : "</td>";
        }
        const uint32_t line = program.m_instruction_lines[address];
        row += "<td class=\"source\" title=\"" + html_text(program.m_tokenizer->get_raw_line(line)) + "\">" +
               html_text(program.m_tokenizer->get_location(line)) + "</td>";
        if (is_ac) {
            std::string uses;
            for (uint32_t user : rom.m_used_by[address]) {
                uses += (uses.empty() ? "" : ", ") + word_link(inst, user);
            }
            row += "<td class=\"uses\">" + (uses.empty() ? std::string("<span class=\"none\">none</span>") : uses) + "</td>";
        }
        file.write_line(row + "</tr>");
    }
    file.write_line("</tbody>");
    file.write_line("</table>");
    file.write_line("</div>");
}
