// brandle_tcl_args_auto: option vocabulary, lookup tables, command
// definitions, package registration and the library's exports.
//
// Every command looks up an option word in two steps: the full-name table,
// shared by all commands, then the command's own abbreviation table, which
// holds every proper prefix that begins exactly one name the command accepts
// and is not a name itself. Both are SEQ_NAME_TABLEs whose keys view the
// static names, built together on the first lookup.
//
// What the library keeps for the process (these tables and the command
// objects of brandle_tcl_commands.cpp) is never freed at process exit, when
// other threads may still be running commands: only when Tcl unmaps the
// library after its last interpreter unloaded it, when none can.
//
// The library is built against Tcl's stubs: Brandle_Init takes them from the
// interpreter Tcl passes, brandle_brandle_register_tcl from the one the
// binding layer acts for. The static initialisers, which run before any
// interpreter exists, announce the library to the program's own Tcl as the
// static package "Brandle" when the program was linked against it; under
// Tcl's `load` that call would wait forever on the lock `load` holds, so it is
// skipped there.
#include "brandle_tcl_args_auto.h"

#include "cbl_gen.h"
#include "cbl_mem.h"
#include "cbl_msg.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The records handed to the binding layer have a fixed layout.
static_assert(sizeof(HTCL_CALLBACK) == 24, "HTCL_CALLBACK is three pointer-sized fields");
static_assert(sizeof(HTCL_CMD_DEFINITION) == 72, "HTCL_CMD_DEFINITION is nine pointer-sized fields");
static_assert(sizeof(HTCL_OPTION_DEFINITION) == 24, "an option record is 24 bytes");
static_assert(offsetof(HTCL_OPTION_DEFINITION, m_value_count) == 4
                  && offsetof(HTCL_OPTION_DEFINITION, m_reserved_flag) == 8
                  && offsetof(HTCL_OPTION_DEFINITION, m_is_list) == 9
                  && offsetof(HTCL_OPTION_DEFINITION, m_reserved) == 16,
              "option record fields sit at offsets 0, 4, 8, 9 and 16");
static_assert(offsetof(HTCL_CMD_DEFINITION, m_options) == 48, "the option records are the seventh field");

