// The parts of the HTML report (seq_write_report.h): text made safe for
// HTML, what the report knows of each ROM, and the writers of its pieces.
// seq_write_report.cpp writes the page around them; seq_report_svg.cpp draws
// the bit-field diagrams; seq_report_tables.cpp writes the tables.
#ifndef SEQ_REPORT_H
#define SEQ_REPORT_H

#include "seq_field_layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SEQ_OUTPUT_FILE;
class SEQ_PROGRAM;
class SEQ_SIGNAL;

/// `text` as HTML text or attribute value: & < > " ' escaped; every byte
/// that is not part of valid UTF-8, and every control character other than
/// tab, line feed and carriage return, shown as U+FFFD (a source name may
/// hold any byte, a page may not).
std::string html_text(std::string_view text);

/// How many characters `text` shows: its code points, each invalid byte one.
size_t shown_length(std::string_view text);

/// The first characters of `text` that take at most `length` places, with
/// "…" as the last of them when some are left out.
std::string shorten(std::string_view text, size_t length);

/// "0x" and the low `bits` bits of `value` in (bits + 3) / 4 upper-case
/// hexadecimal digits (at least one).
std::string hex_value(uint64_t value, uint32_t bits);

/// The low `bits` bits of `value` in binary, most significant first.
std::string binary_value(uint64_t value, uint32_t bits);

/// A field's bits as the report shows them: "19:17", or "16" for one bit.
std::string bit_range(uint32_t high, uint32_t low);

/// What the report knows of one ROM.
struct SEQ_REPORT_ROM {
    const SEQ_PROGRAM& m_program;
    SEQ_FIELD_LAYOUT m_layout;
    std::string m_id;     ///< "ac" or "inst": its sections' ids begin so; its words' ids are m_id + "-" + address
    std::string m_title;  ///< "AC ROM" or "Instruction ROM"
    /// The label of each word; empty for an unnamed ("__NL") word.
    std::vector<std::string_view> m_labels;
    /// For the instruction ROM: the template position of the class "ac", or -1.
    int m_ac_field = -1;
    /// For the AC ROM: for each word, the addresses of the instruction words
    /// that name its label.
    std::vector<std::vector<uint32_t>> m_used_by;
};

/// The id of the contents row of word `address` of `rom`.
std::string word_id(const SEQ_REPORT_ROM& rom, uint32_t address);

/// The label of word `address`, or its address in hexadecimal when it has
/// none: how links to it read.
std::string word_name(const SEQ_REPORT_ROM& rom, uint32_t address);

/// The bit-field diagram of the ROM's word, as one <figure>.
void write_field_diagram(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom);

/// The ROM's size, fill and labels, as a table of facts.
void write_geometry(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom);

/// Every class of the template with its bits and its signals.
void write_class_table(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom, const SEQ_REPORT_ROM& ac);

/// The labels by name, each a link to its word.
void write_label_index(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom);

/// One row per word: label, word, each field decoded, source line; for the
/// AC ROM also the instruction words that use it. `ac` is the AC ROM, whose
/// words the instruction ROM's "ac" field links to.
void write_contents(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom, const SEQ_REPORT_ROM& ac,
                    const SEQ_REPORT_ROM& inst);

#endif
