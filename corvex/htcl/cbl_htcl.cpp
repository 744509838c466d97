// cbl_htcl: the interpreter the layer acts for, Tcl's stubs, package set-up,
// command dispatch and unregistering. Quoting and taking scripts are in
// cbl_htcl_eval.cpp, evaluating them in cbl_htcl_forward.cpp, argument
// parsing in cbl_htcl_args.cpp, the state kept per interpreter in
// cbl_htcl_interp.cpp, what the layer asks of the dynamic loader in
// cbl_htcl_platform_posix.cpp and cbl_htcl_platform_win32.cpp.
//
// Commands are made with Tcl_NRCreateCommand. A call runs the extension's
// string-argument procedure at once; the script that procedure hands to
// htcl_tcl_eval is then given to Tcl's non-recursive engine, so recursion
// through a command and the procedure it forwards to takes no C stack, and
// `yield` inside that procedure suspends the whole call. The call counts as
// running until the forwarded script has finished: unregistering the package
// in that interpreter is refused meanwhile.
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"
#include "cbl_htcl_platform.h"
#include "cbl_msg.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// --- Per-thread state ----------------------------------------------------------
//
// Plain pointers: a thread's exit has nothing to destroy here, so no thread
// keeps the library from being unloaded (the C++ runtime keeps a library
// mapped while a thread has a thread_local object of it to destroy).

thread_local HTCL_INTERPRETER_SCOPE* t_innermost = nullptr;
thread_local Tcl_Interp* t_host_interp = nullptr;

/// The package whose setup is open on this thread.
struct HTCL_SETUP {
    std::string m_package;  // "::"-qualified
    std::string m_version;
};
thread_local HTCL_SETUP* t_setup = nullptr;

const HTCL_SETUP& open_setup()
{
    if (t_setup == nullptr) {
        htcl_internal_error("a package setup must be open", "cbl_htcl", __LINE__);
    }
    return *t_setup;
}

// --- Tcl's stubs ---------------------------------------------------------------
//
// Htcl_Init takes them from the interpreter Tcl passes, as every extension's
// Init does. The other ways an interpreter reaches the layer from outside
// take them once for the process: Tcl_InitStubs resets the interpreter's
// result, which a host handing its interpreter over does not expect.

std::atomic<bool> g_have_stubs{false};
std::mutex g_stubs_mutex;

bool take_stubs(Tcl_Interp* interp)
{
    if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) {
        return false;
    }
    g_have_stubs.store(true, std::memory_order_release);
    return true;
}

void need_stubs(Tcl_Interp* interp)
{
    if (g_have_stubs.load(std::memory_order_acquire)) {
        return;
    }
    const std::lock_guard<std::mutex> lock(g_stubs_mutex);
    if (!g_have_stubs.load(std::memory_order_relaxed) && !take_stubs(interp)) {
        htcl_internal_error("the binding layer needs a Tcl 8.6 interpreter", "cbl_htcl", __LINE__);
    }
}

void forget_host_interp(ClientData, Tcl_Interp* interp)
{
    if (t_host_interp == interp) {
        t_host_interp = nullptr;
    }
}

std::atomic<HTCL_EVAL_OBSERVER> g_observer{nullptr};

// --- Command dispatch ----------------------------------------------------------

/// The argument strings of a call, as Tcl's string-argument procedures take
/// them, and their lengths: on the stack for the usual few words.
class HTCL_ARGV {
public:
    HTCL_ARGV(int objc, Tcl_Obj* const objv[])
    {
        if (objc >= LOCAL) {
            m_heap_argv.resize(objc + 1);
            m_heap_lengths.resize(objc);
            m_argv = m_heap_argv.data();
            m_lengths = m_heap_lengths.data();
        }
        for (int i = 0; i < objc; ++i) {
            Tcl_Obj* word = objv[i];
            if (word->bytes != nullptr) {  // as Tcl's own code reads a word that has its text
                m_argv[i] = word->bytes;
                m_lengths[i] = word->length;
            } else {
                m_argv[i] = Tcl_GetStringFromObj(word, &m_lengths[i]);
            }
        }
        m_argv[objc] = nullptr;
    }
    const char** get() { return m_argv; }
    const int* lengths() const { return m_lengths; }

private:
    static constexpr int LOCAL = 32;
    const char* m_local_argv[LOCAL];
    int m_local_lengths[LOCAL];
    const char** m_argv = m_local_argv;
    int* m_lengths = m_local_lengths;
    std::vector<const char*> m_heap_argv;
    std::vector<int> m_heap_lengths;
};


