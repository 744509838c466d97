// The field layout of a compiled program and the identifiers it is
// published under.
#include "seq_field_layout.h"

#include "seq_diagnostics.h"
#include "seq_platform.h"
#include "seq_program.h"

#include <algorithm>
#include <map>

namespace {

// Every keyword of SystemVerilog (and so of Verilog), sorted: a package may
// not be named after one.
constexpr std::string_view SV_KEYWORDS[] = {
    "accept_on", "alias", "always", "always_comb", "always_ff", "always_latch", "and", "assert", "assign",
    "assume", "automatic", "before", "begin", "bind", "bins", "binsof", "bit", "break", "buf", "bufif0",
    "bufif1", "byte", "case", "casex", "casez", "cell", "chandle", "checker", "class", "clocking", "cmos",
    "config", "const", "constraint", "context", "continue", "cover", "covergroup", "coverpoint", "cross",
    "deassign", "default", "defparam", "design", "disable", "dist", "do", "edge", "else", "end", "endcase",
    "endchecker", "endclass", "endclocking", "endconfig", "endfunction", "endgenerate", "endgroup",
    "endinterface", "endmodule", "endpackage", "endprimitive", "endprogram", "endproperty", "endsequence",
    "endspecify", "endtable", "endtask", "enum", "event", "eventually", "expect", "export", "extends",
    "extern", "final", "first_match", "for", "force", "foreach", "forever", "fork", "forkjoin", "function",
    "generate", "genvar", "global", "highz0", "highz1", "if", "iff", "ifnone", "ignore_bins", "illegal_bins",
    "implements", "implies", "import", "incdir", "include", "initial", "inout", "input", "inside", "instance",
    "int", "integer", "interconnect", "interface", "intersect", "join", "join_any", "join_none", "large",
    "let", "liblist", "library", "local", "localparam", "logic", "longint", "macromodule", "matches",
    "medium", "modport", "module", "nand", "negedge", "nettype", "new", "nexttime", "nmos", "nor",
    "noshowcancelled", "not", "notif0", "notif1", "null", "or", "output", "package", "packed", "parameter",
    "pmos", "posedge", "primitive", "priority", "program", "property", "protected", "pull0", "pull1",
    "pulldown", "pullup", "pulsestyle_ondetect", "pulsestyle_onevent", "pure", "rand", "randc", "randcase",
    "randsequence", "rcmos", "real", "realtime", "ref", "reg", "reject_on", "release", "repeat", "restrict",
    "return", "rnmos", "rpmos", "rtran", "rtranif0", "rtranif1", "s_always", "s_eventually", "s_nexttime",
    "s_until", "s_until_with", "scalared", "sequence", "shortint", "shortreal", "showcancelled", "signed",
    "small", "soft", "solve", "specify", "specparam", "static", "string", "strong", "strong0", "strong1",
    "struct", "super", "supply0", "supply1", "sync_accept_on", "sync_reject_on", "table", "tagged", "task",
    "this", "throughout", "time", "timeprecision", "timeunit", "tran", "tranif0", "tranif1", "tri", "tri0",
    "tri1", "triand", "trior", "trireg", "type", "typedef", "union", "unique", "unique0", "unsigned", "until",
    "until_with", "untyped", "use", "uwire", "var", "vectored", "virtual", "void", "wait", "wait_order",
    "wand", "weak", "weak0", "weak1", "while", "wildcard", "wire", "with", "within", "wor", "xnor", "xor",
};

bool is_identifier_byte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

/// Every byte other than a letter, digit or underscore made an underscore,
/// runs of underscores made one, none at either end; case kept.
std::string clean_name(std::string_view name)
{
    std::string clean;
    for (char c : name) {
        const char kept = is_identifier_byte(c) ? c : '_';
        if (kept == '_' && (clean.empty() || clean.back() == '_')) {
            continue;
        }
        clean += kept;
    }
    if (!clean.empty() && clean.back() == '_') {
        clean.pop_back();
    }
    return clean;
}

/// A file name without its folder.
std::string_view base_name(std::string_view file_name)
{
    const size_t slash = file_name.find_last_of(SEQ_FOLDER_SEPARATORS);
    return slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
}

/// The identifiers of one program's layout and what each stands for; the
/// first clash ends the run.
class IDENTIFIERS {
public:
    IDENTIFIERS(const std::string& output, const std::string& source) : m_output(output), m_source(source) {}