namespace {

constexpr const char* PACKAGE_NAME = "::zentor::brandle";
constexpr const char* PACKAGE_VERSION = "1.0";
constexpr const char* PACKAGE_SHORT_NAME = "brandle";
constexpr const char* LIBRARY_NAME = "corvex_brandle";
constexpr const char* ENTRY_PREFIX = "brandle_brandle";
constexpr const char* SUBSYSTEM = "BRANDLE";
constexpr const char* MODULE = "brandle_tcl_args_auto";

[[noreturn]] void internal_error(const char* condition, int line)
{
    MSG_INTERNAL_ERROR::report(condition, SUBSYSTEM, MODULE, line);
}

// ORDER OPTIONS: indexed by BRANDLE_AUTO_ARGUMENT_ENUM; index 0 is no option.
constexpr const char* ARG_NAMES[BRANDLE_ARG_NO_TEXT] = {
    "",
    "h", "help", "long_help",
    "blackbox", "core_params", "core_sub_params", "family", "files", "indir_name",
    "inhdl_files", "input_freq", "intcl_files", "module_list", "module_name", "outdir_name",
    "output_freqs", "output_phases", "pll_type", "result_dir", "speed_grade", "supported_params",
    "temp_dir", "top_level_name",
};

/// An own option of a command: one value; a list option's value must be a
/// well-formed Tcl list (the record's second flag).
constexpr HTCL_OPTION_DEFINITION option(BRANDLE_AUTO_ARGUMENT_ENUM value, bool is_list = false)
{
    return {value, 1, 0, static_cast<uint8_t>(is_list ? 1 : 0), {0, 0, 0, 0, 0, 0}, nullptr};
}
constexpr HTCL_OPTION_DEFINITION END_OF_OPTIONS = {0, 0, 0, 0, {0, 0, 0, 0, 0, 0}, nullptr};
constexpr bool LIST = true;

// ORDER OPTIONS: each command's own options in enumeration order.
constexpr HTCL_OPTION_DEFINITION GENERATE_VHDL_SIMGEN_MODEL_OPTIONS[] = {
    option(BRANDLE_ARG_BLACKBOX), option(BRANDLE_ARG_FAMILY), option(BRANDLE_ARG_FILES),
    option(BRANDLE_ARG_RESULT_DIR), option(BRANDLE_ARG_TEMP_DIR), option(BRANDLE_ARG_TOP_LEVEL_NAME),
    END_OF_OPTIONS,
};
constexpr HTCL_OPTION_DEFINITION COMPUTE_PLL_OPTIONS[] = {
    option(BRANDLE_ARG_FAMILY), option(BRANDLE_ARG_INPUT_FREQ), option(BRANDLE_ARG_OUTPUT_FREQS),
    option(BRANDLE_ARG_OUTPUT_PHASES), option(BRANDLE_ARG_PLL_TYPE), option(BRANDLE_ARG_SPEED_GRADE),
    option(BRANDLE_ARG_TEMP_DIR),
    END_OF_OPTIONS,
};
constexpr HTCL_OPTION_DEFINITION PARSE_HDL_OPTIONS[] = {
    option(BRANDLE_ARG_CORE_PARAMS), option(BRANDLE_ARG_INDIR_NAME), option(BRANDLE_ARG_INHDL_FILES),
    option(BRANDLE_ARG_MODULE_LIST, LIST), option(BRANDLE_ARG_MODULE_NAME), option(BRANDLE_ARG_OUTDIR_NAME),
    option(BRANDLE_ARG_SUPPORTED_PARAMS),
    END_OF_OPTIONS,
};
constexpr HTCL_OPTION_DEFINITION PARSE_TCL_OPTIONS[] = {
    option(BRANDLE_ARG_CORE_PARAMS, LIST), option(BRANDLE_ARG_CORE_SUB_PARAMS, LIST),
    option(BRANDLE_ARG_INDIR_NAME), option(BRANDLE_ARG_INTCL_FILES), option(BRANDLE_ARG_MODULE_NAME),
    option(BRANDLE_ARG_OUTDIR_NAME),
    END_OF_OPTIONS,
};
constexpr HTCL_OPTION_DEFINITION COMPUTE_TEMP_VER_CODE_OPTIONS[] = {
    option(BRANDLE_ARG_FAMILY),
    END_OF_OPTIONS,
};

/// Bit v is set for every option value v that a command accepts.
constexpr uint32_t accepted_mask(const HTCL_OPTION_DEFINITION* options)
{
    uint32_t mask = (1u << BRANDLE_ARG_H) | (1u << BRANDLE_ARG_HELP) | (1u << BRANDLE_ARG_LONG_HELP);
    for (; options->m_value != 0; ++options) {
        mask |= 1u << options->m_value;
    }
    return mask;
}

// ORDER OPTIONS: the command table, in BRANDLE_COMMAND order.
const HTCL_CMD_DEFINITION DEFINITIONS[BRANDLE_COMMAND_COUNT] = {
    {PACKAGE_SHORT_NAME, "generate_vhdl_simgen_model", brandle_tcl_arg_name,
     brandle_tcl_arg_lookup_generate_vhdl_simgen_model, nullptr, nullptr, GENERATE_VHDL_SIMGEN_MODEL_OPTIONS,
     nullptr, nullptr},
    {PACKAGE_SHORT_NAME, "compute_pll", brandle_tcl_arg_name, brandle_tcl_arg_lookup_compute_pll, nullptr,
     nullptr, COMPUTE_PLL_OPTIONS, nullptr, nullptr},
    {PACKAGE_SHORT_NAME, "parse_hdl", brandle_tcl_arg_name, brandle_tcl_arg_lookup_parse_hdl, nullptr, nullptr,
     PARSE_HDL_OPTIONS, nullptr, nullptr},
    {PACKAGE_SHORT_NAME, "parse_tcl", brandle_tcl_arg_name, brandle_tcl_arg_lookup_parse_tcl, nullptr, nullptr,
     PARSE_TCL_OPTIONS, nullptr, nullptr},
    {PACKAGE_SHORT_NAME, "compute_temp_ver_code", brandle_tcl_arg_name,
     brandle_tcl_arg_lookup_compute_temp_ver_code, nullptr, nullptr, COMPUTE_TEMP_VER_CODE_OPTIONS, nullptr,
     nullptr},
};
constexpr std::string_view PROCEDURES[BRANDLE_COMMAND_COUNT] = {
    "generate_vhdl_simgen_model_internal", "compute_pll_internal", "parse_hdl_internal", "parse_tcl_internal",
    "compute_temp_ver_code_internal",
};
constexpr uint32_t ACCEPTED[BRANDLE_COMMAND_COUNT] = {
    accepted_mask(GENERATE_VHDL_SIMGEN_MODEL_OPTIONS), accepted_mask(COMPUTE_PLL_OPTIONS),
    accepted_mask(PARSE_HDL_OPTIONS), accepted_mask(PARSE_TCL_OPTIONS), accepted_mask(COMPUTE_TEMP_VER_CODE_OPTIONS),
};

bool accepts(BRANDLE_COMMAND command, int value)
{
    return value > BRANDLE_ARG_NO_MATCH && value < BRANDLE_ARG_NO_TEXT && (ACCEPTED[command] >> value & 1u) != 0;
}

struct FULL_NAME_TABLE : BRANDLE_NAME_TABLE {
    FULL_NAME_TABLE()
    {
        for (int value = BRANDLE_ARG_H; value < BRANDLE_ARG_NO_TEXT; ++value) {
            (*this)[ARG_NAMES[value]] = value;
        }
    }
};

struct ABBREVIATION_TABLE : BRANDLE_NAME_TABLE {
    explicit ABBREVIATION_TABLE(BRANDLE_COMMAND command)
    {
        std::vector<std::string_view> names;
        std::vector<int> values;
        for (int value = BRANDLE_ARG_H; value < BRANDLE_ARG_NO_TEXT; ++value) {
            if (accepts(command, value)) {
                names.emplace_back(ARG_NAMES[value]);
                values.push_back(value);
            }
        }
        std::vector<std::pair<std::string_view, int>> entries;
        for (size_t i = 0; i < names.size(); ++i) {
            for (size_t length = 1; length < names[i].size(); ++length) {
                const std::string_view prefix = names[i].substr(0, length);
                int begun = 0;
                bool is_name = false;
                for (std::string_view other : names) {
                    begun += other.substr(0, length) == prefix ? 1 : 0;
                    is_name = is_name || other == prefix;
                }
                if (begun == 1 && !is_name) {
                    entries.emplace_back(prefix, values[i]);
                }
            }
        }
        // The final size is known: grow once, before filling, for twice of it.
        grow_for(2 * static_cast<uint32_t>(entries.size()));
        for (const auto& [prefix, value] : entries) {
            (*this)[prefix] = value;
        }
    }
};

// ORDER OPTIONS: one abbreviation table per command, in BRANDLE_COMMAND order.
struct LOOKUP_TABLES {
    FULL_NAME_TABLE m_full_names;
    ABBREVIATION_TABLE m_abbreviations[BRANDLE_COMMAND_COUNT] = {
        ABBREVIATION_TABLE(BRANDLE_GENERATE_VHDL_SIMGEN_MODEL), ABBREVIATION_TABLE(BRANDLE_COMPUTE_PLL),
        ABBREVIATION_TABLE(BRANDLE_PARSE_HDL), ABBREVIATION_TABLE(BRANDLE_PARSE_TCL),
        ABBREVIATION_TABLE(BRANDLE_COMPUTE_TEMP_VER_CODE),
    };
};

const LOOKUP_TABLES* g_lookup_tables = nullptr;  // for the clean-up at unmapping

const LOOKUP_TABLES& lookup_tables()
{
    static const LOOKUP_TABLES* const tables = g_lookup_tables = new LOOKUP_TABLES;
    return *tables;
}

int lookup(BRANDLE_COMMAND command, const char* text)
{
    const BRANDLE_NAME_TABLE& full_names = brandle_tcl_full_name_table();
    const bool no_text = text == nullptr || text[0] == '\0';
    const std::string_view key = no_text ? std::string_view() : std::string_view(text);
    int result = BRANDLE_ARG_NO_TEXT;
    if (!no_text) {
        const int* value = full_names.find(key);
        result = value != nullptr ? *value : BRANDLE_ARG_NO_MATCH;
    }
    if (accepts(command, result)) {
        return result;
    }
    const BRANDLE_NAME_TABLE& abbreviations = brandle_tcl_abbreviation_table(command);
    if (no_text) {
        return BRANDLE_ARG_NO_TEXT;
    }
    const int* value = abbreviations.find(key);
    return value != nullptr ? *value : BRANDLE_ARG_NO_MATCH;
}

/// Set when the last interpreter that loaded the library has unloaded it:
/// Tcl unmaps the library right after.
std::atomic<bool> g_unmapping{false};

/// Announces the library as a static package when it came in with the
/// program, and is the library's unload hook.
class BRANDLE_LOAD_HOOK {
public:
    BRANDLE_LOAD_HOOK()
    {
        if (!htcl_is_dynamically_loading()) {
            if (HTCL_STATIC_PACKAGE_PROC static_package = htcl_program_static_package()) {
                static_package(nullptr, "Brandle", Brandle_Init, nullptr);
            }
        }
    }
    ~BRANDLE_LOAD_HOOK()
    {
        if (gen_get_is_kt()) {
            brandle_brandle_unregister_tcl();
        }
    }
};

/// Frees what was built on first use when the library is unmapped after its
/// last unload. A destructor also runs at process exit, while other threads
/// may still be running commands: then it leaves everything to the system.
class BRANDLE_FIRST_USE_CLEAN_UP {
public:
    BRANDLE_FIRST_USE_CLEAN_UP() = default;
    BRANDLE_FIRST_USE_CLEAN_UP(const BRANDLE_FIRST_USE_CLEAN_UP&) = delete;
    BRANDLE_FIRST_USE_CLEAN_UP& operator=(const BRANDLE_FIRST_USE_CLEAN_UP&) = delete;
    ~BRANDLE_FIRST_USE_CLEAN_UP()
    {
        if (g_unmapping.load()) {
            brandle_tcl_release_command_objects();
            delete g_lookup_tables;
            g_lookup_tables = nullptr;
        }
    }
};

// The static initialisers, in this order; they are undone in reverse, so
// what was built on first use goes first. The library keeps no per-thread
// state, so no thread needs to tell it that it starts or ends, and no thread
// keeps it mapped.
MEM_INITIALIZER g_first_memory_initializer(SUBSYSTEM);
BRANDLE_LOAD_HOOK g_load_hook;
MEM_INITIALIZER g_second_memory_initializer(SUBSYSTEM);
BRANDLE_FIRST_USE_CLEAN_UP g_first_use_clean_up;

} // namespace

