// cbl_htcl: argument parsing. HTCL_CMD prepares a command's option table and
// texts once; HTCL_ARGS parses one call's `-name value` pairs against it.
//
// The layer knows option names only through the extension's lookup and name
// functions. It learns which values are the help options by looking up
// "h", "help" and "long_help": a value that comes back under its own name and
// has no option record is a help option.
#include "cbl_htcl.h"

#include "cbl_htcl_internal.h"
#include "cbl_msg.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void internal_error(const char* condition, int line)
{
    MSG_INTERNAL_ERROR::report(condition, "HTCL", "cbl_htcl_args", line);
}

/// The Tcl object of argv[index] when argv are the words of the command call
/// running through the layer, or null.
Tcl_Obj* call_word(const char** argv, int index)
{
    const HTCL_INTERPRETER_SCOPE* scope = htcl_innermost_scope();
    const HTCL_CALL* call = scope != nullptr ? scope->call() : nullptr;
    return call != nullptr && call->m_argv == argv && index < call->m_objc ? call->m_objv[index] : nullptr;
}

/// Tcl's way of listing choices: "a", "a or b", "a, b, or c".
std::string list_choices(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += names.size() == 2 ? " " : ", ";
        }
        if (i > 0 && i + 1 == names.size()) {
            text += "or ";
        }
        text += "-" + names[i];
    }
    return text;
}

} // namespace

// --- HTCL_CMD ----------------------------------------------------------------

HTCL_CMD::HTCL_CMD(const HTCL_CMD_DEFINITION* definition) : m_definition(definition)
{
    if (definition == nullptr || definition->m_command == nullptr || definition->m_arg_name == nullptr
        || definition->m_lookup == nullptr) {
        internal_error("a command definition needs a name, a name function and a lookup function", __LINE__);
    }
    int max_value = 0;
    for (const HTCL_OPTION_DEFINITION* option = definition->m_options; option && option->m_value != 0; ++option) {
        if (option->m_value < 0 || option->m_value_count != 1) {
            internal_error("an option record needs a positive value and takes one value", __LINE__);
        }
        if (m_options.size() == MAX_OPTIONS) {
            internal_error("a command has at most HTCL_CMD::MAX_OPTIONS options", __LINE__);
        }
        m_options.push_back(option);
        m_names.emplace_back(definition->m_arg_name(option->m_value));
        max_value = std::max(max_value, static_cast<int>(option->m_value));
    }
    m_slot_of_value.assign(max_value + 1, -1);
    for (size_t slot = 0; slot < m_options.size(); ++slot) {
        m_slot_of_value[m_options[slot]->m_value] = static_cast<int>(slot);
    }
    learn_help_option("h", &m_usage);
    learn_help_option("help", &m_usage);
    learn_help_option("long_help", &m_long_help);
    build_texts();
}

void HTCL_CMD::learn_help_option(const char* name, const std::string* text)
{
    const int no_text = m_definition->m_lookup("");
    const int value = m_definition->m_lookup(name);
    if (value <= 0 || value == no_text || slot_of(value) >= 0
        || std::strcmp(m_definition->m_arg_name(value), name) != 0) {
        return;
    }
    m_help.push_back({value, text});
    m_names.emplace_back(name);
}

const std::string* HTCL_CMD::help_for(int value) const
{
    for (const HELP_OPTION& help : m_help) {
        if (help.m_value == value) {
            return help.m_text;
        }
    }
    return nullptr;
}

void HTCL_CMD::build_texts()
{
    const std::string command = m_definition->m_command;
    std::vector<std::string> left;  // "-name value" column of the long help
    m_usage = "Usage: " + command;
    for (size_t slot = 0; slot < m_options.size(); ++slot) {
        left.push_back("-" + m_names[slot] + (m_options[slot]->m_is_list ? " list" : " value"));
        m_usage += " ?" + left.back() + "?";
    }
    m_choices = list_choices(m_names);

    std::vector<std::string> right;
    for (size_t slot = 0; slot < m_options.size(); ++slot) {
        right.emplace_back(m_options[slot]->m_is_list ? "a well-formed Tcl list" : "any text");
    }
    for (const HELP_OPTION& help : m_help) {
        left.push_back("-" + std::string(m_definition->m_arg_name(help.m_value)));
        right.emplace_back(help.m_text == &m_long_help ? "no value: show this description"
                                                       : "no value: show the usage line");
    }
    size_t width = 0;
    for (const std::string& text : left) {
        width = std::max(width, text.size());
    }
    m_long_help = m_usage;
    for (size_t i = 0; i < left.size(); ++i) {
        m_long_help += "\n  " + left[i] + std::string(width + 2 - left[i].size(), ' ') + right[i];
    }
    if (takes_abbreviations()) {
        m_long_help += "\nOption names may be abbreviated to any unique prefix.";
    }
    m_long_help += "\nAn omitted option is passed as an empty value; a repeated option keeps its last value.";
}

