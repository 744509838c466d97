// brandle_tcl_commands: the five commands of ::zentor::brandle. They compute
// nothing: each parses its arguments through the binding layer and evaluates
// one line, `<command>_internal "<value>" ...`, with one quoted word per
// option it forwards, in the order of its option records, empty ones included.
//
// The commands share one code path and differ only in their BRANDLE_COMMAND.
// Each command's HTCL_CMD is built on its first call and kept in a cache
// until the library is unloaded, so a call allocates no table. Interpreters
// of several threads share the cache.
#include "brandle_tcl_args_auto.h"

#include <atomic>

namespace {

/// One HTCL_CMD per command, built on first use; destroyed at unload.
class BRANDLE_COMMAND_CACHE {
public:
    BRANDLE_COMMAND_CACHE() = default;
    BRANDLE_COMMAND_CACHE(const BRANDLE_COMMAND_CACHE&) = delete;
    BRANDLE_COMMAND_CACHE& operator=(const BRANDLE_COMMAND_CACHE&) = delete;
    ~BRANDLE_COMMAND_CACHE()
    {
        for (std::atomic<HTCL_CMD*>& slot : m_commands) {
            delete slot.exchange(nullptr);
        }
    }

    /// Threads that find a slot empty at the same time each build a command
    /// object; the first one stored is kept, the others are dropped.
    const HTCL_CMD* get(BRANDLE_COMMAND command)
    {
        std::atomic<HTCL_CMD*>& slot = m_commands[command];
        HTCL_CMD* cmd = slot.load(std::memory_order_acquire);
        if (cmd == nullptr) {
            auto* built = new HTCL_CMD(&brandle_tcl_definition(command));
            if (slot.compare_exchange_strong(cmd, built, std::memory_order_acq_rel)) {
                cmd = built;
            } else {
                delete built;
            }
        }
        return cmd;
    }

private:
    std::atomic<HTCL_CMD*> m_commands[BRANDLE_COMMAND_COUNT] = {};
};

BRANDLE_COMMAND_CACHE& command_cache()
{
    static BRANDLE_COMMAND_CACHE cache;
    return cache;
}

/// The text of a script being built. Scripts are built in strings of the
/// thread that keep their capacity from call to call. A command called from
/// C, outside Tcl's engine, has its script run at once, and that script may
/// call a command again: each depth has a string of its own.
class BRANDLE_SCRIPT {
public:
    BRANDLE_SCRIPT() : m_texts(t_texts), m_depth(m_texts.m_depth++)
    {
        m_text = m_depth < DEPTHS ? &m_texts.m_text[m_depth] : &m_own;
        m_text->clear();
    }
    ~BRANDLE_SCRIPT() { --m_texts.m_depth; }
    BRANDLE_SCRIPT(const BRANDLE_SCRIPT&) = delete;
    BRANDLE_SCRIPT& operator=(const BRANDLE_SCRIPT&) = delete;

    std::string& text() { return *m_text; }

private:
    static constexpr int DEPTHS = 4;
    struct TEXTS {
        int m_depth = 0;
        std::string m_text[DEPTHS];
    };
    static thread_local TEXTS t_texts;

    TEXTS& m_texts;
    int m_depth;
    std::string* m_text;
    std::string m_own;
};

thread_local BRANDLE_SCRIPT::TEXTS BRANDLE_SCRIPT::t_texts;

int run_command(BRANDLE_COMMAND command, Tcl_Interp* interp, int argc, const char** argv)
{
    HTCL_ARGS args;
    const HTCL_CMD* cmd = command_cache().get(command);
    bool handled = false;
    const int result = args.process_tcl_command_arguments(cmd, handled, argc, argv);
    if (result != TCL_OK || handled) {
        return result;
    }
    BRANDLE_SCRIPT built;
    std::string& script = built.text();
    const std::string_view procedure = brandle_tcl_procedure(command);
    script.assign(procedure.data(), procedure.size());
    std::string value;
    for (const HTCL_OPTION_DEFINITION* option = cmd->definition().m_options; option->m_value != 0; ++option) {
        value.clear();
        value += args.get_one_arg_option(option->m_value);
        htcl_transform_string(value);
        script += " \"";
        script += value;
        script += '"';
    }
    return htcl_tcl_eval(interp, script);
}

} // namespace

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