// ORDER OPTIONS: the command table handed to the binding layer.
const HTCL_CALLBACK BRANDLE_TCL_CALLBACKS[BRANDLE_COMMAND_COUNT + 1] = {
    {brandle_tcl_generate_vhdl_simgen_model, "generate_vhdl_simgen_model", nullptr},
    {brandle_tcl_compute_pll, "compute_pll", nullptr},
    {brandle_tcl_parse_hdl, "parse_hdl", nullptr},
    {brandle_tcl_parse_tcl, "parse_tcl", nullptr},
    {brandle_tcl_compute_temp_ver_code, "compute_temp_ver_code", nullptr},
    {nullptr, nullptr, nullptr},
};

const char* brandle_tcl_arg_name(int value)
{
    brandle_tcl_full_name_table();
    if (value >= BRANDLE_ARG_NO_TEXT || value <= BRANDLE_ARG_NO_MATCH) {
        internal_error("The calling function has passed an illegal BRANDLE_AUTO_ARGUMENT_ENUM", __LINE__);
    }
    return ARG_NAMES[value];
}

int brandle_tcl_arg_lookup_generate_vhdl_simgen_model(const char* text)
{
    return lookup(BRANDLE_GENERATE_VHDL_SIMGEN_MODEL, text);
}
int brandle_tcl_arg_lookup_compute_pll(const char* text) { return lookup(BRANDLE_COMPUTE_PLL, text); }
int brandle_tcl_arg_lookup_parse_hdl(const char* text) { return lookup(BRANDLE_PARSE_HDL, text); }
int brandle_tcl_arg_lookup_parse_tcl(const char* text) { return lookup(BRANDLE_PARSE_TCL, text); }
int brandle_tcl_arg_lookup_compute_temp_ver_code(const char* text)
{
    return lookup(BRANDLE_COMPUTE_TEMP_VER_CODE, text);
}

