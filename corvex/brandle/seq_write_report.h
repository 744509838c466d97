// The HTML report: one self-contained page that shows a run's two programs
// as pictures and tables, for people reading or debugging the microcode.
//
// Above both ROMs it shows the command line, the macros and the run's
// warnings. For each ROM: its geometry, a bit-field diagram of its word
// (SVG), its classes with their signals, an index of its labels, and its
// contents, one row per word with every field decoded. Instruction words
// link to the AC words they name, and each AC word lists the instruction
// words that use it.
//
// A field shows the signal that built the word: the one its LABEL line
// named, else its class's default (a default is marked so). The program
// records both as it assembles the words, so decoding never guesses from a
// value; other signals of the class with the same value are listed beside
// it as aliases.
//
// The page needs nothing else: its style and pictures are inline, it has no
// script, and its own policy forbids the browser to fetch anything.
#ifndef SEQ_WRITE_REPORT_H
#define SEQ_WRITE_REPORT_H

#include <string>
#include <vector>

class SEQ_MACRO_TABLE;
class SEQ_OUTPUT_FILE;
class SEQ_PROGRAM;

/// What the report shows besides the programs.
struct SEQ_REPORT_RUN {
    const SEQ_PROGRAM& m_ac;
    const SEQ_PROGRAM& m_inst;
    const std::vector<std::string>& m_command_line;  ///< the program name first
    const SEQ_MACRO_TABLE& m_macros;
    const std::vector<std::string>& m_warnings;      ///< the texts after "Warning: "
};

void write_html_report(SEQ_OUTPUT_FILE& file, const SEQ_REPORT_RUN& run);

#endif
