// ravlin's main routine: start-up, then the compilation sequence.
//
// Start-up opens every file before either source is read, then builds both
// programs (each reads and tokenizes its whole source). The sequence compiles
// the AC program, makes its labels signals of class "ac" in the instruction
// program, compiles that, and runs the writers in a fixed order.
#include "brandle_ravlin.h"

#include "cbl_mem.h"
#include "cbl_ver.h"
#include "ravlin_command_line.h"
#include "ravlin_files.h"
#include "seq_diagnostics.h"
#include "seq_program.h"

#include <memory>

namespace {

struct PROGRAM_PARAMETERS {
    uint32_t m_num_address_bits;
    uint32_t m_rom_num_words;
};

const PROGRAM_PARAMETERS AC_PARAMETERS = {6, 40};
const PROGRAM_PARAMETERS INST_PARAMETERS = {7, 128};

void start_memory_logging()
{
    MEM_MANAGER::start_memory_logging("brandle_ravlin_memory.log");
    MEM_MANAGER::write_subsystem_memory_usage_on_exit("brandle_ravlin_subsystem_memory_usage.txt");
    MEM_MANAGER::write_typeinfo_memory_usage_on_exit("brandle_ravlin_typeinfo_memory_usage.txt");
    MEM_MANAGER::write_detailed_memory_usage_on_exit("brandle_ravlin_detailed_memory_usage.txt");
    MEM_MANAGER::dump_memory_on_exit("brandle_ravlin_memory.dmp");
}

std::unique_ptr<SEQ_PROGRAM> build_program(std::ifstream& source, const std::string& name,
                                           const SEQ_MACRO_TABLE& macros, const PROGRAM_PARAMETERS& parameters)
{
    return std::make_unique<SEQ_PROGRAM>(&source, name, macros, false, parameters.m_num_address_bits,
                                         parameters.m_rom_num_words);
}

/// Makes every named AC label a signal of class "ac" in the instruction
/// program, valued with the label's address, so that instruction lines can
/// name AC entries. The class gets no default signal.
void link_ac_labels(const SEQ_PROGRAM& ac_program, SEQ_PROGRAM& inst_program)
{
    inst_program.declare_class("ac", ac_program.m_num_address_bits);
    for (const auto& label : ac_program.m_label_addresses) {
        inst_program.declare_signal(label.m_key, "ac", label.m_value, false);
    }
}

} // namespace

int ravlin_main(int argc, const char** argv)
{
    start_memory_logging();

    RAVLIN_OPTIONS options;
    RAVLIN_STREAMS streams;
    SEQ_MACRO_TABLE macros;

    print_line("Tessaro Sequencer Microcode Compiler");
    print_line(ver_get_copyright_string());

    const std::string program_name = argc > 0 && argv[0] ? argv[0] : "";
    scan_arguments(argc, argv, program_name, options, macros);
    check_required_options(options, program_name);
    check_outputs_are_distinct(options);
    open_files(options, streams);

    std::unique_ptr<SEQ_PROGRAM> ac_program = build_program(streams.m_ac_source, options.m_ac_code, macros, AC_PARAMETERS);
    std::unique_ptr<SEQ_PROGRAM> inst_program =
        build_program(streams.m_inst_source, options.m_inst_code, macros, INST_PARAMETERS);

    ac_program->compile();
    link_ac_labels(*ac_program, *inst_program);
    inst_program->compile();

    ac_program->write_rom(streams.m_ac_rom, options.m_ac_rom, map_file_name(options.m_ac_code));
    inst_program->write_rom(streams.m_inst_rom, options.m_inst_rom, map_file_name(options.m_inst_code));
    if (!options.m_ac_rom_init.empty()) {
        ac_program->write_rom_init(streams.m_ac_rom_init, options.m_ac_rom_init, "ac_rom_init");
    }
    if (!options.m_inst_rom_init.empty()) {
        inst_program->write_rom_init(streams.m_inst_rom_init, options.m_inst_rom_init, "inst_rom_init");
    }
    ac_program->write_c_header(streams.m_header, options.m_header);
    inst_program->write_c_header(streams.m_header, options.m_header);
    inst_program->write_verilog_header(streams.m_vheader, options.m_vheader);

    ac_program.reset();
    inst_program.reset();
    close_files(options, streams);
    print_info("Microcode compilation successful");
    return 0;
}
