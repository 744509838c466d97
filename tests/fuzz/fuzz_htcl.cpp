// libFuzzer target for the Tcl side: the binding layer's argument parsing
// and quoting, through the package's real commands in a real interpreter.
//
// The first byte picks the check:
//   even: the rest is a value; after htcl_transform_string it must read back
//         between double quotes unchanged, both through Tcl's own parser and
//         through a command that hands the script to htcl_tcl_eval;
//   odd:  the rest is a command call: NUL-separated words after a command
//         chosen by the second byte. Whatever the words, the call must not
//         crash, and when it forwards, the _internal procedure must receive
//         exactly one word per forwarded option, each one of the given words
//         or empty.
#include "brandle_tcl_args_auto.h"
#include "cbl_htcl.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

Tcl_Interp* g_interp = nullptr;

// In the order of BRANDLE_COMMAND.
const char* const COMMANDS[] = {"generate_vhdl_simgen_model", "compute_pll", "parse_hdl", "parse_tcl",
                                "compute_temp_ver_code"};

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_htcl: %s\n", what);
        std::abort();
    }
}

std::string result_text()
{
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(Tcl_GetObjResult(g_interp), &length);
    return std::string(bytes, length);
}

int eval(const std::string& script)
{
    return Tcl_EvalEx(g_interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
}

/// ::fuzz::run script: hands its script to htcl_tcl_eval, as the package's
/// commands do with theirs.
int fuzz_run(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    return htcl_tcl_eval(interp, argc > 1 ? argv[1] : "");
}

const HTCL_CALLBACK FUZZ_CALLBACKS[] = {{fuzz_run, "run", nullptr}, {nullptr, nullptr, nullptr}};

/// Evaluates `script` through ::fuzz::run.
int eval_through_command(const std::string& script)
{
    Tcl_Obj* objv[] = {Tcl_NewStringObj("::fuzz::run", -1),
                       Tcl_NewStringObj(script.data(), static_cast<int>(script.size()))};
    for (Tcl_Obj* word : objv) {
        Tcl_IncrRefCount(word);
    }
    const int code = Tcl_EvalObjv(g_interp, 2, objv, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : objv) {
        Tcl_DecrRefCount(word);
    }
    return code;
}

/// Tcl's own text for a value: what a command receives as its argument.
std::string as_tcl_text(const std::string& value)
{
    Tcl_Obj* object = Tcl_NewStringObj(value.data(), static_cast<int>(value.size()));
    Tcl_IncrRefCount(object);
    const std::string text = Tcl_GetString(object);
    Tcl_DecrRefCount(object);
    return text;
}

void check_round_trip(const std::string& value)
{
    // Values reach the layer as C strings: no NUL inside.
    if (value.find('\0') != std::string::npos) {
        return;
    }
    std::string quoted = value;
    htcl_transform_string(quoted);
    const std::string script = "set ::x \"" + quoted + "\"";
    check(eval(script) == TCL_OK, "a transformed value does not parse between double quotes");
    check(result_text() == value, "Tcl's parser reads a transformed value back changed");
    check(eval_through_command(script) == TCL_OK, "htcl_tcl_eval fails on a transformed value");
    check(result_text() == value, "htcl_tcl_eval reads a transformed value back changed");
}

void check_call(BRANDLE_COMMAND command, const std::string& words_text)
{
    std::vector<Tcl_Obj*> objv = {Tcl_NewStringObj((std::string("::zentor::brandle::") + COMMANDS[command]).c_str(), -1)};
    std::set<std::string> given = {""};
    size_t start = 0;
    while (start <= words_text.size() && objv.size() < 40) {
        const size_t end = std::min(words_text.find('\0', start), words_text.size());
        const std::string word = words_text.substr(start, end - start);
        objv.push_back(Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
        given.insert(as_tcl_text(word));
        start = end + 1;
    }
    for (Tcl_Obj* word : objv) {
        Tcl_IncrRefCount(word);
    }
    eval("unset -nocomplain ::received");
    const int code = Tcl_EvalObjv(g_interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : objv) {
        Tcl_DecrRefCount(word);
    }
    if (code != TCL_OK) {
        // Refused: the message must come from the command, not from Tcl
        // failing to find it.
        check(result_text().rfind("invalid command name", 0) != 0, "the command is not there");
        return;
    }
    if (eval("info exists ::received") != TCL_OK || result_text() != "1") {
        return;  // answered with help: nothing was forwarded
    }
    Tcl_Obj* received = Tcl_GetVar2Ex(g_interp, "::received", nullptr, TCL_GLOBAL_ONLY);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    check(Tcl_ListObjGetElements(g_interp, received, &count, &elements) == TCL_OK, "received is no list");
    const HTCL_OPTION_DEFINITION* options = brandle_tcl_definition(command).m_options;
    int forwarded = 0;
    for (; options[forwarded].m_value != 0; ++forwarded) {
    }
    check(count == forwarded, "the _internal procedure got the wrong number of words");
    for (int i = 0; i < count; ++i) {
        check(given.count(Tcl_GetString(elements[i])) == 1, "a forwarded word is none of the given words");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    Tcl_FindExecutable((*argv)[0]);
    g_interp = Tcl_CreateInterp();
    htcl_set_interpreter(g_interp);
    check(brandle_brandle_register_tcl() == TCL_OK, "the package does not register");
    htcl_begin_package_setup("::fuzz", "1.0", nullptr, nullptr, false);
    htcl_register_callbacks(FUZZ_CALLBACKS);
    htcl_end_package_setup();
    for (const char* command : COMMANDS) {
        const std::string proc = std::string("proc ::zentor::brandle::") + command +
                                 "_internal {args} {set ::received $args; return ok}";
        check(eval(proc) == TCL_OK, "cannot define the _internal procedures");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] % 2 == 0) {
        check_round_trip(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        check_call(static_cast<BRANDLE_COMMAND>(data[1] % BRANDLE_COMMAND_COUNT), rest);
    }
    return 0;
}