/// Whether the lookup function takes a name without its last letter for the
/// name, for some option: then it accepts abbreviations.
bool HTCL_CMD::takes_abbreviations() const
{
    for (const HTCL_OPTION_DEFINITION* option : m_options) {
        const std::string name = m_definition->m_arg_name(option->m_value);
        if (name.size() > 1 && m_definition->m_lookup(name.substr(0, name.size() - 1).c_str()) == option->m_value) {
            return true;
        }
    }
    return false;
}

bool HTCL_CMD::is_ambiguous(const char* text) const
{
    const size_t length = std::strlen(text);
    int matches = 0;
    for (const std::string& name : m_names) {
        matches += name.compare(0, length, text) == 0 ? 1 : 0;
    }
    return matches >= 2;
}

// --- HTCL_ARGS ---------------------------------------------------------------

int HTCL_ARGS::process_tcl_command_arguments(const HTCL_CMD* cmd, bool& handled, int argc, const char** argv)
{
    m_cmd = cmd;
    std::fill(m_values, m_values + cmd->option_count(), "");
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        const int value = word[0] == '-' ? cmd->definition().m_lookup(word + 1) : 0;
        const int slot = cmd->slot_of(value);
        if (slot < 0) {  // help options have no option record
            if (const std::string* help = cmd->help_for(value)) {
                return report_help(htcl_get_interpreter(), *help, handled);
            }
            return report_bad_option(htcl_get_interpreter(), word);
        }
        if (i + 1 == argc) {
            return report_missing_value(htcl_get_interpreter(), cmd->definition().m_arg_name(value));
        }
        const char* text = argv[++i];
        if (cmd->option(slot).m_is_list
            && !check_list(htcl_get_interpreter(), cmd->definition().m_arg_name(value), text, call_word(argv, i))) {
            return TCL_ERROR;
        }
        m_values[slot] = text;
    }
    return TCL_OK;
}

int HTCL_ARGS::report_help(Tcl_Interp* interp, const std::string& text, bool& handled) const
{
    if (interp != nullptr) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    }
    handled = true;
    return TCL_OK;
}

int HTCL_ARGS::report_bad_option(Tcl_Interp* interp, const char* word) const
{
    if (interp != nullptr) {
        const bool ambiguous = word[0] == '-' && m_cmd->is_ambiguous(word + 1);
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s option \"%s\": must be %s", ambiguous ? "ambiguous" : "bad",
                                               word, m_cmd->choices().c_str()));
        Tcl_SetErrorCode(interp, "TCL", "LOOKUP", "INDEX", "option", word, nullptr);
    }
    return TCL_ERROR;
}

int HTCL_ARGS::report_missing_value(Tcl_Interp* interp, const char* name) const
{
    if (interp != nullptr) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("missing argument to \"-%s\"", name));
        Tcl_SetErrorCode(interp, "TCL", "ARGUMENT", "MISSING", nullptr);
    }
    return TCL_ERROR;
}

/// Tcl's list parser sets its own reason and errorCode; the message gains
/// the option's name. A word of the running call is checked as the Tcl
/// object it is: Tcl keeps the parsed list in it, for the next call with the
/// same word and for the procedure the value is forwarded to. (Parsing the
/// text anew took an eighth of a parse_tcl call, which has two list options.)
bool HTCL_ARGS::check_list(Tcl_Interp* interp, const char* name, const char* text, Tcl_Obj* word) const
{
    int count = 0;
    const char** elements = nullptr;
    const int code = word != nullptr ? Tcl_ListObjLength(interp, word, &count)
                                     : Tcl_SplitList(interp, text, &count, &elements);
    if (code != TCL_OK) {
        if (interp != nullptr) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("bad value for \"-%s\": %s", name, Tcl_GetStringResult(interp)));
        }
        return false;
    }
    Tcl_Free(reinterpret_cast<char*>(elements));
    return true;
}

const char* HTCL_ARGS::get_one_arg_option(int value) const
{
    const int slot = m_cmd != nullptr ? m_cmd->slot_of(value) : -1;
    if (slot < 0) {
        internal_error("get_one_arg_option needs an option of the parsed command", __LINE__);
    }
    return m_values[slot];
}
