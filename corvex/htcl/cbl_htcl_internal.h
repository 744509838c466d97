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
#include "cbl_htcl_tcl_internals.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HTCL_INTERP;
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
    /// frame shows, as `namespace eval` would; the first three belong to the
    /// interpreter's state, the last to the forward. The script's word gets
    /// its text only when something asks for it: from the words of a literal
    /// command, quoted again, or from m_script.
    Tcl_Obj* m_frame_words[4];
    Tcl_Obj* m_script_word = nullptr;  ///< kept from use to use while nothing else holds it
    std::string m_script;              ///< the script, when it is not a literal command
    /// A literal command (see cbl_htcl_eval.cpp): its words, decoded, and
    /// which of them were double-quoted (bit i for word i).
    bool m_literal;
    int m_word_count;
    Tcl_Obj* m_words[MAX_WORDS];
    uint64_t m_quoted;
    HTCL_NAMESPACE_FRAME m_frame;    ///< pushed on the fast path
    HTCL_FORWARD* m_next = nullptr;  ///< in the free list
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

    HTCL_FORWARD* new_forward(HTCL_PACKAGE& package);
    void free_forward(HTCL_FORWARD* forward);

    /// One shared empty word, and the words "namespace" and "eval".
    Tcl_Obj* empty_word() const { return m_empty_word; }
    Tcl_Obj* namespace_word() const { return m_namespace_word; }
    Tcl_Obj* eval_word() const { return m_eval_word; }
    /// The command-name word `text` for scripts of `package`, with a
    /// reference for the caller; `bare` when the script had it as a bare
    /// word. The same object comes back for the same name, so that Tcl keeps
    /// the command it resolved to in it.
    Tcl_Obj* command_word(HTCL_PACKAGE& package, const char* text, int length, bool bare);
    /// The last command-name word, with a reference for the caller, when
    /// `script` starts with it as a bare word (then `end` is where it ends);
    /// otherwise null. Calls mostly repeat one name: this spares reading it.
    Tcl_Obj* last_command_word(const HTCL_PACKAGE& package, std::string_view script, size_t& end) const;

private:
    explicit HTCL_INTERP(Tcl_Interp* interp);
    ~HTCL_INTERP();
    static void forget_association(ClientData data, Tcl_Interp* interp);

    struct COMMAND_WORD {
        const HTCL_PACKAGE* m_package = nullptr;
        std::string m_text;
        Tcl_Obj* m_word = nullptr;
        bool m_bare = false;  ///< seen as a bare word: only name characters
    };
    static constexpr int COMMAND_WORDS = 16;

    Tcl_Interp* m_interp;
    int m_holds = 1;  // the association
    std::vector<std::unique_ptr<HTCL_PACKAGE>> m_packages;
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
    HTCL_CALL(Tcl_Interp* interp, HTCL_PACKAGE* package, int objc, Tcl_Obj* const* objv, const char* const* argv,
              const int* lengths)
        : HTCL_INTERPRETER_SCOPE(interp, this), m_package(package), m_objc(objc), m_objv(objv), m_argv(argv),
          m_lengths(lengths)
    {
    }

    HTCL_PACKAGE* m_package;
    /// The call's words, with their texts and lengths: a word of the script
    /// with the same text as one of them is passed on as that object. Tcl
    /// keeps them until the call ends.
    int m_objc;
    Tcl_Obj* const* m_objv;
    const char* const* m_argv;
    const int* m_lengths;
    HTCL_FORWARD* m_forward = nullptr;
};

/// The innermost interpreter scope of this thread, or null.
const HTCL_INTERPRETER_SCOPE* htcl_innermost_scope();

/// Hands a forward to Tcl's non-recursive engine, to be evaluated once the
/// command procedure has returned, and ends the call after it; returns what
/// the command's NR procedure returns to Tcl (cbl_htcl_forward.cpp).
int htcl_schedule_forward(Tcl_Interp* interp, HTCL_FORWARD& forward);

/// Ends a call of a command of `package`: frees its forward, if any, and
/// lets go of what the call held (cbl_htcl.cpp).
void htcl_end_call(HTCL_PACKAGE* package, HTCL_FORWARD* forward);

/// The word of a forward's script for its frame: an object whose text is
/// made from m_script only when something asks for it; the forward keeps a
/// reference. Once the forward is done, htcl_release_script_word gives a
/// word that is still used elsewhere a text of its own and lets it go; a
/// word nothing else holds stays for the forward's next use
/// (cbl_htcl_forward.cpp).
Tcl_Obj* htcl_script_word(HTCL_FORWARD& forward);
void htcl_release_script_word(HTCL_FORWARD& forward);

/// The observer set by htcl_set_eval_observer, or null.
HTCL_EVAL_OBSERVER htcl_eval_observer();

/// Reports a broken invariant of the layer; does not return.
[[noreturn]] void htcl_internal_error(const char* condition, const char* file, int line);

#endif
