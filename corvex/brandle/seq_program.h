// The program model: one microcode program with its classes, signals,
// template, labels and assembled words.
//
// A program is built from its already opened source (which its tokenizer reads
// at once), compiled once, and then only read by the writers. A label is not an
// object: it is a key of m_label_addresses and m_label_words.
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

class SEQ_PROGRAM {
public:
    SEQ_PROGRAM(SEQ_SOURCE_FILE* file, const std::string& name, const SEQ_MACRO_TABLE& macros,
                bool procedures_enabled, uint32_t num_address_bits, uint32_t rom_num_words);
    SEQ_PROGRAM(const SEQ_PROGRAM&) = delete;
    SEQ_PROGRAM& operator=(const SEQ_PROGRAM&) = delete;

    // --- model -------------------------------------------------------------
    /// Callers have checked that the class is new. Returns the new class.
    SEQ_SIGNAL_CLASS* declare_class(std::string_view class_name, uint32_t width);
    /// Callers have checked that the signal is new and its class exists. A
    /// second default signal for a class is a user error (four lines, exit 1).
    void declare_signal(std::string_view signal_name, std::string_view class_name, uint64_t value,
                        bool is_default);

    // --- reading support ---------------------------------------------------
    /// Location of the line the parser is on: "<source>(<line>)".
    std::string get_location() const;
    /// Unsigned decimal number, after one level of macro substitution when
    /// `use_macros` is set; true when it fits 32 bits and lies in [min, max].
    bool parse_unsigned(std::string_view text, bool use_macros, uint32_t min, uint32_t max,
                        uint32_t& value) const;

    // --- parser (seq_parse_declarations.cpp, seq_parse_labels.cpp) -----------
    /// Parses the whole source: header line, class blocks, TEMPLATE, LABEL
    /// statements, end of file. The first error ends the run.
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
    /// The signal names of a LABEL line, one slot per template class.
    void parse_instruction_signals(std::vector<SEQ_SIGNAL*>& inst_signals, std::string_view syntax);
    /// Fills empty slots with their class's default and packs the word.
    uint64_t build_instruction_word(std::vector<SEQ_SIGNAL*>& inst_signals, std::string_view syntax) const;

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
    /// The ROM-initialisation C source: the word count and the word array.
    void write_rom_init(SEQ_OUTPUT_FILE& file, const std::string& array_name) const;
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
    SEQ_NAME_TABLE<uint64_t> m_label_addresses;  ///< label name to its word's address
    SEQ_NAME_TABLE<uint64_t> m_label_words;      ///< label name to its word
    std::vector<uint64_t> m_instructions;         ///< index = ROM address
    std::vector<uint32_t> m_instruction_lines;    ///< zero-based source line of each word
    bool m_compiled;

private:
    /// The signals of the LABEL statement being parsed, one slot per template
    /// class; kept between statements only to spare an allocation each.
    std::vector<SEQ_SIGNAL*> m_inst_signals;
    /// Prints each text as "Error: <location>: <text>" at the current line
    /// and ends the run with status 1.
    [[noreturn]] void fail_here(std::initializer_list<std::string_view> texts) const;
    /// One DEFINE statement of the class block being parsed.
    void parse_define(const SEQ_SIGNAL_CLASS& signal_class, uint32_t width, uint32_t expanded_width,
                      uint32_t pad_bit);
};

#endif
