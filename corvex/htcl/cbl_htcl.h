// cbl_htcl: the Tcl binding layer through which an extension sets up its
// package, turns its command table into Tcl commands, parses `-name value`
// arguments against an option table, and evaluates forwarding scripts. It
// ships in the Tcl package, beside the extension.
//
// The layer serves any number of interpreters in any number of threads. It
// keeps its state per interpreter (Tcl's associated data) and per thread (the
// interpreter it is acting for), never one "current interpreter" for the
// process, and touches an interpreter only from that interpreter's thread.
//
// It is built against Tcl's stubs and links no libtcl: it takes Tcl's
// function tables from the interpreters it is handed (Htcl_Init,
// htcl_set_interpreter, HTCL_INTERPRETER_SCOPE), so it runs in whatever Tcl
// 8.6 the process has, one linked statically into the program included.
//
// It is a shared library, loaded with the extension that needs it (or by
// Tcl: `load libcbl_htcl.so Htcl`). Once an interpreter holds anything of it
// (its state, a command), it stays in the process until the process ends: Tcl
// may still call its procedures (an interpreter's clean-up, a coroutine being
// unwound) after every package on it is gone.
#ifndef CBL_HTCL_H
#define CBL_HTCL_H

#include <tcl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the layer's DLL exports on Windows: this API and nothing else. (ELF
// builds export the same by the version script cbl_htcl_exports.map.)
#if defined(_WIN32) && defined(HTCL_BUILDING_LAYER)
#define HTCL_API __declspec(dllexport)
#else
#define HTCL_API
#endif

/// Turns an option value (the extension's enumeration) into its name, no dash.
using HTCL_ARG_NAME_FUNCTION = const char* (*)(int value);
/// Turns an option word without its dash into the option value: the value of
/// an option the command accepts, 0 when the text names none (or is an
/// ambiguous prefix), or the "no text" value when it is null or empty.
using HTCL_ARG_LOOKUP_FUNCTION = int (*)(const char* text);

/// One record of a package's command table; a record with a null procedure
/// ends the table.
struct HTCL_CALLBACK {
    Tcl_CmdProc* m_proc;  ///< Tcl's string-argument command procedure
    const char* m_name;   ///< command name without namespace
    void* m_client_data;  ///< handed to m_proc on every call
};

/// One option of a command; an all-zero record ends a command's array.
struct HTCL_OPTION_DEFINITION {
    int32_t m_value;        ///< the option's value in the extension's enumeration
    int32_t m_value_count;  ///< words that follow the option name; the layer supports 1
    uint8_t m_reserved_flag;  ///< ignored by this layer
    uint8_t m_is_list;      ///< nonzero: the value must be a well-formed Tcl list
    uint8_t m_zero[6];
    void* m_reserved;
};

/// Static description of one command, from which an HTCL_CMD is built.
struct HTCL_CMD_DEFINITION {
    const char* m_package;  ///< the package's short name
    const char* m_command;  ///< command name, as used in help texts
    HTCL_ARG_NAME_FUNCTION m_arg_name;
    HTCL_ARG_LOOKUP_FUNCTION m_lookup;
    void* m_reserved_5;
    void* m_reserved_6;
    const HTCL_OPTION_DEFINITION* m_options;
    void* m_reserved_8;
    void* m_reserved_9;
};

/// A command ready for argument parsing: its option records, the values its
/// help options have, and its help and error texts, all prepared once. It is
/// only read afterwards, so threads may share it.
class HTCL_API HTCL_CMD {
public:
    /// At most this many option records per command.
    static constexpr int MAX_OPTIONS = 32;

    explicit HTCL_CMD(const HTCL_CMD_DEFINITION* definition);
    HTCL_CMD(const HTCL_CMD&) = delete;
    HTCL_CMD& operator=(const HTCL_CMD&) = delete;

    const HTCL_CMD_DEFINITION& definition() const { return *m_definition; }
    int option_count() const { return static_cast<int>(m_options.size()); }
    const HTCL_OPTION_DEFINITION& option(int slot) const { return *m_options[slot]; }

    /// The record index of an option value, or -1 when it has no record.
    int slot_of(int value) const
    {
        return value > 0 && value < static_cast<int>(m_slot_of_value.size()) ? m_slot_of_value[value] : -1;
    }
    /// The help text that an option value asks for, or null for other values.
    const std::string* help_for(int value) const;

