// cbl_htcl: what the layer keeps per interpreter. The state hangs on the
// interpreter as associated data and goes when the interpreter is deleted and
// the last command or call holding it is gone.
//
// It keeps the words every forwarded script needs (the empty word, the
// command names, "namespace eval <package>"), so that a call allocates only
// the words that carry values, and reuses its forward records.
#include "cbl_htcl_internal.h"
#include "cbl_htcl_platform.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* ASSOCIATION = "cbl_htcl";

Tcl_Obj* new_word(const char* text, int length = -1)
{
    Tcl_Obj* word = Tcl_NewStringObj(text, length);
    Tcl_IncrRefCount(word);
    return word;
}

} // namespace

HTCL_INTERP& HTCL_INTERP::of(Tcl_Interp* interp)
{
    if (HTCL_INTERP* state = find(interp)) {
        return *state;
    }
    htcl_pin_layer();  // the interpreter will call forget_association
    HTCL_INTERP* state = new HTCL_INTERP(interp);
    Tcl_SetAssocData(interp, ASSOCIATION, forget_association, state);
    return *state;
}

HTCL_INTERP* HTCL_INTERP::find(Tcl_Interp* interp)
{
    return static_cast<HTCL_INTERP*>(Tcl_GetAssocData(interp, ASSOCIATION, nullptr));
}

HTCL_INTERP::HTCL_INTERP(Tcl_Interp* interp)
    : m_interp(interp), m_empty_word(new_word("")), m_namespace_word(new_word("namespace")),
      m_eval_word(new_word("eval"))
{
}

HTCL_INTERP::~HTCL_INTERP()
{
    for (const auto& package : m_packages) {
        if (package->m_name_word != nullptr) {
            Tcl_DecrRefCount(package->m_name_word);
        }
    }
    for (COMMAND_WORD& entry : m_command_words) {
        if (entry.m_word != nullptr) {
            Tcl_DecrRefCount(entry.m_word);
        }
    }
    Tcl_DecrRefCount(m_empty_word);
    Tcl_DecrRefCount(m_namespace_word);
    Tcl_DecrRefCount(m_eval_word);
    while (HTCL_FORWARD* forward = m_free) {
        m_free = forward->m_next;
        if (forward->m_script_word != nullptr) {
            Tcl_DecrRefCount(forward->m_script_word);
        }
        delete forward;
    }
}

void HTCL_INTERP::release()
{
    if (--m_holds == 0) {
        delete this;
    }
}

void HTCL_INTERP::forget_association(ClientData data, Tcl_Interp*)
{
    static_cast<HTCL_INTERP*>(data)->release();
}

HTCL_PACKAGE& HTCL_INTERP::package(const std::string& name)
{
    if (HTCL_PACKAGE* found = find_package(name)) {
        return *found;
    }
    m_packages.push_back(std::make_unique<HTCL_PACKAGE>());
    HTCL_PACKAGE& package = *m_packages.back();
    package.m_state = this;
    package.m_name = name;
    return package;
}

HTCL_PACKAGE* HTCL_INTERP::find_package(const std::string& name) const
{
    for (const auto& package : m_packages) {
        if (package->m_name == name) {
            return package.get();
        }
    }
    return nullptr;
}

// --- Forward records -----------------------------------------------------------

HTCL_FORWARD* HTCL_INTERP::new_forward(HTCL_PACKAGE& package)
{
    HTCL_FORWARD* forward = m_free;
    if (forward != nullptr) {
        m_free = forward->m_next;
    } else {
        forward = new HTCL_FORWARD;
    }
    forward->m_package = &package;
    forward->m_literal = false;
    forward->m_word_count = 0;
    forward->m_quoted = 0;
    forward->m_next = nullptr;
    return forward;
}

void HTCL_INTERP::free_forward(HTCL_FORWARD* forward)
{
    htcl_release_script_word(*forward);
    for (int i = 0; i < forward->m_word_count; ++i) {
        Tcl_DecrRefCount(forward->m_words[i]);
    }
    forward->m_next = m_free;
    m_free = forward;
}

// --- Words -----------------------------------------------------------------------

Tcl_Obj* HTCL_INTERP::command_word(HTCL_PACKAGE& package, const char* text, int length, bool bare)
{
    const auto matches = [&](const COMMAND_WORD& entry) {
        return entry.m_package == &package && entry.m_text.size() == static_cast<size_t>(length)
               && std::memcmp(entry.m_text.data(), text, length) == 0;
    };
    int found = -1;
    if (matches(m_command_words[m_last_command_word])) {
        found = m_last_command_word;
    }
    for (int i = 0; found < 0 && i < COMMAND_WORDS; ++i) {
        found = matches(m_command_words[i]) ? i : -1;
    }
    if (found < 0) {
        found = m_next_command_word;
        m_next_command_word = (m_next_command_word + 1) % COMMAND_WORDS;
        COMMAND_WORD& entry = m_command_words[found];
        if (entry.m_word != nullptr) {
            Tcl_DecrRefCount(entry.m_word);
        }
        entry.m_package = &package;
        entry.m_text.assign(text, length);
        entry.m_word = new_word(text, length);
    }
    m_command_words[found].m_bare = m_command_words[found].m_bare || bare;
    m_last_command_word = found;
    Tcl_Obj* word = m_command_words[found].m_word;
    Tcl_IncrRefCount(word);
    return word;
}

Tcl_Obj* HTCL_INTERP::last_command_word(const HTCL_PACKAGE& package, std::string_view script, size_t& end) const
{
    const COMMAND_WORD& entry = m_command_words[m_last_command_word];
    const size_t length = entry.m_text.size();
    if (entry.m_package != &package || !entry.m_bare || script.size() < length
        || (script.size() > length && script[length] != ' ')
        || std::memcmp(script.data(), entry.m_text.data(), length) != 0) {
        return nullptr;
    }
    end = length;
    Tcl_IncrRefCount(entry.m_word);
    return entry.m_word;
}
