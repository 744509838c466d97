// The compiler's files: where every name leads, the guard against writing
// over a source or writing one file twice, opening everything before any
// source is read, and putting the outputs in place once the run succeeded.
#ifndef RAVLIN_FILES_H
#define RAVLIN_FILES_H

#include "ravlin_command_line.h"
#include "seq_output_file.h"
#include "seq_source_file.h"

#include <string>

/// Every file of a run; the driver owns them for the whole run. An optional
/// output that was not asked for keeps an empty name and is never opened.
struct RAVLIN_FILES {
    SEQ_SOURCE_FILE m_ac_source;
    SEQ_SOURCE_FILE m_inst_source;
    SEQ_OUTPUT_FILE m_ac_rom;
    SEQ_OUTPUT_FILE m_inst_rom;
    SEQ_OUTPUT_FILE m_ac_rom_init;
    SEQ_OUTPUT_FILE m_inst_rom_init;
    SEQ_OUTPUT_FILE m_header;
    SEQ_OUTPUT_FILE m_vheader;
    SEQ_OUTPUT_FILE m_ac_rom_mem;
    SEQ_OUTPUT_FILE m_inst_rom_mem;
    SEQ_OUTPUT_FILE m_ac_map;    ///< opened by the ROM writer
    SEQ_OUTPUT_FILE m_inst_map;  ///< opened by the ROM writer
};

/// Name of the map file written beside a source: the source name + ".map".
std::string map_file_name(const std::string& source_name);

/// Works out where every name of the run leads; each is examined once.
void resolve_files(const RAVLIN_OPTIONS& options, RAVLIN_FILES& files);

/// Ends the run with status 1, before anything is created, when a file the
/// run writes is one of the sources or a file written before it.
void check_outputs_are_distinct(const RAVLIN_FILES& files);

/// Opens both sources, then prepares every requested output; ends the run at
/// the first that cannot be opened.
void open_files(RAVLIN_FILES& files);

/// Closes every file and puts the outputs and maps in place. An output that
/// could not be written in full (a full disk, say) ends the run with status 1
/// instead, and then no output is replaced.
void finish_files(RAVLIN_FILES& files);

#endif
