// What the parsers do around an error: the notes and hints of a message, and
// carrying on after it in the GNU format.
//
// Carrying on means skipping the statement line that failed and remembering
// what it would have defined: the class and signal names of a failed CLASS
// block or DEFINE, the label of a failed LABEL line, and every name reported
// unknown. A later statement that needs one of those is abandoned without a
// message of its own, since fixing the first error may well fix it. The
// plain format never gets here: its first error ends the run.
#include "seq_diagnostics.h"
#include "seq_hints.h"
#include "seq_program.h"

void SEQ_PROGRAM::skip_statement(bool as_label)
{
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    if (as_label || cursor.line_token(0) == "LABEL") {
        m_failed_labels.emplace(cursor.line_token(1));
        ++m_failed_words;
    } else {
        // The class of a CLASS line, the signal of a DEFINE line (and, for a
        // line that begins with no keyword, whatever it may have meant).
        for (size_t index : {1, 2}) {
            const std::string_view token = cursor.line_token(index);
            if (!token.empty()) {
                m_failed_names.emplace(token);
            }
        }
    }
    cursor.next_line();
}

void SEQ_PROGRAM::skip_class_block()
{
    SEQ_TOKENIZER& cursor = *m_tokenizer;
    skip_statement();
    while (!cursor.eof() && cursor.line_token(0) == "DEFINE") {
        skip_statement();
    }
}

void SEQ_PROGRAM::add_first_definition(SEQ_MESSAGE& message, std::string_view keyword, size_t index,
                                       std::string_view name, const std::string& text) const
{
    if (!gnu_diagnostics()) {
        return;
    }
    const std::string said = text.empty() ? quoted(name) + " is first defined here" : text;
    SEQ_SOURCE_SPOT spot;
    if (m_tokenizer->find_kept_statement(keyword, index, name, spot)) {
        message.note(spot, said);
        return;
    }
    // Names the driver declared for the AC program's labels.
    if (m_ac_program == nullptr) {
        return;
    }
    if (keyword == "CLASS") {
        message.note("class " + quoted(name) + " holds the AC program's labels; the compiler declares it");
    } else if (keyword == "DEFINE" && m_ac_program->m_tokenizer->find_kept_statement("LABEL", 1, name, spot)) {
        message.note(spot, quoted(name) + " is a label of the AC program, defined here");
    }
}

void SEQ_PROGRAM::add_signal_hint(SEQ_MESSAGE& message, std::string_view name) const
{
    if (gnu_diagnostics()) {
        SEQ_CLOSEST_NAME closest(name);
        m_signals.for_each([&closest](const SEQ_SIGNAL& signal) { closest.offer(signal.m_name); });
        closest.add_hint(message);
    }
}

void SEQ_PROGRAM::add_class_hint(SEQ_MESSAGE& message, std::string_view name) const
{
    if (gnu_diagnostics()) {
        SEQ_CLOSEST_NAME closest(name);
        m_classes.for_each([&closest](const SEQ_SIGNAL_CLASS& signal_class) { closest.offer(signal_class.m_name); });
        closest.add_hint(message);
    }
}