    /// "Usage: <command> ?-name value? ..." on one line.
    const std::string& usage() const { return m_usage; }
    /// One line per option with what it takes, after a usage line.
    const std::string& long_help() const { return m_long_help; }
    /// "-a, -b, or -c": every name the command accepts, for error messages.
    const std::string& choices() const { return m_choices; }
    /// Whether `text` (no dash) begins two or more of the accepted names.
    bool is_ambiguous(const char* text) const;

private:
    struct HELP_OPTION {
        int m_value;
        const std::string* m_text;
    };

    void learn_help_option(const char* name, const std::string* text);
    void build_texts();
    bool takes_abbreviations() const;

    const HTCL_CMD_DEFINITION* m_definition;
    std::vector<const HTCL_OPTION_DEFINITION*> m_options;
    std::vector<int> m_slot_of_value;
    std::vector<std::string> m_names;  // options in record order, then help options
    std::vector<HELP_OPTION> m_help;
    std::string m_usage;
    std::string m_long_help;
    std::string m_choices;
};

/// The parsed arguments of one command call. Values point into the call's
/// argument strings, so an HTCL_ARGS lives no longer than the call.
class HTCL_API HTCL_ARGS {
public:
    HTCL_ARGS() = default;
    HTCL_ARGS(const HTCL_ARGS&) = delete;
    HTCL_ARGS& operator=(const HTCL_ARGS&) = delete;

    /// Parses `-name value` pairs (argv[0] is the command word). Returns 0
    /// (TCL_OK) when the call is valid; `handled` is then set when a help
    /// option was given and its text is already the result of the interpreter
    /// the layer acts for. Any other result is the Tcl code to return, with
    /// the error message and errorCode set there.
    int process_tcl_command_arguments(const HTCL_CMD* cmd, bool& handled, int argc, const char** argv);

    /// The text given for an option of the parsed command; empty text when the
    /// call omitted it. Never null.
    const char* get_one_arg_option(int value) const;

private:
    int report_bad_option(Tcl_Interp* interp, const char* word) const;
    int report_help(Tcl_Interp* interp, const std::string& text, bool& handled) const;
    int report_missing_value(Tcl_Interp* interp, const char* name) const;
    bool check_list(Tcl_Interp* interp, const char* name, const char* text, Tcl_Obj* word) const;

    const HTCL_CMD* m_cmd = nullptr;
    const char* m_values[HTCL_CMD::MAX_OPTIONS];  // set for the parsed command's options
};

// --- The interpreter ---------------------------------------------------------

/// The interpreter the layer is acting for right now on this thread: that of
/// the innermost HTCL_INTERPRETER_SCOPE, which includes every command call
/// running through the layer; else the one the host handed over with
/// htcl_set_interpreter; else null.
HTCL_API Tcl_Interp* htcl_get_interpreter();

struct HTCL_CALL;

/// While it lives, the layer acts for `interp` on this thread. An extension's
/// Tcl entry points (its Init and Unload procedures) open one for the
/// interpreter Tcl passes them before they set their package up or tear it
/// down. Scopes nest; they are opened and closed in the same function. As
/// with htcl_set_interpreter, `interp` must be a Tcl 8.6 interpreter.
class HTCL_API HTCL_INTERPRETER_SCOPE {
public:
    explicit HTCL_INTERPRETER_SCOPE(Tcl_Interp* interp);
    ~HTCL_INTERPRETER_SCOPE();
    HTCL_INTERPRETER_SCOPE(const HTCL_INTERPRETER_SCOPE&) = delete;
    HTCL_INTERPRETER_SCOPE& operator=(const HTCL_INTERPRETER_SCOPE&) = delete;

    Tcl_Interp* interpreter() const { return m_interp; }
    /// The command call this scope stands for, or null for a plain scope.
    HTCL_CALL* call() const { return m_call; }
    const HTCL_INTERPRETER_SCOPE* outer() const { return m_outer; }

protected:
    HTCL_INTERPRETER_SCOPE(Tcl_Interp* interp, HTCL_CALL* call);

private:
    Tcl_Interp* m_interp;
    HTCL_CALL* m_call;
    HTCL_INTERPRETER_SCOPE* m_outer;
};