const BRANDLE_NAME_TABLE& brandle_tcl_full_name_table() { return lookup_tables().m_full_names; }

const BRANDLE_NAME_TABLE& brandle_tcl_abbreviation_table(BRANDLE_COMMAND command)
{
    if (command < 0 || command >= BRANDLE_COMMAND_COUNT) {
        internal_error("command < BRANDLE_COMMAND_COUNT", __LINE__);
    }
    return lookup_tables().m_abbreviations[command];
}

const HTCL_CMD_DEFINITION& brandle_tcl_definition(BRANDLE_COMMAND command) { return DEFINITIONS[command]; }
std::string_view brandle_tcl_procedure(BRANDLE_COMMAND command) { return PROCEDURES[command]; }

// --- Registration and exports --------------------------------------------------

namespace {

/// Removes the package from `interp`; TCL_ERROR, with the binding layer's
/// message, while one of its commands runs there.
int unregister(Tcl_Interp* interp)
{
    htcl_begin_package_setup(PACKAGE_NAME, PACKAGE_VERSION, LIBRARY_NAME, ENTRY_PREFIX, true);
    const int code = htcl_unregister_package(interp);
    htcl_end_package_setup();
    return code;
}

} // namespace

int brandle_brandle_register_tcl()
{
    htcl_begin_package_setup(PACKAGE_NAME, PACKAGE_VERSION, nullptr, nullptr, false);
    htcl_register_callbacks(BRANDLE_TCL_CALLBACKS);
    htcl_end_package_setup();
    Tcl_Interp* interp = htcl_get_interpreter();
    if (interp == nullptr) {
        internal_error("A Tcl interpreter must exist before registering ::zentor::brandle!", __LINE__);
    }
    // The binding layer has accepted the interpreter, so it is a Tcl 8.6 one.
    if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) {
        internal_error("Tcl_InitStubs(interp, \"8.6\", 0) != nullptr", __LINE__);
    }
    const int code = Tcl_PkgProvideEx(interp, PACKAGE_NAME, PACKAGE_VERSION, nullptr);
    if (code != TCL_OK) {
        // Tcl does not count a load whose Init failed, and may unmap the
        // library while commands made here still point into it: they go,
        // and Tcl's message stays.
        Tcl_InterpState saved = Tcl_SaveInterpState(interp, code);
        unregister(interp);
        Tcl_RestoreInterpState(interp, saved);
    }
    return code;
}

