// The table of a run's files: the two sources, every output and the two maps,
// one row each.
//
// Everything that deals with the files reads this table, in its order: the
// command line (option names, the required options, the message when one is
// missing, the usage line), --help, the file set, the same-file guard,
// opening, writing and the commit. The order is the order a run writes its
// files in, and the order the same-file guard compares them in (maps last).
// Adding an output is one row here and its writer.
#ifndef RAVLIN_FILE_TABLE_H
#define RAVLIN_FILE_TABLE_H

#include <cstddef>
#include <iterator>
#include <string_view>

class SEQ_OUTPUT_FILE;
class SEQ_PROGRAM;
struct RAVLIN_FILES;

enum RAVLIN_FILE_KIND {
    RAVLIN_SOURCE,  ///< a microcode source, read
    RAVLIN_OUTPUT,  ///< written when its option is given; created before either source is read
    RAVLIN_MAP,     ///< a ROM's listing, always written. Named by its option, it is an output
                    ///< like the others. Otherwise it is "<source>.map" beside its source,
                    ///< opened by its ROM's writer, and one that cannot be written is only
                    ///< a warning
};

/// The program a file belongs to.
enum RAVLIN_PROGRAM { RAVLIN_AC, RAVLIN_INST, RAVLIN_BOTH };

/// What the writers are given: both compiled programs, and the run's files
/// (a ROM's writer also writes its program's map).
struct RAVLIN_WRITING {
    const SEQ_PROGRAM& m_ac;
    const SEQ_PROGRAM& m_inst;
    RAVLIN_FILES& m_files;
};

/// Fills one open output.
using RAVLIN_WRITER = void (*)(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);

struct RAVLIN_FILE_ROW {
    const char* m_option;      ///< its option
    RAVLIN_FILE_KIND m_kind;
    RAVLIN_PROGRAM m_program;
    const char* m_value_name;  ///< required: its value in the usage line and in "<name> not specified";
                               ///< null: optional
    const char* m_help;        ///< what --help says of the option
    RAVLIN_WRITER m_write;     ///< null for a source and for a map (its ROM's writer writes it)
};

void write_ac_rom(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_inst_rom(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_ac_rom_init(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_inst_rom_init(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_header(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_vheader(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_ac_rom_mem(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_inst_rom_mem(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_fields_header(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);
void write_sv_package(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file);

inline constexpr RAVLIN_FILE_ROW RAVLIN_FILE_TABLE[] = {
    // option           kind           program      value name when required
    //  help                                                                 writer
    {"-ac_code",       RAVLIN_SOURCE, RAVLIN_AC,   "<ac_code_file>",
     "AC microcode source (required)",                                     nullptr},
    {"-inst_code",     RAVLIN_SOURCE, RAVLIN_INST, "<inst_code_file>",
     "instruction microcode source (required)",                            nullptr},
    {"-ac_rom",        RAVLIN_OUTPUT, RAVLIN_AC,   "<ac_rom_file>",
     "AC ROM image, hexadecimal object records (required)",                write_ac_rom},
    {"-inst_rom",      RAVLIN_OUTPUT, RAVLIN_INST, "<inst_rom_file>",
     "instruction ROM image, hexadecimal object records (required)",       write_inst_rom},
    {"-ac_rom_init",   RAVLIN_OUTPUT, RAVLIN_AC,   nullptr,
     "AC ROM-initialisation C source",                                     write_ac_rom_init},
    {"-inst_rom_init", RAVLIN_OUTPUT, RAVLIN_INST, nullptr,
     "instruction ROM-initialisation C source",                            write_inst_rom_init},
    {"-header",        RAVLIN_OUTPUT, RAVLIN_BOTH, "<header_file>",
     "C header: address and word of every label (required)",               write_header},
    {"-vheader",       RAVLIN_OUTPUT, RAVLIN_INST, "<rtl_header_file>",
     "Verilog header: address of every instruction label (required)",      write_vheader},
    {"-ac_rom_mem",    RAVLIN_OUTPUT, RAVLIN_AC,   nullptr,
     "AC ROM contents for Verilog's $readmemh",                            write_ac_rom_mem},
    {"-inst_rom_mem",  RAVLIN_OUTPUT, RAVLIN_INST, nullptr,
     "instruction ROM contents for Verilog's $readmemh",                   write_inst_rom_mem},
    {"-fields_header", RAVLIN_OUTPUT, RAVLIN_BOTH, nullptr,
     "C header: both ROMs' sizes, field bits and signal values",           write_fields_header},
    {"-sv_package",    RAVLIN_OUTPUT, RAVLIN_BOTH, nullptr,
     "the same as a SystemVerilog package",                                write_sv_package},
    {"-ac_map",        RAVLIN_MAP,    RAVLIN_AC,   nullptr,
     "AC map listing (default: <AC source>.map)",                          nullptr},
    {"-inst_map",      RAVLIN_MAP,    RAVLIN_INST, nullptr,
     "instruction map listing (default: <instruction source>.map)",        nullptr},
};

constexpr size_t RAVLIN_FILE_COUNT = std::size(RAVLIN_FILE_TABLE);

/// The row whose option is `argument` (a whole argument, case-sensitive), or
/// RAVLIN_FILE_COUNT.
size_t find_file_option(std::string_view argument);

/// The row of the file of `kind` that belongs to `program` (the first, if
/// several do), or RAVLIN_FILE_COUNT.
constexpr size_t file_row(RAVLIN_FILE_KIND kind, RAVLIN_PROGRAM program)
{
    size_t row = 0;
    while (row < RAVLIN_FILE_COUNT
           && (RAVLIN_FILE_TABLE[row].m_kind != kind || RAVLIN_FILE_TABLE[row].m_program != program)) {
        ++row;
    }
    return row;
}

static_assert(file_row(RAVLIN_SOURCE, RAVLIN_AC) < file_row(RAVLIN_SOURCE, RAVLIN_INST)
                  && file_row(RAVLIN_SOURCE, RAVLIN_INST) < RAVLIN_FILE_COUNT,
              "each program has a source: the AC program's first");
static_assert(file_row(RAVLIN_MAP, RAVLIN_AC) < RAVLIN_FILE_COUNT && file_row(RAVLIN_MAP, RAVLIN_INST) < RAVLIN_FILE_COUNT,
              "each program has a map");

#endif
