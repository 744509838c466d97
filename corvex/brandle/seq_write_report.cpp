// The HTML report: the page, its style, the run's section and each ROM's.
#include "seq_write_report.h"

#include "seq_diagnostics.h"
#include "seq_macro_table.h"
#include "seq_output_file.h"
#include "seq_program.h"
#include "seq_report.h"

#include <iterator>

namespace {

// The whole style of the page. Meaning never rests on colour alone: a
// default field also says "def", a pad bit is hatched and named in words.
// Printed, the page fits A4 landscape: each ROM starts a page, and the
// contents table, which scrolls on screen, wraps its cells instead.
const char* const STYLE[] = {
    "* { box-sizing: border-box; }",
    "body { margin: 0 auto; padding: 1rem; max-width: 78rem; color: #111; background: #fff;",
    "  font: 15px/1.45 system-ui, \"DejaVu Sans\", \"Segoe UI\", sans-serif; }",
    "h1 { font-size: 1.6rem; margin: .5rem 0; }",
    "h2 { font-size: 1.35rem; margin: 2.5rem 0 .5rem; padding-bottom: .2rem; border-bottom: 2px solid #333; }",
    "h3 { font-size: 1.1rem; margin: 1.6rem 0 .4rem; }",
    "code, pre { font-family: \"DejaVu Sans Mono\", Menlo, Consolas, monospace; font-size: .92em; }",
    "pre.command { white-space: pre-wrap; overflow-wrap: anywhere; background: #f3f3f3; border: 1px solid #bbb;",
    "  padding: .5rem .75rem; }",
    "pre.command .arg { display: inline-block; max-width: 100%; }",
    "a { color: #0645ad; }",
    "nav ul { margin: .3rem 0; padding-left: 1.2rem; }",
    "table { border-collapse: collapse; margin: .4rem 0 .8rem; }",
    "caption { text-align: left; font-style: italic; padding: .2rem 0; }",
    "th, td { border: 1px solid #999; padding: .2rem .45rem; text-align: left; vertical-align: top;",
    "  overflow-wrap: anywhere; }",
    "thead th { background: #e6e6e6; }",
    "tbody th { background: #f5f5f5; font-weight: 600; }",
    "td.bin .pad { text-decoration: underline dotted; color: #666; }",
    ".none, .alias, .unnamed { color: #555; }",
    ".alias { font-size: .85em; }",
    "td.dflt { color: #444; font-style: italic; background: #f7f7f7; }",
    "abbr.mark { font-size: .75em; font-style: normal; text-decoration: none; border: 1px solid #777;",
    "  border-radius: 3px; padding: 0 .2em; }",
    ".scroll { max-width: 100%; overflow-x: auto; }",
    ".scroll:focus { outline: 2px solid #0645ad; }",
    "table.contents th, table.contents td { white-space: nowrap; overflow-wrap: normal; }",
    "table.contents th.field { text-align: center; }",
    "table.contents .bits { font-weight: normal; font-size: .85em; }",
    "tr:target > * { background: #fff3b0; }",
    "ul.label-index { columns: 15rem; list-style: none; padding: 0; }",
    "ul.label-index .addr { color: #555; }",
    "figure.diagram { margin: .5rem 0 1rem; }",
    "svg.fields { display: block; max-width: 100%; height: auto; }",
    "svg.fields .box { fill: #e8f0fb; stroke: #222; stroke-width: 1.5; }",
    "svg.fields .box.odd { fill: #fbf3dd; }",
    "svg.fields .hatch-ground { fill: #fff; }",
    "svg.fields .hatch-line { stroke: #888; stroke-width: 2; }",
    "svg.fields .pad { stroke: none; opacity: .8; }",
    "svg.fields .tick { stroke: #222; stroke-width: 1; fill: none; }",
    "svg.fields text { font-family: \"DejaVu Sans Mono\", Menlo, Consolas, monospace; fill: #111; }",
    "svg.fields .name { font-size: 14px; font-weight: 600; }",
    "svg.fields .range, svg.fields .bitno { font-size: 12px; }",
    "svg.fields .name, svg.fields .range { paint-order: stroke; stroke: #fff; stroke-width: 3px; stroke-linejoin: round; }",
    "@page { size: A4 landscape; margin: 10mm; }",
    "@media print {",
    "  body { max-width: none; padding: 0; font-size: 9pt; }",
    "  nav { display: none; }",
    "  section.rom { break-before: page; }",
    "  h2, h3 { break-after: avoid; }",
    "  a { color: inherit; text-decoration: none; }",
    "  .scroll { overflow: visible; }",
    "  table.contents { width: 100%; font-size: 7pt; }",
    "  table.contents th, table.contents td { white-space: normal; overflow-wrap: anywhere; padding: 1px 2px; }",
    "  table.contents thead th:nth-child(-n+3), table.contents tbody th, table.contents td.word {",
    "    white-space: nowrap; overflow-wrap: normal; }",
    "  thead { display: table-header-group; }",
    "  tr { break-inside: avoid; }",
    "  figure.diagram { break-inside: avoid; }",
    "}",
};

/// An argument as a POSIX shell would need it typed: as it is when it holds
/// nothing the shell would read, else in single quotes.
std::string shell_word(const std::string& argument)
{
    bool plain = !argument.empty();
    for (char c : argument) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          std::string_view("_-+=/.,:@%").find(c) != std::string_view::npos;
        plain = plain && safe;
    }
    if (plain) {
        return argument;
    }
    std::string quoted_word = "'";
    for (char c : argument) {
        quoted_word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted_word + "'";
}

SEQ_REPORT_ROM make_rom(const SEQ_PROGRAM& program, const char* id, const char* title)
{
    SEQ_REPORT_ROM rom{program, field_positions(program, title), id, title, {}, -1, {}};
    rom.m_labels.resize(program.m_instructions.size());
    for (const auto& label : program.m_labels) {
        if (label.m_value.m_address < rom.m_labels.size()) {
            rom.m_labels[label.m_value.m_address] = label.m_key;
        }
    }
    return rom;
}

/// Links the instruction words to the AC words they name: the instruction
/// program's class "ac" is the driver's (no source can declare it), and each
/// of its signals is valued with its AC label's address.
void link_ac_words(SEQ_REPORT_ROM& ac, SEQ_REPORT_ROM& inst)
{
    ac.m_used_by.resize(ac.m_labels.size());
    const SEQ_SIGNAL_CLASS* ac_class = inst.m_program.m_classes.find("ac");
    if (ac_class == nullptr || ac_class->m_order < 0) {
        return;
    }
    inst.m_ac_field = ac_class->m_order;
    const size_t slots = inst.m_program.m_template.size();
    for (uint32_t address = 0; address < inst.m_program.m_instructions.size(); ++address) {
        const SEQ_SIGNAL* signal = inst.m_program.m_instruction_signals[address * slots + ac_class->m_order];
        if (signal->m_value < ac.m_used_by.size()) {
            ac.m_used_by[signal->m_value].push_back(address);
        }
    }
}

void write_run(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_RUN& run)
{
    file.write_line("<section id=\"run\" aria-labelledby=\"run-title\">");
    file.write_line("<h2 id=\"run-title\">The run</h2>");
    file.write_line("<h3>Command line</h3>");
    // Lines break between arguments, and inside one only when it is longer
    // than a line.
    std::string command;
    for (const std::string& argument : run.m_command_line) {
        command += (command.empty() ? "" : " ") + ("<span class=\"arg\">" + html_text(shell_word(argument)) + "</span>");
    }
    file.write_line("<pre class=\"command\"><code>" + command + "</code></pre>");

    file.write_line("<h3>Macros</h3>");
    const auto macros = run.m_macros.definitions();
    if (macros.empty()) {
        file.write_line("<p>No macros.</p>");
    } else {
        file.write_line("<table class=\"macros\">");
        file.write_line("<thead><tr><th scope=\"col\">Macro</th><th scope=\"col\">Value</th></tr></thead>");
        file.write_line("<tbody>");
        for (const auto& [name, value] : macros) {
            file.write_line("<tr><th scope=\"row\"><code>" + html_text(name) + "</code></th><td>" +
                            (value.empty() ? std::string("<span class=\"none\">(empty)</span>")
                                           : "<code>" + html_text(value) + "</code>") +
                            "</td></tr>");
        }
        file.write_line("</tbody>");
        file.write_line("</table>");
    }

    file.write_line("<h3>Warnings</h3>");
    if (run.m_warnings.empty()) {
        file.write_line("<p class=\"no-warnings\">No warnings.</p>");
    } else {
        file.write_line("<ul class=\"warnings\">");
        for (const std::string& warning : run.m_warnings) {
            file.write_line("<li>Warning: " + html_text(warning) + "</li>");
        }
        file.write_line("</ul>");
    }
    file.write_line("</section>");
}

void write_rom_section(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_ROM& rom, const SEQ_REPORT_ROM& ac,
                       const SEQ_REPORT_ROM& inst)
{
    const std::string& id = rom.m_id;
    file.write_line("<section id=\"" + id + "\" class=\"rom\" aria-labelledby=\"" + id + "-title\">");
    file.write_line("<h2 id=\"" + id + "-title\">" + rom.m_title + ": <code>" + html_text(rom.m_program.m_name) +
                    "</code></h2>");
    file.write_line("<h3 id=\"" + id + "-geometry\">Geometry</h3>");
    write_geometry(file, rom);
    file.write_line("<h3 id=\"" + id + "-layout\">Word layout</h3>");
    write_field_diagram(file, rom);
    file.write_line("<h3 id=\"" + id + "-classes\">Classes</h3>");
    write_class_table(file, rom, ac);
    file.write_line("<h3 id=\"" + id + "-labels\">Labels</h3>");
    write_label_index(file, rom);
    file.write_line("<h3 id=\"" + id + "-contents\">Contents</h3>");
    write_contents(file, rom, ac, inst);
    file.write_line("</section>");
}

std::string nav_item(const SEQ_REPORT_ROM& rom)
{
    const std::string& id = rom.m_id;
    return "<li><a href=\"#" + id + "\">" + rom.m_title + "</a>: <a href=\"#" + id + "-layout\">word layout</a>, <a href=\"#" +
           id + "-classes\">classes</a>, <a href=\"#" + id + "-labels\">labels</a>, <a href=\"#" + id +
           "-contents\">contents</a></li>";
}

} // namespace

