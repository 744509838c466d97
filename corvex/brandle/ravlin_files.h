// The compiler's files: where every name leads, the guard against writing
// over a source or writing one file twice, opening everything before any
// source is read, running the writers, and putting the outputs in place once
// the run succeeded. All of it goes through the file table
// (ravlin_file_table.h), in its order.
#ifndef RAVLIN_FILES_H
#define RAVLIN_FILES_H

#include "ravlin_file_table.h"
#include "seq_output_file.h"
#include "seq_source_file.h"

#include <string>

struct RAVLIN_OPTIONS;

/// Every file of a run; the driver owns them for the whole run.
struct RAVLIN_FILES {
    /// The sources, AC first.
    SEQ_SOURCE_FILE m_sources[2];
    /// The outputs and maps, by row of the file table. One that was not asked
    /// for (and a source's row) keeps an empty name and is never opened.
    SEQ_OUTPUT_FILE m_outputs[RAVLIN_FILE_COUNT];
    /// By row: the file was named on the command line. Such a file is an
    /// output the user asked for, a map included: opened up front, and its
    /// failure is an error.
    bool m_named[RAVLIN_FILE_COUNT] = {};

    SEQ_SOURCE_FILE& source(RAVLIN_PROGRAM program) { return m_sources[program == RAVLIN_AC ? 0 : 1]; }
    const SEQ_SOURCE_FILE& source(RAVLIN_PROGRAM program) const { return m_sources[program == RAVLIN_AC ? 0 : 1]; }
    SEQ_OUTPUT_FILE& map(RAVLIN_PROGRAM program) { return m_outputs[file_row(RAVLIN_MAP, program)]; }
    bool map_is_named(RAVLIN_PROGRAM program) const { return m_named[file_row(RAVLIN_MAP, program)]; }
};

/// Name of the map file written beside a source when -ac_map or -inst_map
/// does not name it: the source name + ".map".
std::string map_file_name(const std::string& source_name);

/// Works out where every name of the run leads; each is examined once.
void resolve_files(const RAVLIN_OPTIONS& options, RAVLIN_FILES& files);

/// Ends the run with status 1, before anything is created, when a file the
/// run writes is one of the sources or a file written before it.
void check_outputs_are_distinct(const RAVLIN_FILES& files);

/// Opens both sources, then prepares every requested output (named maps
/// included); ends the run at the first that cannot be opened.
void open_files(RAVLIN_FILES& files);

/// Runs the writer of every open output, in table order.
void write_outputs(const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program, RAVLIN_FILES& files);

/// Closes every file and puts the outputs and maps in place. An output that
/// could not be written in full (a full disk, say) ends the run with status 1
/// instead, and then no output is replaced.
void finish_files(RAVLIN_FILES& files);

#endif