void brandle_brandle_unregister_tcl()
{
    Tcl_Interp* interp = htcl_get_interpreter();
    if (interp == nullptr) {
        internal_error("A Tcl interpreter must exist before unregistering ::zentor::brandle!", __LINE__);
    }
    unregister(interp);
}

extern "C" int Brandle_Init(Tcl_Interp* interp)
{
    if (Tcl_InitStubs(interp, "8.6", 0) == nullptr || Htcl_Init(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    g_unmapping.store(false);
    const HTCL_INTERPRETER_SCOPE scope(interp);
    return brandle_brandle_register_tcl();
}

// Tcl passes TCL_UNLOAD_DETACH_FROM_INTERPRETER while other interpreters
// still have the library loaded, and TCL_UNLOAD_DETACH_FROM_PROCESS when it
// unmaps the library right after. Either way only this interpreter's commands
// go here: what the library keeps for the process (its lookup tables and
// command objects) is freed when it is unmapped (BRANDLE_FIRST_USE_CLEAN_UP).
extern "C" int Brandle_Unload(Tcl_Interp* interp, int flags)
{
    const HTCL_INTERPRETER_SCOPE scope(interp);
    const int code = unregister(interp);
    if (code == TCL_OK && flags == TCL_UNLOAD_DETACH_FROM_PROCESS) {
        g_unmapping.store(true);
    }
    return code;
}

int brandle_status() { return 1; }
