// The field layout of a compiled program, as the field outputs (a C header
// and a SystemVerilog package) publish it: the ROM's size, and for each class
// of the template, in template order (most significant first), its bits, its
// signals in the order they were declared, and its default signal, each with
// the identifier the outputs give it.
//
// Identifiers are made from the source's names, so that C and SystemVerilog
// code can use them as they stand:
//   <rom>_ADDRBITS, <rom>_DEPTH, <rom>_WIDTH     the ROM
//   <rom>_<class>_POS, _WIDTH, _MASK, _DEFAULT   a field
//   <rom>_<class>_<signal>                       a signal's value
// where <rom> is SEQ_AC or SEQ_INST, and <class> and <signal> are the names
// made identifier pieces (identifier_piece). The fixed prefix keeps every
// identifier clear of the keywords of both languages and of the names C
// reserves. Two names that give one identifier, or a name that gives no
// piece at all, end the run with an error naming them: the user renames one.
#ifndef SEQ_FIELD_LAYOUT_H
#define SEQ_FIELD_LAYOUT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SEQ_PROGRAM;

struct SEQ_FIELD_SIGNAL {
    std::string_view m_name;   ///< as the source wrote it
    std::string m_identifier;
    uint64_t m_value;          ///< the field's value, not shifted
};

struct SEQ_FIELD {
    std::string_view m_class_name;  ///< as the source wrote it
    std::string m_identifier;       ///< the stem <rom>_<class>; the items append "_POS" and so on
    uint32_t m_position;            ///< the field's lowest bit in the word
    uint32_t m_width;
    uint64_t m_mask;                ///< the field's bits in place in the word
    std::vector<SEQ_FIELD_SIGNAL> m_signals;
    int m_default;                  ///< index into m_signals, or -1: the class has no default
};

struct SEQ_FIELD_LAYOUT {
    std::string m_prefix;           ///< SEQ_AC or SEQ_INST
    std::string_view m_rom;         ///< "AC" or "instruction", for comments
    uint32_t m_address_bits;
    uint32_t m_depth;               ///< ROM words
    uint32_t m_width;               ///< word width in bits (0: the source has no template)
    std::vector<SEQ_FIELD> m_fields;
};

/// The layout of a compiled program. `prefix` is SEQ_AC or SEQ_INST, `rom`
/// the ROM's name for comments, `output` the file being written (named in
/// the error when two names clash or a name gives no identifier; either
/// ends the run).
SEQ_FIELD_LAYOUT field_layout(const SEQ_PROGRAM& program, const std::string& prefix, std::string_view rom,
                              const std::string& output);

/// A source name as a piece of an identifier: upper case, every byte other
/// than a letter, digit or underscore made an underscore, runs of
/// underscores made one and none left at either end (so no identifier made
/// of pieces holds two underscores in a row). Empty when nothing is left.
std::string identifier_piece(std::string_view name);

/// The text of `name` safe inside a C or SystemVerilog comment: printable
/// ASCII stays, other bytes become '?', and "*/" cannot close the comment.
std::string comment_text(std::string_view name);

/// The name of the SystemVerilog package written to `file_name`: the file's
/// name without folder and extension, every byte other than a letter, digit
/// or underscore made an underscore (runs made one, none at either end);
/// "seq_" is put in front when that starts with a digit or is a keyword, and
/// it is "seq_fields" when nothing is left.
std::string sv_package_name(const std::string& file_name);

/// The include guard of the C header written to `file_name`: "RAVLIN_" and
/// the file's name without folder as an identifier piece ("RAVLIN_FIELDS_H"
/// when nothing is left).
std::string c_include_guard(const std::string& file_name);

#endif
