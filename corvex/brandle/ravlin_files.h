// The compiler's files: the guard against writing over a source or writing
// one file twice, and the opening of every stream before any source is read.
#ifndef RAVLIN_FILES_H
#define RAVLIN_FILES_H

#include "ravlin_command_line.h"

#include <fstream>
#include <string>

/// Every stream of a run; the driver owns them for the whole run.
struct RAVLIN_STREAMS {
    std::ifstream m_ac_source;
    std::ifstream m_inst_source;
    std::ofstream m_ac_rom;
    std::ofstream m_inst_rom;
    std::ofstream m_ac_rom_init;
    std::ofstream m_inst_rom_init;
    std::ofstream m_header;
    std::ofstream m_vheader;
};

/// Name of the map file written beside a source: the source name + ".map".
std::string map_file_name(const std::string& source_name);

/// True when the two names lead to the same file: the same device and inode
/// when both exist (only regular files count: writing /dev/null twice loses
/// nothing), otherwise the same absolute path once symbolic links, "." and
/// ".." are resolved.
bool names_same_file(const std::string& left, const std::string& right);

/// Ends the run with status 1, before anything is created or truncated, when
/// a file the run writes is one of the sources or a file written before it.
void check_outputs_are_distinct(const RAVLIN_OPTIONS& options);

/// Opens both sources and every requested output (creating or truncating
/// it), then ends the run at the first stream that did not open.
void open_files(const RAVLIN_OPTIONS& options, RAVLIN_STREAMS& streams);

/// Closes every stream. An output that could not be written in full (a full
/// disk, say) ends the run with status 1 instead of a success message.
void close_files(const RAVLIN_OPTIONS& options, RAVLIN_STREAMS& streams);

#endif
