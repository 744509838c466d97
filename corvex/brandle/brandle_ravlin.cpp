// ravlin's main routine: start-up, then the compilation sequence.
//
// Start-up opens every file before either source is read, then builds both
// programs (each reads and tokenizes its whole source). The sequence compiles
// the AC program, makes its labels signals of class "ac" in the instruction
// program, compiles that, checks that the outputs' consumers will take them
// (warnings), and runs the writers in the order of the file table. The
// outputs replace their old files only after the last writer, and the old
// files go only once the success line is out: a run that fails at any point
// leaves them as they were. In the GNU message format a source error does not
// end the run at once: both programs are compiled to the end, and the run
// ends before anything is written.
#include "brandle_ravlin.h"

#include "cbl_mem.h"
#include "ravlin_command_line.h"
#include "ravlin_files.h"
#include "seq_check_outputs.h"
#include "seq_diagnostics.h"
#include "seq_macro_table.h"
#include "seq_platform.h"
#include "seq_program.h"

#include <memory>
#include <utility>
#include <vector>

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

/// A program named as its source was typed on the command line.
std::unique_ptr<SEQ_PROGRAM> build_program(SEQ_SOURCE_FILE& source, const SEQ_MACRO_TABLE& macros,
                                           const PROGRAM_PARAMETERS& parameters)
{
    return std::make_unique<SEQ_PROGRAM>(&source, source.name(), macros, false, parameters.m_num_address_bits,
                                         parameters.m_rom_num_words);
}

/// Makes every named AC label a signal of class "ac" in the instruction
/// program, valued with the label's address, so that instruction lines can
/// name AC entries. The class gets no default signal. The signals are
/// declared in address order, which is the AC source's order of the labels:
/// the field layouts list them so.
void link_ac_labels(const SEQ_PROGRAM& ac_program, SEQ_PROGRAM& inst_program)
{
    inst_program.declare_class("ac", ac_program.m_num_address_bits);
    for (std::string_view name : ac_program.m_labels_in_order) {
        inst_program.declare_signal(name, "ac", ac_program.m_labels.find(name)->m_address, false);
    }
    inst_program.link_ac_program(ac_program);
}

/// The name of the optional output of `option`, or an empty text.
const std::string& output_name(const RAVLIN_FILES& files, const char* option)
{
    return files.m_outputs[find_file_option(option)].name();
}

} // namespace

#ifndef RAVLIN_FUZZ_BUILD
// The process ends with the run, and its memory with it: freeing the
// programs' objects one by one took 40,000 instructions, 4 % of a typical
// run. Kept here, they stay reachable, which is all a leak check asks.
SEQ_PROGRAM* g_programs_at_exit[2];
#endif

int ravlin_main(int argc, const char** argv)
{
    seq_start_process();
#ifndef RAVLIN_FUZZ_BUILD
    report_out_of_memory_as_error();
#endif
    start_memory_logging();

    RAVLIN_OPTIONS options;
    RAVLIN_FILES files;
    SEQ_MACRO_TABLE macros;

    const std::string program_name = argc > 0 && argv[0] ? argv[0] : "";
    const RAVLIN_SCAN scan = scan_arguments(argc, argv, options, macros);
    if (scan.m_request == RAVLIN_REQUEST::HELP) {
        print_help(program_name);
        return 0;
    }
    if (scan.m_request == RAVLIN_REQUEST::VERSION) {
        print_version();
        return 0;
    }
    start_diagnostics(options.m_diagnostics, options.m_warnings_are_errors, options.m_quiet);
    print_banner();
    report_argument_error(scan, program_name);
    check_required_options(options, program_name);
    resolve_files(options, files);
    check_outputs_are_distinct(files);
    open_files(files);

    std::unique_ptr<SEQ_PROGRAM> ac_program = build_program(files.source(RAVLIN_AC), macros, AC_PARAMETERS);
    std::unique_ptr<SEQ_PROGRAM> inst_program = build_program(files.source(RAVLIN_INST), macros, INST_PARAMETERS);

    ac_program->compile();
    link_ac_labels(*ac_program, *inst_program);
    inst_program->compile();
    end_run_if_errors();
    check_outputs(*ac_program, *inst_program, output_name(files, "-ac_rom_init"), output_name(files, "-inst_rom_init"));
    end_run_if_errors();  // warnings under -Werror
    const std::vector<std::string> command_line(argv, argv + argc);
    write_outputs(RAVLIN_WRITING{*ac_program, *inst_program, files, command_line, macros});

#ifdef RAVLIN_FUZZ_BUILD
    ac_program.reset();  // the fuzzer runs the compiler again and again in one process
    inst_program.reset();
#else
    g_programs_at_exit[0] = ac_program.release();
    g_programs_at_exit[1] = inst_program.release();
#endif
    finish_files(files);
    print_info("Microcode compilation successful");
    settle_files(files);
    return 0;
}
