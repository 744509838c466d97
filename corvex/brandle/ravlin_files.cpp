// The compiler's files: distinct outputs, opening up front, writing, and the
// commit, each a walk over the file table.
//
// Nothing a run writes is in place before the run has succeeded: outputs are
// written beside their final names and renamed at the end (see
// SEQ_OUTPUT_FILE). A failed run leaves every output as it was.
#include "ravlin_files.h"

#include "ravlin_command_line.h"
#include "seq_diagnostics.h"

#include <vector>

namespace {

[[noreturn]] void fail_same_file(const std::string& written, const std::string& other)
{
    fail("Cannot open " + quoted(written) + " for writing: it is the same file as " + quoted(other));
}

[[noreturn]] void fail_open(const std::string& name, const char* mode)
{
    fail("Cannot open " + quoted(name) + " for " + mode);
}

/// Whether writing `written` would destroy `other`. Character devices such as
/// /dev/null lose nothing when written twice. Several outputs may feed one
/// FIFO, but a FIFO that is also a source would wait on itself for ever.
bool clashes(const SEQ_FILE_TARGET& written, const SEQ_FILE_TARGET& other, bool other_is_source)
{
    if (written.type() == S_IFCHR || other.type() == S_IFCHR) {
        return false;
    }
    if (written.type() == S_IFIFO && !other_is_source) {
        return false;
    }
    return written.same_file(other);
}

/// The rows of every file the run writes: the outputs asked for, and the maps.
std::vector<size_t> written_rows(const RAVLIN_FILES& files)
{
    std::vector<size_t> rows;
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (RAVLIN_FILE_TABLE[row].m_kind != RAVLIN_SOURCE && !files.m_outputs[row].name().empty()) {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace

std::string map_file_name(const std::string& source_name) { return source_name + ".map"; }

void resolve_files(const RAVLIN_OPTIONS& options, RAVLIN_FILES& files)
{
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        const RAVLIN_FILE_ROW& file = RAVLIN_FILE_TABLE[row];
        const std::string& name = options.m_file_names[row];
        switch (file.m_kind) {
        case RAVLIN_SOURCE:
            files.source(file.m_program).resolve(name);
            break;
        case RAVLIN_OUTPUT:
            if (!name.empty()) {
                files.m_outputs[row].resolve(name);
                files.m_named[row] = true;
            }
            break;
        case RAVLIN_MAP:
            files.m_outputs[row].resolve(name.empty() ? map_file_name(files.source(file.m_program).name()) : name);
            files.m_named[row] = !name.empty();
            break;
        }
    }
}

void check_outputs_are_distinct(const RAVLIN_FILES& files)
{
    const SEQ_SOURCE_FILE& ac_source = files.source(RAVLIN_AC);
    const SEQ_SOURCE_FILE& inst_source = files.source(RAVLIN_INST);
    // Compiling one source as both programs is allowed; its two maps beside
    // it then coincide, and the instruction map simply replaces the AC map.
    const bool one_source = ac_source.target().same_file(inst_source.target());

    const std::vector<size_t> written = written_rows(files);
    for (size_t i = 0; i < written.size(); ++i) {
        const SEQ_OUTPUT_FILE& output = files.m_outputs[written[i]];
        for (const SEQ_SOURCE_FILE* source : {&ac_source, &inst_source}) {
            if (clashes(output.target(), source->target(), true)) {
                fail_same_file(output.name(), source->name());
            }
        }
        for (size_t j = 0; j < i; ++j) {
            const bool both_maps = RAVLIN_FILE_TABLE[written[i]].m_kind == RAVLIN_MAP
                                   && RAVLIN_FILE_TABLE[written[j]].m_kind == RAVLIN_MAP
                                   && !files.m_named[written[i]] && !files.m_named[written[j]];
            const SEQ_OUTPUT_FILE& earlier = files.m_outputs[written[j]];
            if (!(both_maps && one_source) && clashes(output.target(), earlier.target(), false)) {
                fail_same_file(output.name(), earlier.name());
            }
        }
    }
}

void open_files(RAVLIN_FILES& files)
{
    // The sources come first in the table: both are open before any output.
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        const RAVLIN_FILE_ROW& file = RAVLIN_FILE_TABLE[row];
        if (file.m_kind == RAVLIN_SOURCE) {
            SEQ_SOURCE_FILE& source = files.source(file.m_program);
            if (!source.open()) {
                fail_open(source.name(), "reading");
            }
        } else if (files.m_named[row]) {
            SEQ_OUTPUT_FILE& output = files.m_outputs[row];
            if (!output.open()) {
                fail_open(output.name(), "writing");
            }
        }
    }
}

void write_outputs(const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program, RAVLIN_FILES& files)
{
    const RAVLIN_WRITING run{ac_program, inst_program, files};
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (RAVLIN_FILE_TABLE[row].m_write != nullptr && files.m_outputs[row].is_open()) {
            RAVLIN_FILE_TABLE[row].m_write(run, files.m_outputs[row]);
        }
    }
}

void finish_files(RAVLIN_FILES& files)
{
    for (SEQ_SOURCE_FILE& source : files.m_sources) {
        source.close();
    }
    // Every output must be complete before any of them replaces its old file.
    // (The writer of a map beside its source has closed it, and dropped it if
    // it failed.)
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (files.m_named[row] && !files.m_outputs[row].close()) {
            fail("Cannot write " + quoted(files.m_outputs[row].name()));
        }
    }
    std::vector<SEQ_OUTPUT_FILE*> committed;
    for (SEQ_OUTPUT_FILE& output : files.m_outputs) {
        committed.push_back(&output);
    }
    if (const SEQ_OUTPUT_FILE* failed = commit_outputs(committed)) {
        fail("Cannot write " + quoted(failed->name()));
    }
}
