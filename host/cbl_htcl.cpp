// cbl_htcl: package set-up, the interpreter, command dispatch, and the
// static-or-dynamic question. Scripts and quoting are in cbl_htcl_eval.cpp,
// argument parsing in cbl_htcl_args.cpp.
//
// Every command the layer creates goes through one dispatch procedure that
// remembers, for the length of the call, which package the command belongs
// to, so that htcl_tcl_eval can evaluate in the package's namespace.
//
// The layer's state is never destroyed: Tcl may run a command's delete
// procedure (when a host deletes its interpreter) after static destructors.
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"
#include "cbl_msg.h"

#include <algorithm>
#include <cstddef>
#include <dlfcn.h>
#include <link.h>
#include <memory>

namespace {

struct HTCL_PACKAGE;

/// What a Tcl command created by the layer carries as its client data.
struct HTCL_COMMAND_ENTRY {
    HTCL_PACKAGE* m_package;
    Tcl_CmdProc* m_proc;
    void* m_client_data;
    Tcl_Interp* m_interp;
    Tcl_Command m_token;
};

struct HTCL_PACKAGE {
    std::string m_name;  // also the namespace of its commands, "::"-qualified
    std::vector<HTCL_COMMAND_ENTRY*> m_commands;  // live commands only
};

struct HTCL_STATE {
    Tcl_Interp* m_interp = nullptr;
    HTCL_PACKAGE* m_setup = nullptr;
    std::vector<std::unique_ptr<HTCL_PACKAGE>> m_packages;
    HTCL_EVAL_OBSERVER m_observer = nullptr;
};

HTCL_STATE& state()
{
    static HTCL_STATE* const the_state = new HTCL_STATE();
    return *the_state;
}

/// The command call in progress on this thread, innermost first.
struct HTCL_CALL {
    const HTCL_PACKAGE* m_package;
    Tcl_Interp* m_interp;
    HTCL_CALL* m_outer;
};
thread_local HTCL_CALL* t_call = nullptr;

[[noreturn]] void internal_error(const char* condition, int line)
{
    MSG_INTERNAL_ERROR::report(condition, "HTCL", "cbl_htcl", line);
}

HTCL_PACKAGE& open_setup()
{
    HTCL_PACKAGE* package = state().m_setup;
    if (package == nullptr) {
        internal_error("a package setup must be open", __LINE__);
    }
    return *package;
}

int dispatch(ClientData data, Tcl_Interp* interp, int argc, const char** argv)
{
    const HTCL_COMMAND_ENTRY* entry = static_cast<const HTCL_COMMAND_ENTRY*>(data);
    HTCL_CALL call{entry->m_package, interp, t_call};
    t_call = &call;
    const int code = entry->m_proc(entry->m_client_data, interp, argc, argv);
    t_call = call.m_outer;
    return code;
}

void forget_command(ClientData data)
{
    HTCL_COMMAND_ENTRY* entry = static_cast<HTCL_COMMAND_ENTRY*>(data);
    std::vector<HTCL_COMMAND_ENTRY*>& commands = entry->m_package->m_commands;
    commands.erase(std::remove(commands.begin(), commands.end(), entry), commands.end());
    delete entry;
}

void forget_interpreter(ClientData, Tcl_Interp* interp)
{
    if (state().m_interp == interp) {
        state().m_interp = nullptr;
    }
}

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

/// `package forget` also drops the package's ifneeded scripts; put them back
/// so that the package can be required again after it was unregistered.
void forget_provide(Tcl_Interp* interp, const std::string& name)
{
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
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
    for (auto& [version, script] : ifneeded) {
        eval_words(interp, {word("package"), word("ifneeded"), word(name), version, script});
        Tcl_DecrRefCount(version);
        Tcl_DecrRefCount(script);
    }
    Tcl_RestoreInterpState(interp, saved);
}

// --- Static or dynamic -------------------------------------------------------
//
// A library that the program was linked against at build time is loaded,
// with this layer, before main runs; one that Tcl's `load` brings in arrives
// through dlopen later. Two facts, both taken when this layer's own static
// initialisers run, tell these apart:
//   - whether this layer is in the program's global symbol scope, which holds
//     the executable and the libraries loaded with it (a library that dlopen
//     loads only joins it, with RTLD_GLOBAL, after its initialisers ran);
//   - how many objects the dynamic loader had loaded by then (dl_iterate_phdr's
//     dlpi_adds). A later library that finds the count unchanged came in with
//     the program; any dlopen since has raised it.
// Both are needed: a host linked against this layer alone may still `load`
// an extension later, and an extension loaded together with this layer by one
// dlopen sees the count that this layer took during that same dlopen.

extern "C" __attribute__((visibility("default"), used)) void htcl_start_up_probe() {}

unsigned long long objects_loaded()
{
    unsigned long long adds = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) {
            if (size >= offsetof(dl_phdr_info, dlpi_adds) + sizeof(info->dlpi_adds)) {
                *static_cast<unsigned long long*>(data) = info->dlpi_adds;
            }
            return 1;  // the count is the same for every object: stop at the first
        },
        &adds);
    return adds;
}