int run_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    // The command may be deleted while its procedure runs: only the package
    // and its state, which the call holds, are used afterwards.
    const HTCL_COMMAND& command = *static_cast<HTCL_COMMAND*>(data);
    HTCL_PACKAGE* package = command.m_package;
    package->m_state->hold();
    ++package->m_running;
    HTCL_ARGV argv(objc, objv);
    int code;
    HTCL_FORWARD* forward;
    {
        HTCL_CALL call(interp, package, objc, objv, argv.get(), argv.lengths());
        code = command.m_proc(command.m_client_data, interp, objc, argv.get());
        forward = call.m_forward;
    }
    if (forward == nullptr || code != TCL_OK) {
        htcl_end_call(package, forward);
        return code;
    }
    return htcl_schedule_forward(interp, *forward);
}

int run_command_outside_nr(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return Tcl_NRCallObjProc(interp, run_command, data, objc, objv);
}

void forget_command(ClientData data)
{
    HTCL_COMMAND* command = static_cast<HTCL_COMMAND*>(data);
    HTCL_PACKAGE* package = command->m_package;
    std::vector<HTCL_COMMAND*>& commands = package->m_commands;
    commands.erase(std::remove(commands.begin(), commands.end(), command), commands.end());
    delete command;
    package->m_state->release();
}

// --- Unregistering -------------------------------------------------------------

/// Evaluates one command given as words; the words' objects are released.
int eval_words(Tcl_Interp* interp, std::initializer_list<Tcl_Obj*> words)
{
    std::vector<Tcl_Obj*> objv(words);
    for (Tcl_Obj* word : objv) {
        Tcl_IncrRefCount(word);
    }
    const int code = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : objv) {
        Tcl_DecrRefCount(word);
    }
    return code;
}

Tcl_Obj* word(const std::string& text) { return Tcl_NewStringObj(text.data(), static_cast<int>(text.size())); }

/// Forgets the package's `package provide` when it is `version`, leaving the
/// interpreter's result alone. `package forget` also drops the package's
/// ifneeded scripts; they are put back so that the package can be required
/// again.
void forget_provide(Tcl_Interp* interp, const std::string& name, const std::string& version)
{
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    const char* provided = Tcl_PkgPresent(interp, name.c_str(), nullptr, 0);
    if (provided == nullptr || version != provided) {
        Tcl_RestoreInterpState(interp, saved);
        return;
    }
    std::vector<std::pair<Tcl_Obj*, Tcl_Obj*>> ifneeded;  // version, script
    if (eval_words(interp, {word("package"), word("versions"), word(name)}) == TCL_OK) {
        Tcl_Obj* versions = Tcl_GetObjResult(interp);
        Tcl_IncrRefCount(versions);
        int count = 0;
        Tcl_Obj** items = nullptr;
        Tcl_ListObjGetElements(nullptr, versions, &count, &items);
        for (int i = 0; i < count; ++i) {
            if (eval_words(interp, {word("package"), word("ifneeded"), word(name), items[i]}) == TCL_OK) {
                Tcl_Obj* script = Tcl_GetObjResult(interp);
                Tcl_IncrRefCount(items[i]);
                Tcl_IncrRefCount(script);
                ifneeded.emplace_back(items[i], script);
            }
        }
        Tcl_DecrRefCount(versions);
    }
    eval_words(interp, {word("package"), word("forget"), word(name)});
    for (auto& [known_version, script] : ifneeded) {
        eval_words(interp, {word("package"), word("ifneeded"), word(name), known_version, script});
        Tcl_DecrRefCount(known_version);
        Tcl_DecrRefCount(script);
    }
    Tcl_RestoreInterpState(interp, saved);
}

} // namespace

void htcl_end_call(HTCL_PACKAGE* package, HTCL_FORWARD* forward)
{
    HTCL_INTERP* state = package->m_state;
    if (forward != nullptr) {
        state->free_forward(forward);
    }
    --package->m_running;
    state->release();
}

void htcl_internal_error(const char* condition, const char* file, int line)
{
    MSG_INTERNAL_ERROR::report(condition, "HTCL", file, line);
}

// --- The interpreter -----------------------------------------------------------

HTCL_INTERPRETER_SCOPE::HTCL_INTERPRETER_SCOPE(Tcl_Interp* interp) : HTCL_INTERPRETER_SCOPE(interp, nullptr)
{
    if (interp != nullptr) {
        need_stubs(interp);
    }
}

