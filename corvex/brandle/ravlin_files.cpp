// The compiler's files: distinct outputs, opening up front, writing, and the
// commit, each a walk over the file table.
//
// Nothing a run writes is in place before the run has succeeded: outputs are
// written beside their final names and put in place at the end (see
// SEQ_OUTPUT_FILE), all or none. A failed run leaves every output as it was.
#include "ravlin_files.h"

#include "ravlin_command_line.h"
#include "seq_diagnostics.h"

#include <vector>

namespace {

[[noreturn]] void fail_same_file(const std::string& written, const std::string& other)
{
    fail("Cannot open " + quoted(written) + " for writing: it is the same file as " + quoted(other));
}

/// A FIFO, or one of the process's own descriptors (/dev/stdout): written as
/// a stream, one output after the other, never replaced.
bool is_stream(const SEQ_FILE_TARGET& target)
{
    return target.kind() == SEQ_FILE_TARGET::DESCRIPTOR || target.type() == SEQ_FILE_TYPE::FIFO;
}

/// Whether writing `written` would destroy `other`. Devices such as /dev/null
/// lose nothing when written twice. Several outputs may feed one stream, but
/// a stream that is also a source would wait on itself for ever, or read
/// what the run writes.
bool clashes(const SEQ_FILE_TARGET& written, const SEQ_FILE_TARGET& other, bool other_is_source)
{
    if (written.type() == SEQ_FILE_TYPE::DEVICE || other.type() == SEQ_FILE_TYPE::DEVICE) {
        return false;
    }
    if (is_stream(written) && is_stream(other) && !other_is_source) {
        return false;
    }
    return written.same_file(other);
}

/// The system's words for why something failed, as the end of a message.
std::string as_cause(std::string text)
{
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

/// An output or map that could not be put in place. A map is a listing for
/// people: the old one stays, and the run goes on. An output ends the run,
/// and every output replaced before it is put back, the last one first (the
/// two maps may be one file).
void not_put_in_place(RAVLIN_FILES& files, size_t failed_row, const std::string& cause)
{
    SEQ_OUTPUT_FILE& failed = files.m_outputs[failed_row];
    const std::string message = "Cannot write " + quoted(failed.name()) + ": " + as_cause(cause);
    // A map beside its source is a listing for people: the old one stays and
    // the run goes on. A map the command line named is an output like any other.
    if (RAVLIN_FILE_TABLE[failed_row].m_kind == RAVLIN_MAP && !files.m_named[failed_row]) {
        failed.discard();
        print_warning(message);
        return;
    }
    for (size_t row = RAVLIN_FILE_COUNT; row-- > 0;) {
        files.m_outputs[row].put_back();
    }
    fail(message);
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
                fail("Cannot open " + quoted(source.name()) + " for reading");
            }
        } else if (files.m_named[row]) {
            SEQ_OUTPUT_FILE& output = files.m_outputs[row];
            if (!output.open()) {
                fail(output.open_failure());
            }
        }
    }
}

void write_outputs(const RAVLIN_WRITING& run)
{
    RAVLIN_FILES& files = run.m_files;
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (RAVLIN_FILE_TABLE[row].m_write != nullptr && files.m_outputs[row].is_open()) {
            RAVLIN_FILE_TABLE[row].m_write(run, files.m_outputs[row]);
            // Complete now: its gathered content goes out, and its memory
            // serves the next output. A failure is reported at the commit.
            files.m_outputs[row].close();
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
    // Another run's commit into the same folders is waited for (a signal may
    // still end the run while it waits); from then until the run settles,
    // nothing interrupts it.
    for (const SEQ_OUTPUT_FILE& output : files.m_outputs) {
        if (output.has_commit()) {
            files.m_locks.add(output.target());
        }
    }
    files.m_locks.lock();
    files.m_committing.emplace();
    std::string cause;
    // Every target is asked before the first is replaced; the files a rename
    // cannot replace are written last, once every rename has succeeded.
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (!files.m_outputs[row].ready(cause)) {
            not_put_in_place(files, row, cause);
        }
    }
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (!files.m_outputs[row].replace(cause)) {
            not_put_in_place(files, row, cause);
        }
    }
    for (size_t row = 0; row < RAVLIN_FILE_COUNT; ++row) {
        if (!files.m_outputs[row].write_in_place(cause)) {
            not_put_in_place(files, row, cause);
        }
    }
}

void settle_files(RAVLIN_FILES& files)
{
    for (SEQ_OUTPUT_FILE& output : files.m_outputs) {
        output.settle();
    }
    files.m_locks.release();
    files.m_committing.reset();
}
