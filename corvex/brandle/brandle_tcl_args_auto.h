// brandle_tcl_args_auto: the Tcl package ::zentor::brandle 1.0: its option
// vocabulary, the per-command option lookup with unique abbreviations, the
// command definitions handed to the binding layer, package registration and
// the library's exports. The five command procedures live in
// brandle_tcl_commands.cpp and share one code path.
#ifndef BRANDLE_TCL_ARGS_AUTO_H
#define BRANDLE_TCL_ARGS_AUTO_H

#include "cbl_htcl.h"
#include "seq_name_table.h"

#include <string_view>

// ORDER OPTIONS: BRANDLE_AUTO_ARGUMENT_ENUM, the name array, every command's
// option records and the command tables stay in step: the enumeration is in
// alphabetical order after the three help options, and every command forwards
// its options in enumeration order.
enum BRANDLE_AUTO_ARGUMENT_ENUM : int {
    BRANDLE_ARG_NO_MATCH = 0,  ///< the text names no option of the command
    BRANDLE_ARG_H = 1,
    BRANDLE_ARG_HELP = 2,
    BRANDLE_ARG_LONG_HELP = 3,
    BRANDLE_ARG_BLACKBOX = 4,
    BRANDLE_ARG_CORE_PARAMS = 5,
    BRANDLE_ARG_CORE_SUB_PARAMS = 6,
    BRANDLE_ARG_FAMILY = 7,
    BRANDLE_ARG_FILES = 8,
    BRANDLE_ARG_INDIR_NAME = 9,
    BRANDLE_ARG_INHDL_FILES = 10,
    BRANDLE_ARG_INPUT_FREQ = 11,
    BRANDLE_ARG_INTCL_FILES = 12,
    BRANDLE_ARG_MODULE_LIST = 13,
    BRANDLE_ARG_MODULE_NAME = 14,
    BRANDLE_ARG_OUTDIR_NAME = 15,
    BRANDLE_ARG_OUTPUT_FREQS = 16,
    BRANDLE_ARG_OUTPUT_PHASES = 17,
    BRANDLE_ARG_PLL_TYPE = 18,
    BRANDLE_ARG_RESULT_DIR = 19,
    BRANDLE_ARG_SPEED_GRADE = 20,
    BRANDLE_ARG_SUPPORTED_PARAMS = 21,
    BRANDLE_ARG_TEMP_DIR = 22,
    BRANDLE_ARG_TOP_LEVEL_NAME = 23,
    BRANDLE_ARG_NO_TEXT = 24,  ///< the text was null or empty
};

/// The package's commands, in the order of its command table.
enum BRANDLE_COMMAND : int {
    BRANDLE_GENERATE_VHDL_SIMGEN_MODEL,
    BRANDLE_COMPUTE_PLL,
    BRANDLE_PARSE_HDL,
    BRANDLE_PARSE_TCL,
    BRANDLE_COMPUTE_TEMP_VER_CODE,
    BRANDLE_COMMAND_COUNT,
};

/// The name of an option value (1 to 23); any other value is an internal error.
const char* brandle_tcl_arg_name(int value);

/// Option text (no dash; may be null) to the option value for one command: a
/// full name or unique abbreviation of an option the command accepts (its own
/// and h, help, long_help), BRANDLE_ARG_NO_MATCH for anything else, and
/// BRANDLE_ARG_NO_TEXT for null or empty text.
int brandle_tcl_arg_lookup_generate_vhdl_simgen_model(const char* text);
int brandle_tcl_arg_lookup_compute_pll(const char* text);
int brandle_tcl_arg_lookup_parse_hdl(const char* text);
int brandle_tcl_arg_lookup_parse_tcl(const char* text);
int brandle_tcl_arg_lookup_compute_temp_ver_code(const char* text);

/// The lookup tables, keyed by views of the static names and their prefixes.
using BRANDLE_NAME_TABLE = SEQ_NAME_TABLE<int, std::string_view>;
const BRANDLE_NAME_TABLE& brandle_tcl_full_name_table();
const BRANDLE_NAME_TABLE& brandle_tcl_abbreviation_table(BRANDLE_COMMAND command);

/// A command's definition for the binding layer; its option records are the
/// options it forwards, in forwarding order.
const HTCL_CMD_DEFINITION& brandle_tcl_definition(BRANDLE_COMMAND command);
/// The Tcl procedure a command forwards to: its name plus "_internal".
std::string_view brandle_tcl_procedure(BRANDLE_COMMAND command);
/// The command table handed to htcl_register_callbacks, ended by a null record.
extern const HTCL_CALLBACK BRANDLE_TCL_CALLBACKS[BRANDLE_COMMAND_COUNT + 1];

/// Frees the command objects the commands built on first use; only when
/// the library is unmapped (brandle_tcl_commands.cpp).
void brandle_tcl_release_command_objects();

/// The command procedures (brandle_tcl_commands.cpp).
int brandle_tcl_generate_vhdl_simgen_model(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int brandle_tcl_compute_pll(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int brandle_tcl_parse_hdl(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int brandle_tcl_parse_tcl(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int brandle_tcl_compute_temp_ver_code(ClientData, Tcl_Interp* interp, int argc, const char** argv);

// The library's five exports; nothing else leaves it (brandle_tcl_exports.map).
extern "C" {
/// Tcl's entry point for `load ... Brandle`: takes Tcl's stubs from the
/// interpreter Tcl passes, for the library and the binding layer, and
/// registers the package there; returns the result of providing it, so that
/// a failed provide fails the load (and leaves no command behind).
/// TCL_ERROR, with Tcl's message, in an interpreter of any Tcl but 8.6.
int Brandle_Init(Tcl_Interp* interp);
/// Tcl's entry point for `unload`: removes the package from the interpreter
/// Tcl passes, and only from it. TCL_ERROR, with nothing removed, while one
/// of its commands is running there; otherwise 0.
int Brandle_Unload(Tcl_Interp* interp, int flags);
/// Creates the commands in the interpreter the binding layer acts for and
/// provides the package; returns the result of Tcl_PkgProvideEx.
int brandle_brandle_register_tcl();
/// Removes the commands and the package from the interpreter the binding
/// layer acts for.
void brandle_brandle_unregister_tcl();
}

/// Always 1.
int brandle_status();

#endif
