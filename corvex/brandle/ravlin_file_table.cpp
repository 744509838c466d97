// The writers of the table's outputs, and looking rows up.
#include "ravlin_file_table.h"

#include "ravlin_files.h"
#include "seq_program.h"
#include "seq_write_fields.h"

void write_ac_rom(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    run.m_ac.write_rom(file, run.m_files.map(RAVLIN_AC), run.m_files.map_is_named(RAVLIN_AC));
}

void write_inst_rom(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    run.m_inst.write_rom(file, run.m_files.map(RAVLIN_INST), run.m_files.map_is_named(RAVLIN_INST));
}

void write_ac_rom_init(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    run.m_ac.write_rom_init(file, "ac_rom_init");
}

void write_inst_rom_init(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    run.m_inst.write_rom_init(file, "inst_rom_init");
}

/// Both programs' sections, AC first, into the one header.
void write_header(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    run.m_ac.write_c_header(file);
    run.m_inst.write_c_header(file);
}

void write_vheader(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file) { run.m_inst.write_verilog_header(file); }

void write_ac_rom_mem(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file) { run.m_ac.write_rom_mem(file, "AC"); }

void write_inst_rom_mem(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    run.m_inst.write_rom_mem(file, "Instruction");
}

void write_fields_header(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    write_c_fields(file, run.m_ac, run.m_inst);
}

void write_sv_package(const RAVLIN_WRITING& run, SEQ_OUTPUT_FILE& file)
{
    write_sv_fields(file, run.m_ac, run.m_inst);
}

size_t find_file_option(std::string_view argument)
{
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (RAVLIN_FILE_TABLE[row].m_option != nullptr && argument == RAVLIN_FILE_TABLE[row].m_option) {
            return row;
        }
    }
    return RAVLIN_FILE_COUNT;
}
