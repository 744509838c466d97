// The compiler's files: distinct outputs, opening up front, and the commit.
//
// Nothing a run writes is in place before the run has succeeded: outputs are
// written beside their final names and renamed at the end (see
// SEQ_OUTPUT_FILE). A failed run leaves every output as it was.
#include "ravlin_files.h"

#include "seq_diagnostics.h"

#include <array>
#include <utility>
#include <vector>

namespace {

struct WRITTEN_FILE {
    const SEQ_OUTPUT_FILE* m_file;
    bool m_is_map;
};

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

/// The outputs, maps aside, in the order the run opens and writes them.
template <typename FILES>  // RAVLIN_FILES, const or not
auto outputs_in_order(FILES& files)
{
    return std::array{&files.m_ac_rom,  &files.m_inst_rom, &files.m_ac_rom_init, &files.m_inst_rom_init,
                      &files.m_header,  &files.m_vheader,  &files.m_ac_rom_mem,  &files.m_inst_rom_mem};
}

/// Every output that was asked for, in the order the run writes them, then the maps.
std::vector<WRITTEN_FILE> written_files(const RAVLIN_FILES& files)
{
    std::vector<WRITTEN_FILE> written;
    for (const SEQ_OUTPUT_FILE* output : outputs_in_order(files)) {
        if (!output->name().empty()) {
            written.push_back({output, false});
        }
    }
    written.push_back({&files.m_ac_map, true});
    written.push_back({&files.m_inst_map, true});
    return written;
}

void open_output(SEQ_OUTPUT_FILE& output)
{
    if (!output.name().empty() && !output.open()) {
        fail_open(output.name(), "writing");
    }
}

} // namespace

std::string map_file_name(const std::string& source_name) { return source_name + ".map"; }

void resolve_files(const RAVLIN_OPTIONS& options, RAVLIN_FILES& files)
{
    files.m_ac_source.resolve(options.m_ac_code);
    files.m_inst_source.resolve(options.m_inst_code);
    files.m_ac_rom.resolve(options.m_ac_rom);
    files.m_inst_rom.resolve(options.m_inst_rom);
    files.m_header.resolve(options.m_header);
    files.m_vheader.resolve(options.m_vheader);
    for (auto [output, name] : {std::pair(&files.m_ac_rom_init, &options.m_ac_rom_init),
                                std::pair(&files.m_inst_rom_init, &options.m_inst_rom_init),
                                std::pair(&files.m_ac_rom_mem, &options.m_ac_rom_mem),
                                std::pair(&files.m_inst_rom_mem, &options.m_inst_rom_mem)}) {
        if (!name->empty()) {
            output->resolve(*name);
        }
    }
    files.m_ac_map.resolve(map_file_name(options.m_ac_code));
    files.m_inst_map.resolve(map_file_name(options.m_inst_code));
}

void check_outputs_are_distinct(const RAVLIN_FILES& files)
{
    const SEQ_SOURCE_FILE* const sources[] = {&files.m_ac_source, &files.m_inst_source};
    // Compiling one source as both programs is allowed; its two maps then
    // coincide, and the instruction map simply replaces the AC map.
    const bool one_source = files.m_ac_source.target().same_file(files.m_inst_source.target());

    const std::vector<WRITTEN_FILE> written = written_files(files);
    for (size_t i = 0; i < written.size(); ++i) {
        const SEQ_OUTPUT_FILE& output = *written[i].m_file;
        for (const SEQ_SOURCE_FILE* source : sources) {
            if (clashes(output.target(), source->target(), true)) {
                fail_same_file(output.name(), source->name());
            }
        }
        for (size_t j = 0; j < i; ++j) {
            const bool both_maps = written[i].m_is_map && written[j].m_is_map;
            if (!(both_maps && one_source) && clashes(output.target(), written[j].m_file->target(), false)) {
                fail_same_file(output.name(), written[j].m_file->name());
            }
        }
    }
}

void open_files(RAVLIN_FILES& files)
{
    for (SEQ_SOURCE_FILE* source : {&files.m_ac_source, &files.m_inst_source}) {
        if (!source->open()) {
            fail_open(source->name(), "reading");
        }
    }
    for (SEQ_OUTPUT_FILE* output : outputs_in_order(files)) {
        open_output(*output);
    }
}

void finish_files(RAVLIN_FILES& files)
{
    files.m_ac_source.close();
    files.m_inst_source.close();
    // Every output must be complete before any of them replaces its old file.
    for (SEQ_OUTPUT_FILE* output : {&files.m_ac_rom, &files.m_inst_rom, &files.m_header, &files.m_vheader,
                                    &files.m_ac_rom_init, &files.m_inst_rom_init, &files.m_ac_rom_mem,
                                    &files.m_inst_rom_mem}) {
        if (!output->close()) {
            fail("Cannot write " + quoted(output->name()));
        }
    }
    const auto outputs = outputs_in_order(files);
    std::vector<SEQ_OUTPUT_FILE*> committed(outputs.begin(), outputs.end());
    committed.push_back(&files.m_ac_map);
    committed.push_back(&files.m_inst_map);
    if (const SEQ_OUTPUT_FILE* failed = commit_outputs(committed)) {
        fail("Cannot write " + quoted(failed->name()));
    }
}
