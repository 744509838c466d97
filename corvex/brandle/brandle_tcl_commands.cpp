// brandle_tcl_commands: the five commands of ::zentor::brandle. They compute
// nothing: each parses its arguments through the binding layer and evaluates
// one line, `<command>_internal "<value>" ...`, with one quoted word per
// option it forwards, in the order of its option records, empty ones included.
//
// The commands share one code path and differ only in their BRANDLE_COMMAND.
// Their HTCL_CMDs are built together on the first call of any of them and
// kept until the library is unmapped, so a call allocates no table.
// Interpreters of several threads share them: they are only read.
#include "brandle_tcl_args_auto.h"

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <string>

namespace {

/// Room for a typical script at once (the procedure and seven short
/// values), and the buffer that holds it.
constexpr size_t SCRIPT_CAPACITY = 256;
constexpr size_t SCRIPT_BUFFER_SIZE = 512;

/// One HTCL_CMD per command.
class BRANDLE_COMMAND_OBJECTS {
public:
    BRANDLE_COMMAND_OBJECTS()
    {
        for (int command = 0; command < BRANDLE_COMMAND_COUNT; ++command) {
            m_commands[command] =
                std::make_unique<HTCL_CMD>(&brandle_tcl_definition(static_cast<BRANDLE_COMMAND>(command)));
        }
    }
    BRANDLE_COMMAND_OBJECTS(const BRANDLE_COMMAND_OBJECTS&) = delete;
    BRANDLE_COMMAND_OBJECTS& operator=(const BRANDLE_COMMAND_OBJECTS&) = delete;

    const HTCL_CMD& get(BRANDLE_COMMAND command) const { return *m_commands[command]; }

private:
    std::unique_ptr<HTCL_CMD> m_commands[BRANDLE_COMMAND_COUNT];
};

const BRANDLE_COMMAND_OBJECTS* g_command_objects = nullptr;  // for the clean-up at unmapping

const BRANDLE_COMMAND_OBJECTS& command_objects()
{
    static const BRANDLE_COMMAND_OBJECTS* const objects = g_command_objects = new BRANDLE_COMMAND_OBJECTS;
    return *objects;
}

int run_command(BRANDLE_COMMAND command, Tcl_Interp* interp, int argc, const char** argv)
{
    HTCL_ARGS args;
    const HTCL_CMD& cmd = command_objects().get(command);
    bool handled = false;
    const int result = args.process_tcl_command_arguments(&cmd, handled, argc, argv);
    if (result != TCL_OK || handled) {
        return result;
    }
    // The script is built in memory of this call: the buffer holds a typical
    // script, and only a longer one takes memory from the heap. (A string on
    // the heap cost 5% of a compute_temp_ver_code call: docs/performance.md.)
    std::byte buffer[SCRIPT_BUFFER_SIZE];
    std::pmr::monotonic_buffer_resource memory(buffer, sizeof buffer);
    std::pmr::string script(&memory);
    script.reserve(SCRIPT_CAPACITY);
    const std::string_view procedure = brandle_tcl_procedure(command);
    script.assign(procedure.data(), procedure.size());
    std::string value;
    for (const HTCL_OPTION_DEFINITION* option = cmd.definition().m_options; option->m_value != 0; ++option) {
        value.assign(args.get_one_arg_option(option->m_value));
        htcl_transform_string(value);
        script += " \"";
        script += value;
        script += '"';
    }
    return htcl_tcl_eval(interp, script);
}

} // namespace

void brandle_tcl_release_command_objects()
{
    delete g_command_objects;
    g_command_objects = nullptr;
}

int brandle_tcl_generate_vhdl_simgen_model(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run_command(BRANDLE_GENERATE_VHDL_SIMGEN_MODEL, interp, argc, argv);
}

int brandle_tcl_compute_pll(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run_command(BRANDLE_COMPUTE_PLL, interp, argc, argv);
}

int brandle_tcl_parse_hdl(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run_command(BRANDLE_PARSE_HDL, interp, argc, argv);
}

int brandle_tcl_parse_tcl(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run_command(BRANDLE_PARSE_TCL, interp, argc, argv);
}

int brandle_tcl_compute_temp_ver_code(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return run_command(BRANDLE_COMPUTE_TEMP_VER_CODE, interp, argc, argv);
}