HTCL_INTERPRETER_SCOPE::HTCL_INTERPRETER_SCOPE(Tcl_Interp* interp, HTCL_CALL* call)
    : m_interp(interp), m_call(call), m_outer(t_innermost)
{
    t_innermost = this;
}

HTCL_INTERPRETER_SCOPE::~HTCL_INTERPRETER_SCOPE()
{
    t_innermost = m_outer;
}

const HTCL_INTERPRETER_SCOPE* htcl_innermost_scope() { return t_innermost; }

Tcl_Interp* htcl_get_interpreter()
{
    const HTCL_INTERPRETER_SCOPE* scope = t_innermost;
    return scope != nullptr ? scope->interpreter() : t_host_interp;
}

void htcl_set_interpreter(Tcl_Interp* interp)
{
    if (t_host_interp == interp) {
        return;
    }
    if (t_host_interp != nullptr) {
        Tcl_DontCallWhenDeleted(t_host_interp, forget_host_interp, nullptr);
    }
    if (interp != nullptr) {
        need_stubs(interp);
        htcl_pin_layer();  // the interpreter will call forget_host_interp
        Tcl_CallWhenDeleted(interp, forget_host_interp, nullptr);
    }
    t_host_interp = interp;
}

extern "C" int Htcl_Init(Tcl_Interp* interp)
{
    const std::lock_guard<std::mutex> lock(g_stubs_mutex);
    return take_stubs(interp) ? TCL_OK : TCL_ERROR;
}

// --- Package set-up ----------------------------------------------------------

void htcl_begin_package_setup(const char* package, const char* version, const char*, const char*, bool)
{
    delete t_setup;
    t_setup = new HTCL_SETUP{std::string(package[0] == ':' && package[1] == ':' ? "" : "::") + package,
                             version != nullptr ? version : ""};
}

void htcl_register_callbacks(const HTCL_CALLBACK* table)
{
    const HTCL_SETUP& current = open_setup();
    Tcl_Interp* interp = htcl_get_interpreter();
    if (interp == nullptr) {
        return;
    }
    HTCL_INTERP& state = HTCL_INTERP::of(interp);
    HTCL_PACKAGE& package = state.package(current.m_package);
    for (const HTCL_CALLBACK* record = table; record->m_proc != nullptr; ++record) {
        const std::string full_name = package.m_name + "::" + record->m_name;
        auto* command = new HTCL_COMMAND{&package, record->m_proc, record->m_client_data, nullptr};
        // A command of the same name, an earlier registration's, is deleted first.
        command->m_token =
            Tcl_NRCreateCommand(interp, full_name.c_str(), run_command_outside_nr, run_command, command, forget_command);
        if (command->m_token == nullptr) {  // the interpreter is being deleted
            delete command;
            continue;
        }
        state.hold();
        package.m_commands.push_back(command);
        if (Tcl_Namespace* ns = Tcl_FindNamespace(interp, package.m_name.c_str(), nullptr, 0)) {
            Tcl_Export(interp, ns, record->m_name, 0);
        }
    }
}

void htcl_end_package_setup()
{
    delete t_setup;
    t_setup = nullptr;
}

int htcl_unregister_package(Tcl_Interp* interp)
{
    const HTCL_SETUP& current = open_setup();
    HTCL_INTERP* state = HTCL_INTERP::find(interp);
    HTCL_PACKAGE* package = state != nullptr ? state->find_package(current.m_package) : nullptr;
    if (package != nullptr && package->m_running > 0) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("cannot unload package \"%s\" while one of its commands is running",
                                               current.m_package.c_str()));
        Tcl_SetErrorCode(interp, "HTCL", "PACKAGE", "BUSY", current.m_package.c_str(), nullptr);
        return TCL_ERROR;
    }
    if (package != nullptr) {
        state->hold();  // deleting the last command must not free the state under us
        const std::vector<HTCL_COMMAND*> doomed = package->m_commands;
        for (HTCL_COMMAND* command : doomed) {
            Tcl_DeleteCommandFromToken(interp, command->m_token);  // its delete procedure frees it
        }
        state->release();
    }
    forget_provide(interp, current.m_package, current.m_version);
    return TCL_OK;
}

// --- Test hook -----------------------------------------------------------------

void htcl_set_eval_observer(HTCL_EVAL_OBSERVER observer) { g_observer.store(observer); }

HTCL_EVAL_OBSERVER htcl_eval_observer() { return g_observer.load(std::memory_order_relaxed); }