    /// `prefix` + "_" + the piece of `name`; `what` says what the name is.
    std::string make(const std::string& prefix, std::string_view name, const std::string& what) const
    {
        const std::string piece = identifier_piece(name);
        if (piece.empty()) {
            fail("Cannot write " + quoted(m_output) + ": in " + m_source + ", " + what +
                 " gives no name (it has no letter or digit)");
        }
        return prefix + "_" + piece;
    }

    /// Takes `identifier` for `what`.
    void claim(const std::string& identifier, const std::string& what)
    {
        const auto [taken, is_new] = m_taken.emplace(identifier, what);
        if (!is_new) {
            fail("Cannot write " + quoted(m_output) + ": in " + m_source + ", " + taken->second + " and " + what +
                 " both give the name " + identifier);
        }
    }

private:
    const std::string& m_output;
    const std::string& m_source;
    std::map<std::string, std::string> m_taken;
};

} // namespace

std::string identifier_piece(std::string_view name)
{
    std::string piece = clean_name(name);
    for (char& c : piece) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return piece;
}

std::string comment_text(std::string_view name)
{
    std::string text;
    for (char c : name) {
        if (c == '/' && !text.empty() && text.back() == '*') {
            text += ' ';
        }
        text += c >= ' ' && c <= '~' ? c : '?';
    }
    return text;
}

std::string sv_package_name(const std::string& file_name)
{
    std::string_view base = base_name(file_name);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) {
        base = base.substr(0, dot);
    }
    const std::string name = clean_name(base);
    if (name.empty()) {
        return "seq_fields";
    }
    if ((name[0] >= '0' && name[0] <= '9') || std::binary_search(std::begin(SV_KEYWORDS), std::end(SV_KEYWORDS), name)) {
        return "seq_" + name;
    }
    return name;
}

std::string c_include_guard(const std::string& file_name)
{
    const std::string piece = identifier_piece(base_name(file_name));
    return "RAVLIN_" + (piece.empty() ? std::string("FIELDS_H") : piece);
}

SEQ_FIELD_LAYOUT field_positions(const SEQ_PROGRAM& program, std::string_view rom)
{
    RAVLIN_CHECK(program.m_compiled);
    SEQ_FIELD_LAYOUT layout{std::string(), rom, program.m_num_address_bits, program.m_rom_num_words,
                            program.m_memory_width, {}};
    uint32_t position = program.m_memory_width;
    for (const SEQ_SIGNAL_CLASS* signal_class : program.m_template) {
        SEQ_FIELD field;
        field.m_class_name = signal_class->m_name;
        position -= signal_class->m_width;
        field.m_position = position;
        field.m_width = signal_class->m_width;
        const uint64_t ones = field.m_width >= 64 ? ~uint64_t{0} : (uint64_t{1} << field.m_width) - 1;
        field.m_mask = ones << position;
        field.m_pad_width = signal_class->m_width - signal_class->m_value_width;
        field.m_pad_bit = signal_class->m_pad_bit;
        field.m_default = -1;
        for (const SEQ_SIGNAL* signal = signal_class->m_first_signal; signal != nullptr;
             signal = signal->m_next_in_class) {
            if (signal == signal_class->m_default_signal) {
                field.m_default = static_cast<int>(field.m_signals.size());
            }
            field.m_signals.push_back(SEQ_FIELD_SIGNAL{signal->m_name, std::string(), signal->m_value, signal});
        }
        layout.m_fields.push_back(std::move(field));
    }
    return layout;
}

SEQ_FIELD_LAYOUT field_layout(const SEQ_PROGRAM& program, const std::string& prefix, std::string_view rom,
                              const std::string& output)
{
    SEQ_FIELD_LAYOUT layout = field_positions(program, rom);
    layout.m_prefix = prefix;
    IDENTIFIERS identifiers(output, program.m_name);
    identifiers.claim(prefix + "_ADDRBITS", "the ROM's address bits");
    identifiers.claim(prefix + "_DEPTH", "the ROM's depth");
    identifiers.claim(prefix + "_WIDTH", "the ROM's word width");

    for (SEQ_FIELD& field : layout.m_fields) {
        const std::string class_text = "class " + quoted(field.m_class_name);
        field.m_identifier = identifiers.make(prefix, field.m_class_name, class_text);
        for (const char* item : {"_POS", "_WIDTH", "_MASK", "_DEFAULT"}) {
            identifiers.claim(field.m_identifier + item, class_text);
        }
        for (SEQ_FIELD_SIGNAL& signal : field.m_signals) {
            const std::string signal_text = "signal " + quoted(signal.m_name) + " of " + class_text;
            signal.m_identifier = identifiers.make(field.m_identifier, signal.m_name, signal_text);
            identifiers.claim(signal.m_identifier, signal_text);
        }
    }
    return layout;
}