bool in_program_scope()
{
    void* program = dlopen(nullptr, RTLD_LAZY);
    if (program == nullptr) {
        return false;
    }
    void* found = dlsym(program, "htcl_start_up_probe");
    dlclose(program);
    return found == reinterpret_cast<void*>(&htcl_start_up_probe);
}

struct HTCL_START_UP {
    bool m_with_program;
    unsigned long long m_objects_loaded;
};
const HTCL_START_UP g_start_up{in_program_scope(), objects_loaded()};

} // namespace

// --- Package set-up ----------------------------------------------------------

void htcl_begin_package_setup(const char* package, const char*, const char*, const char*, bool)
{
    const std::string name = std::string(package[0] == ':' && package[1] == ':' ? "" : "::") + package;
    HTCL_STATE& s = state();
    HTCL_PACKAGE* found = nullptr;
    for (const auto& candidate : s.m_packages) {
        if (candidate->m_name == name) {
            found = candidate.get();
        }
    }
    if (found == nullptr) {
        s.m_packages.push_back(std::make_unique<HTCL_PACKAGE>());
        found = s.m_packages.back().get();
        found->m_name = name;
    }
    s.m_setup = found;
}

void htcl_register_callbacks(const HTCL_CALLBACK* table)
{
    HTCL_PACKAGE& package = open_setup();
    Tcl_Interp* interp = state().m_interp;
    if (interp == nullptr) {
        return;
    }
    for (const HTCL_CALLBACK* record = table; record->m_proc != nullptr; ++record) {
        const std::string full_name = package.m_name + "::" + record->m_name;
        auto* entry = new HTCL_COMMAND_ENTRY{&package, record->m_proc, record->m_client_data, interp, nullptr};
        entry->m_token = Tcl_CreateCommand(interp, full_name.c_str(), dispatch, entry, forget_command);
        package.m_commands.push_back(entry);
        if (Tcl_Namespace* ns = Tcl_FindNamespace(interp, package.m_name.c_str(), nullptr, 0)) {
            Tcl_Export(interp, ns, record->m_name, 0);
        }
    }
}

void htcl_end_package_setup() { state().m_setup = nullptr; }

void htcl_unregister_package(Tcl_Interp* interp)
{
    HTCL_PACKAGE& package = open_setup();
    std::vector<HTCL_COMMAND_ENTRY*> doomed;
    for (HTCL_COMMAND_ENTRY* entry : package.m_commands) {
        if (entry->m_interp == interp) {
            doomed.push_back(entry);
        }
    }
    for (HTCL_COMMAND_ENTRY* entry : doomed) {
        Tcl_DeleteCommandFromToken(interp, entry->m_token);  // its delete procedure frees the entry
    }
    forget_provide(interp, package.m_name);
}

// --- The interpreter ---------------------------------------------------------

Tcl_Interp* htcl_get_interpreter() { return state().m_interp; }

Tcl_Interp* htcl_current_interpreter() { return t_call != nullptr ? t_call->m_interp : state().m_interp; }

const std::string* htcl_current_namespace() { return t_call != nullptr ? &t_call->m_package->m_name : nullptr; }

void htcl_set_interpreter(Tcl_Interp* interp)
{
    HTCL_STATE& s = state();
    if (s.m_interp == interp) {
        return;
    }
    if (s.m_interp != nullptr) {
        Tcl_DontCallWhenDeleted(s.m_interp, forget_interpreter, nullptr);
    }
    s.m_interp = interp;
    if (interp != nullptr) {
        Tcl_CallWhenDeleted(interp, forget_interpreter, nullptr);
    }
}

extern "C" int Htcl_Init(Tcl_Interp* interp)
{
    htcl_set_interpreter(interp);
    return TCL_OK;
}

bool htcl_is_dynamically_loading()
{
    return !g_start_up.m_with_program || objects_loaded() != g_start_up.m_objects_loaded;
}

void htcl_set_eval_observer(HTCL_EVAL_OBSERVER observer) { state().m_observer = observer; }

HTCL_EVAL_OBSERVER htcl_eval_observer() { return state().m_observer; }