void write_html_report(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_RUN& run)
{
    RAVLIN_CHECK(file.is_open());
    SEQ_REPORT_ROM ac = make_rom(run.m_ac, "ac", "AC ROM");
    SEQ_REPORT_ROM inst = make_rom(run.m_inst, "inst", "Instruction ROM");
    link_ac_words(ac, inst);
    print_info("Writing " + file.name() + " ...");

    const std::string sources = html_text(run.m_ac.m_name) + " and " + html_text(run.m_inst.m_name);
    file.write_line("<!DOCTYPE html>");
    file.write_line("<html lang=\"en\">");
    file.write_line("<head>");
    file.write_line("<meta charset=\"utf-8\">");
    file.write_line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    // The page is complete in itself: the browser may fetch nothing for it.
    file.write_line("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">");
    file.write_line("<meta name=\"generator\" content=\"ravlin " RAVLIN_VERSION "\">");
    file.write_line("<title>Microcode report: " + sources + "</title>");
    file.write_line("<style>");
    for (const char* line : STYLE) {
        file.write_line(line);
    }
    file.write_line("</style>");
    file.write_line("</head>");
    file.write_line("<body>");
    file.write_line("<header>");
    file.write_line("<h1>Microcode report</h1>");
    file.write_line("<p>The AC program <code>" + html_text(run.m_ac.m_name) + "</code> and the instruction program <code>" +
                    html_text(run.m_inst.m_name) + "</code>, as ravlin " RAVLIN_VERSION " compiled them.</p>");
    file.write_line("<nav aria-label=\"Contents\"><ul><li><a href=\"#run\">The run</a>: command line, macros, "
                    "warnings</li>" + nav_item(ac) + nav_item(inst) + "</ul></nav>");
    file.write_line("</header>");
    file.write_line("<main>");
    write_run(file, run);
    write_rom_section(file, ac, ac, inst);
    write_rom_section(file, inst, ac, inst);
    file.write_line("</main>");
    file.write_line("</body>");
    file.write_line("</html>");
}
