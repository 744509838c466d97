// cbl_htcl internals shared by its source files: what the layer keeps per
// interpreter (HTCL_INTERP, the interpreter's associated data), the packages
// and commands registered there, a command call in progress (HTCL_CALL, one
// of the interpreter scopes of its thread), and a script waiting for Tcl's
// non-recursive engine (HTCL_FORWARD).
//
// Everything here belongs to one interpreter and is used on its thread only,
// so nothing is locked. An HTCL_INTERP is counted: the association, each live
// command and each call not yet finished hold it, because Tcl deletes an
// interpreter's associated data, commands and suspended coroutines in an
// order of its own.
#ifndef CBL_HTCL_INTERNAL_H
#define CBL_HTCL_INTERNAL_H

#include "cbl_htcl.h"

#include <memory>
#include <string>
#include <vector>

struct HTCL_INTERP;
struct HTCL_COMMAND;

/// A package as registered in one interpreter.
struct HTCL_PACKAGE {
    HTCL_INTERP* m_state;
    std::string m_name;                   ///< "::"-qualified; also its namespace
    Tcl_Obj* m_name_word = nullptr;       ///< m_name as a word, made on first use
    int m_running = 0;                    ///< calls of its commands not yet finished
    std::vector<HTCL_COMMAND*> m_commands;  ///< its live commands
};

/// A command created by the layer: its Tcl client data.
struct HTCL_COMMAND {
    HTCL_PACKAGE* m_package;
    Tcl_CmdProc* m_proc;
    void* m_client_data;
    Tcl_Command m_token;
};

/// A script that a command handed to htcl_tcl_eval, kept until Tcl's
/// non-recursive engine has run it.
struct HTCL_FORWARD {
    static constexpr int MAX_WORDS = 64;

    HTCL_PACKAGE* m_package;
    /// namespace eval <package> <script>: the words that the evaluation's
    /// frame shows, as `namespace eval` would.
    Tcl_Obj* m_frame_words[4];
    /// A literal command (see cbl_htcl_eval.cpp): its words, decoded.
    bool m_literal;
    int m_word_count;
    Tcl_Obj* m_words[MAX_WORDS];
    Tcl_CallFrame m_frame;
    bool m_pending;        ///< handed to the forwarder command, not yet taken
    HTCL_FORWARD* m_next;  ///< in the free list, or the next pending one
};

/// What the layer keeps for one interpreter.
class HTCL_INTERP {
public:
    /// The state of `interp`, made on first use.
    static HTCL_INTERP& of(Tcl_Interp* interp);
    /// The state of `interp`, or null when the layer has none there.
    static HTCL_INTERP* find(Tcl_Interp* interp);

    HTCL_INTERP(const HTCL_INTERP&) = delete;
    HTCL_INTERP& operator=(const HTCL_INTERP&) = delete;

    Tcl_Interp* interp() const { return m_interp; }
    void hold() { ++m_holds; }
    /// Drops a hold; the last one frees the state.
    void release();

    /// The package of that name here, made on first use; or null from find.
    HTCL_PACKAGE& package(const std::string& name);
    HTCL_PACKAGE* find_package(const std::string& name) const;

    /// The hidden command through which literal scripts are evaluated (see
    /// cbl_htcl_eval.cpp), made when a package registers; null when Tcl would
    /// not let the layer make it.
    Tcl_Command forwarder() const { return m_forwarder; }
    void make_forwarder(Tcl_ObjCmdProc* obj_proc, Tcl_ObjCmdProc* nr_proc);

    HTCL_FORWARD* new_forward(HTCL_PACKAGE& package);
    void free_forward(HTCL_FORWARD* forward);
    /// Forwards handed to the forwarder, innermost first.
    void push_pending(HTCL_FORWARD* forward);
    HTCL_FORWARD* top_pending() const { return m_pending; }
    void drop_pending(HTCL_FORWARD* forward);

    /// One shared empty word, and the words "namespace" and "eval".
    Tcl_Obj* empty_word() const { return m_empty_word; }
    Tcl_Obj* namespace_word() const { return m_namespace_word; }
    Tcl_Obj* eval_word() const { return m_eval_word; }
    /// The command-name word `text` for scripts of `package`, with a
    /// reference for the caller. The same object comes back for the same
    /// name, so that Tcl keeps the command it resolved to in it.
    Tcl_Obj* command_word(HTCL_PACKAGE& package, const char* text, int length);

private:
    explicit HTCL_INTERP(Tcl_Interp* interp);
    ~HTCL_INTERP();
    static void forget_association(ClientData data, Tcl_Interp* interp);
    static void forget_forwarder(ClientData data);

    struct COMMAND_WORD {
        const HTCL_PACKAGE* m_package = nullptr;
        std::string m_text;
        Tcl_Obj* m_word = nullptr;
    };
    static constexpr int COMMAND_WORDS = 16;

    Tcl_Interp* m_interp;
    int m_holds = 1;  // the association
    std::vector<std::unique_ptr<HTCL_PACKAGE>> m_packages;
    Tcl_Command m_forwarder = nullptr;
    HTCL_FORWARD* m_pending = nullptr;
    HTCL_FORWARD* m_free = nullptr;
    Tcl_Obj* m_empty_word;
    Tcl_Obj* m_namespace_word;
    Tcl_Obj* m_eval_word;
    COMMAND_WORD m_command_words[COMMAND_WORDS];
    int m_next_command_word = 0;
    int m_last_command_word = 0;
};

/// A command call running through the layer: while its procedure runs, the
/// layer acts for the call's interpreter, and htcl_tcl_eval leaves the
/// script it is given here for the call to hand to Tcl.
struct HTCL_CALL : HTCL_INTERPRETER_SCOPE {
    HTCL_CALL(Tcl_Interp* interp, HTCL_PACKAGE* package)
        : HTCL_INTERPRETER_SCOPE(interp, this), m_package(package)
    {
    }

    HTCL_PACKAGE* m_package;
    HTCL_FORWARD* m_forward = nullptr;
};

/// The innermost interpreter scope of this thread, or null.
const HTCL_INTERPRETER_SCOPE* htcl_innermost_scope();

/// Hands a forward to Tcl's non-recursive engine, to be evaluated once the
/// command procedure has returned; returns what the command's NR procedure
/// returns to Tcl (cbl_htcl_eval.cpp).
int htcl_schedule_forward(Tcl_Interp* interp, HTCL_FORWARD& forward);

/// The forwarder command's procedures (cbl_htcl_eval.cpp).
int htcl_forwarder_proc(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int htcl_forwarder_nr_proc(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

/// The observer set by htcl_set_eval_observer, or null.
HTCL_EVAL_OBSERVER htcl_eval_observer();

/// Reports a broken invariant of the layer; does not return.
[[noreturn]] void htcl_internal_error(const char* condition, const char* file, int line);

#endif
