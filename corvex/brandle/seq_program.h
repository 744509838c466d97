// The program model: one microcode program with its classes, signals,
// template, labels and assembled words.
//
// A program is built from its already opened source (which its tokenizer reads
// at once), compiled once, and then only read by the writers. A label is not an
// object: it is a key of m_labels.
#ifndef SEQ_PROGRAM_H
#define SEQ_PROGRAM_H

#include "seq_arena.h"
#include "seq_lookup_table.h"
#include "seq_name_table.h"
#include "seq_tokenizer.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class SEQ_MACRO_TABLE;
class SEQ_OUTPUT_FILE;
class SEQ_SIGNAL;
class SEQ_SOURCE_FILE;
class SEQ_TEXT_BUFFER;

/// A named bit field of the instruction word.
class SEQ_SIGNAL_CLASS {
public:
    SEQ_SIGNAL_CLASS(std::string_view name, uint32_t width);

    std::string_view m_name;           ///< in the program's arena
    uint32_t m_width;                  ///< field width in the word, 1 to 64
    /// The width its DEFINE values are written in: m_width unless the CLASS
    /// line gives an expanded width, whose extra bits, above the value, are
    /// pad bits that every signal of the class has as m_pad_bit.
    uint32_t m_value_width;
    uint32_t m_pad_bit;                ///< 0 or 1
    int32_t m_order;                   ///< position in the template, -1 if not listed
    SEQ_SIGNAL* m_default_signal;      ///< owned by the program's m_signals
    /// The class's signals in the order they were declared, linked through
    /// their m_next_in_class (the field layouts list them so); null: none.
    SEQ_SIGNAL* m_first_signal;
    SEQ_SIGNAL* m_last_signal;
};

/// A named value of a class.
class SEQ_SIGNAL {
public:
    SEQ_SIGNAL(std::string_view name, SEQ_SIGNAL_CLASS* signal_class, uint64_t value);
    int32_t get_order() const { return m_signal_class->m_order; }

    std::string_view m_name;           ///< in the program's arena
    SEQ_SIGNAL_CLASS* m_signal_class;  ///< never null
    uint64_t m_value;                  ///< already extended to the class's width
    SEQ_SIGNAL* m_next_in_class;       ///< the class's next signal in declaration order
};

/// What a label stands for.
struct SEQ_LABEL {
    uint64_t m_address;  ///< of its word
    uint64_t m_word;
};

class SEQ_PROGRAM {
public:
    SEQ_PROGRAM(SEQ_SOURCE_FILE* file, const std::string& name, const SEQ_MACRO_TABLE& macros,
                bool procedures_enabled, uint32_t num_address_bits, uint32_t rom_num_words);
    SEQ_PROGRAM(const SEQ_PROGRAM&) = delete;
    SEQ_PROGRAM& operator=(const SEQ_PROGRAM&) = delete;

    // --- model -------------------------------------------------------------
    /// Callers have checked that the class is new. Returns the new class.
    SEQ_SIGNAL_CLASS* declare_class(std::string_view class_name, uint32_t width);
    /// Callers have checked that the signal is new, that its class exists,
    /// and that a default signal is the class's first.
    void declare_signal(std::string_view signal_name, std::string_view class_name, uint64_t value,
                        bool is_default);
    /// Makes the labels of `ac_program` (already entered as signals of class
    /// "ac") known as such: notes show their lines, and a label whose line
    /// failed is no signal to complain about.
    void link_ac_program(const SEQ_PROGRAM& ac_program);

    // --- reading support ---------------------------------------------------
    /// Location of the line the parser is on: "<source>(<line>)".
    std::string get_location() const;
    /// Unsigned decimal number, after one level of macro substitution when
    /// `use_macros` is set; true when it fits 32 bits and lies in [min, max].
    bool parse_unsigned(std::string_view text, bool use_macros, uint32_t min, uint32_t max,
                        uint32_t& value) const;