/// A host program hands the layer the interpreter of this thread, for calls
/// that come from the host rather than from Tcl (null forgets it). The layer
/// forgets an interpreter by itself when it is deleted. An interpreter of
/// any Tcl but 8.6 is an internal error.
HTCL_API void htcl_set_interpreter(Tcl_Interp* interp);

// --- Package set-up ----------------------------------------------------------

/// Opens, on this thread, the setup of a package (its namespace is the package
/// name, such as "::zentor::brandle"); the calls that follow apply to it. The
/// library name and entry-point prefix (either may be null) are accepted as
/// the host's layer takes them, and not needed here.
HTCL_API void htcl_begin_package_setup(const char* package, const char* version, const char* library,
                              const char* prefix, bool unregistering);
/// Creates a command `<package>::<name>` in htcl_get_interpreter() for every
/// record up to the one with a null procedure, and exports it from the
/// package's namespace. Without an interpreter nothing is created.
HTCL_API void htcl_register_callbacks(const HTCL_CALLBACK* table);
/// Closes the setup opened by htcl_begin_package_setup.
HTCL_API void htcl_end_package_setup();

/// Removes the commands of the package named by the open setup from `interp`,
/// and its `package provide` when the version provided is the setup's (its
/// `package ifneeded` scripts stay, so it can be required again). Refused,
/// with TCL_ERROR and a message in `interp`, while one of those commands is
/// running there (suspended in a coroutine counts as running): nothing is
/// removed then. Otherwise TCL_OK.
HTCL_API int htcl_unregister_package(Tcl_Interp* interp);

// --- Scripts -----------------------------------------------------------------

/// Rewrites `text` so that, between double quotes in a Tcl script, it reads
/// back as one word equal to the original text: nothing in it is substituted
/// or evaluated.
HTCL_API void htcl_transform_string(std::string& text);

/// Evaluates a script as `namespace eval <package> $script` would, evaluated
/// at global level, for the package whose command is running: commands are
/// found in the package's namespace, then its `namespace path`, then the
/// global namespace, then through its `namespace unknown` handler; the script
/// runs one level below the global level, in the namespace; errorInfo reads
/// as Tcl's does for that script.
///
/// Within a command procedure the evaluation is left to Tcl's non-recursive
/// engine: the script runs after the procedure returns TCL_OK, and its
/// outcome becomes the command's. The call itself returns TCL_OK at once, so
/// a command procedure hands over one script, as its last step, and returns
/// what htcl_tcl_eval returned. Outside a command procedure of the layer, the
/// script is evaluated at once in the global namespace at global level, and
/// its Tcl result code is returned.
HTCL_API int htcl_tcl_eval(Tcl_Interp* interp, std::string_view script);

// --- Loading -----------------------------------------------------------------

/// Called from a library's static initialiser: true when the library is being
/// brought in by a loader call after the program started (Tcl's `load`), false
/// when it came in with the program itself (linked at build time).
HTCL_API bool htcl_is_dynamically_loading();

/// Tcl_StaticPackage as the program's own Tcl offers it, for a library's
/// static initialiser, or null when the program has no Tcl of its own. Stubs
/// cannot serve there: no interpreter exists yet to hand them over (Tcl's
/// headers call Tcl_StaticPackage past the stubs table for that reason).
using HTCL_STATIC_PACKAGE_PROC = void (*)(Tcl_Interp* interp, const char* prefix, Tcl_PackageInitProc* init,
                                          Tcl_PackageInitProc* safe_init);
HTCL_API HTCL_STATIC_PACKAGE_PROC htcl_program_static_package();

/// Test hook: called with every script handed to htcl_tcl_eval (null: none).
using HTCL_EVAL_OBSERVER = void (*)(std::string_view script);
HTCL_API void htcl_set_eval_observer(HTCL_EVAL_OBSERVER observer);

/// Tcl's entry point for `load libcbl_htcl.so Htcl`, and the first call of an
/// extension's own Init: takes Tcl's stubs from `interp`. TCL_ERROR, with
/// Tcl's message, when `interp` is not a Tcl 8.6 interpreter. The layer needs
/// no other set-up in an interpreter.
extern "C" HTCL_API int Htcl_Init(Tcl_Interp* interp);

#endif