    // --- parser (seq_parse_declarations.cpp, seq_parse_labels.cpp) -----------
    /// Parses the whole source: header line, class blocks, TEMPLATE, LABEL
    /// statements, end of file. In the plain format the first error ends the
    /// run; in the GNU format a statement with an error is reported and
    /// skipped, and parsing goes on with the next.
    void compile();
    /// One CLASS statement and the DEFINE statements of its block.
    void parse_class();
    /// The TEMPLATE statement: fixes m_template, the classes' m_order and
    /// m_memory_width.
    void parse_template();
    /// A bit string of exactly `width` digits ("0"/"1", "_" ignored), or a
    /// macro naming one, extended on the high side to `pad_width` bits with
    /// `pad_bit`. The caller's token is not changed: messages show it as written.
    bool parse_bit_string(std::string_view token, bool allow_macros, uint32_t width, uint32_t pad_width,
                          uint32_t pad_bit, uint64_t& result) const;
    /// One LABEL statement: assembles one instruction word.
    void parse_label();
    /// The signal names of a LABEL line, one slot per template class; false
    /// when the line cannot make a word (reported, unless it only follows
    /// from an earlier error).
    bool parse_instruction_signals(std::vector<SEQ_SIGNAL*>& inst_signals, std::string_view syntax);
    /// Fills empty slots with their class's default and packs the word into
    /// `word`; false (reported) when a class has neither.
    bool build_instruction_word(std::vector<SEQ_SIGNAL*>& inst_signals, std::string_view syntax,
                                uint64_t& word);

    // --- the consumers of the outputs (seq_check_outputs.cpp) ----------------
    /// Where the label `label` of this program is defined, for a message.
    SEQ_SOURCE_SPOT label_spot(std::string_view label) const;
    /// Where the TEMPLATE statement is, for a message.
    SEQ_SOURCE_SPOT template_spot() const;

    // --- writers (seq_write_rom.cpp, seq_write_c.cpp, seq_write_verilog.cpp) -
    /// The one hexadecimal formatter of the writers: the low `digits` digits
    /// (0 to 16) of `value`, most significant first, upper case unless
    /// `lower_case`, appended to `text`.
    static void append_hex_digits(SEQ_TEXT_BUFFER& text, uint32_t digits, uint64_t value, bool lower_case = false);
    /// The low `size` bytes (0 to 8) of `value` as exactly 2 * size upper-case
    /// digits, appended to `text`; returns the sum of those bytes.
    static uint32_t append_hex(SEQ_TEXT_BUFFER& text, uint32_t size, uint64_t value);
    /// One hexadecimal object record (no line end), appended to `text`: byte
    /// count, address (its low 16 bits), type, `byte_count` data bytes of
    /// `value`, checksum.
    static void append_hex_record(SEQ_TEXT_BUFFER& text, uint32_t byte_count, uint32_t address, uint32_t type,
                                  uint64_t value);
    /// The ROM image (one record per ROM word, then the end record) into the
    /// open `file`, and the map listing into `map`. A map the command line
    /// named (`map_named`) is open already and is closed with the outputs;
    /// otherwise the writer opens and closes it itself, and a map that cannot
    /// be written is only a warning.
    void write_rom(SEQ_OUTPUT_FILE& file, SEQ_OUTPUT_FILE& map, bool map_named) const;
    /// The ROM contents as Verilog's $readmemh reads them: a comment line,
    /// then every ROM word in address order, one per line, as hexadecimal
    /// digits of the word's full width. `rom` names the ROM in the comment.
    void write_rom_mem(SEQ_OUTPUT_FILE& file, const std::string& rom) const;
    /// This program's section of the C header: licence block, one address and
    /// one word macro per label, an empty line.
    void write_c_header(SEQ_OUTPUT_FILE& file) const;
    /// The ROM-initialisation C source: the word count and the word array,
    /// whose elements are cas_u32, ROM_INIT_ELEMENT_BITS wide.
    void write_rom_init(SEQ_OUTPUT_FILE& file, const std::string& array_name) const;
    static constexpr uint32_t ROM_INIT_ELEMENT_BITS = 32;
    /// The Verilog header: one address macro per label, an empty line.
    void write_verilog_header(SEQ_OUTPUT_FILE& file) const;

    // --- data ----------------------------------------------------------------
    std::string m_name;                 ///< source file name as typed
    bool m_procedures_enabled;
    uint32_t m_num_address_bits;
    uint32_t m_memory_width;            ///< sum of the template's widths; 0 before TEMPLATE
    uint32_t m_rom_num_words;           ///< ROM capacity in words
    const SEQ_MACRO_TABLE& m_macros;
    std::unique_ptr<SEQ_TOKENIZER> m_tokenizer;
    SEQ_ARENA m_arena;                            ///< the classes, the signals and their names
    SEQ_LOOKUP_TABLE<SEQ_SIGNAL_CLASS> m_classes;
    SEQ_LOOKUP_TABLE<SEQ_SIGNAL> m_signals;       ///< one name space for all classes
    std::vector<SEQ_SIGNAL_CLASS*> m_template;    ///< first class = most significant bits
    /// Label name (its text in m_arena) to its word's address and the word.
    SEQ_NAME_TABLE<SEQ_LABEL, std::string_view> m_labels;
    /// The same names in address order, the order of the source.
    std::vector<std::string_view> m_labels_in_order;
    std::vector<uint64_t> m_instructions;         ///< index = ROM address
    std::vector<uint32_t> m_instruction_lines;    ///< zero-based source line of each word
    /// The signal each word took for each field: m_template.size() entries a
    /// word, in template order, word 0 first.
    std::vector<const SEQ_SIGNAL*> m_instruction_signals;
    /// For each word, which of those its LABEL line named: bit i stands for
    /// template class i (a template has at most 64 classes); a clear bit is a
    /// class's default.
    std::vector<uint64_t> m_instruction_named;
    uint32_t m_template_line;                     ///< zero-based line of the TEMPLATE statement
    bool m_compiled;

private:
    /// The signals of the LABEL statement being parsed, one slot per template
    /// class; kept between statements only to spare an allocation each.
    std::vector<SEQ_SIGNAL*> m_inst_signals;

    // What the GNU format needs to carry on after an error without reporting
    // what only follows from it.
    /// Names of classes and signals whose statements failed, and names
    /// reported unknown: a later statement that needs one of them is
    /// abandoned without a message of its own.
    std::unordered_set<std::string> m_failed_names;
    /// Labels whose LABEL lines failed (for the instruction program, which
    /// knows the AC labels as signals).
    std::unordered_set<std::string> m_failed_labels;
    /// Classes for which "No signal is specified" is not reported: it was
    /// already (the lines after it would only repeat it), or a DEFINE of the
    /// class failed (it may have been the default).
    std::unordered_set<const SEQ_SIGNAL_CLASS*> m_quiet_classes;
    /// Classes reported as missing from the template, once each.
    std::unordered_set<const SEQ_SIGNAL_CLASS*> m_classes_not_in_template;
    /// The template is missing, or its statement failed part-way: a signal
    /// whose class it lacks may well belong there.
    bool m_template_failed = false;
    /// The ROM capacity error has been reported; the LABEL lines after it
    /// exceed it too.
    bool m_capacity_reported = false;
    /// LABEL lines that failed: they would have taken an address each.
    uint32_t m_failed_words = 0;
    /// The program whose labels are this program's signals of class "ac".
    const SEQ_PROGRAM* m_ac_program = nullptr;

    /// After a statement out of place (reported): where parsing goes on.
    /// `section` is where the source is in its statement order (see
    /// seq_parse_declarations.cpp); `meant` the keyword a misspelt one is near.
    void recover_from_misplaced_statement(std::string_view token, std::string_view meant, int& section,
                                          bool& early_labels);
    /// Skips the current statement line (GNU format, after its error),
    /// remembering the names it would have defined; `as_label`: it is, or
    /// was meant as, a LABEL line.
    void skip_statement(bool as_label = false);
    /// Skips the current line and the DEFINE lines that follow it: a class
    /// block whose CLASS line failed, or that has none.
    void skip_class_block();
    /// Where `name` (of the kind the statement `keyword` defines in its token
    /// number `index`) was first defined, as a note saying `text` (by
    /// default that it is first defined there); nothing when unknown.
    void add_first_definition(SEQ_MESSAGE& message, std::string_view keyword, size_t index, std::string_view name,
                              const std::string& text = std::string()) const;
    /// The nearest signal (or class) name, as a hint.
    void add_signal_hint(SEQ_MESSAGE& message, std::string_view name) const;
    void add_class_hint(SEQ_MESSAGE& message, std::string_view name) const;
    /// One DEFINE statement of the class block being parsed.
    void parse_define(const SEQ_SIGNAL_CLASS& signal_class, uint32_t width, uint32_t expanded_width,
                      uint32_t pad_bit);
};

#endif
