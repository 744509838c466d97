// The compiler's files: distinct outputs, and opening every stream up front.
//
// All outputs are created (empty) before either source is read, so a failed
// run leaves empty files rather than stale ones from an earlier run.
#include "ravlin_files.h"

#include "seq_diagnostics.h"

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

struct NAMED_FILE {
    const std::string* m_name;
    bool m_is_map;
};

std::filesystem::path normalised_path(const std::string& name)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error);
    if (error) {
        path = std::filesystem::absolute(name, error).lexically_normal();
    }
    return path;
}

[[noreturn]] void fail_same_file(const std::string& written, const std::string& other)
{
    fail("Cannot open \"" + written + "\" for writing: it is the same file as \"" + other + "\"");
}

[[noreturn]] void fail_open(const std::string& name, const char* mode)
{
    fail("Cannot open \"" + name + "\" for " + mode);
}

/// Opens a source for reading. A directory opens on this platform but reads
/// as an empty file, which would compile to a silently empty ROM; it counts
/// as a source that cannot be opened.
void open_source(std::ifstream& stream, const std::string& name)
{
    std::error_code error;
    if (!std::filesystem::is_directory(name, error)) {
        stream.open(name, std::ios::in);
    }
}

} // namespace

std::string map_file_name(const std::string& source_name) { return source_name + ".map"; }

bool names_same_file(const std::string& left, const std::string& right)
{
    struct stat left_status;
    struct stat right_status;
    if (stat(left.c_str(), &left_status) == 0 && stat(right.c_str(), &right_status) == 0) {
        // Devices such as /dev/null lose nothing when written twice; only
        // files can be overwritten by the wrong writer.
        if (!S_ISREG(left_status.st_mode) || !S_ISREG(right_status.st_mode)) {
            return false;
        }
        return left_status.st_dev == right_status.st_dev && left_status.st_ino == right_status.st_ino;
    }
    return normalised_path(left) == normalised_path(right);
}

void check_outputs_are_distinct(const RAVLIN_OPTIONS& options)
{
    const std::string ac_map = map_file_name(options.m_ac_code);
    const std::string inst_map = map_file_name(options.m_inst_code);

    // Files the run writes, in the order it writes them.
    std::vector<NAMED_FILE> written = {{&options.m_ac_rom, false}, {&options.m_inst_rom, false}};
    if (!options.m_ac_rom_init.empty()) {
        written.push_back({&options.m_ac_rom_init, false});
    }
    if (!options.m_inst_rom_init.empty()) {
        written.push_back({&options.m_inst_rom_init, false});
    }
    written.push_back({&options.m_header, false});
    written.push_back({&options.m_vheader, false});
    written.push_back({&ac_map, true});
    written.push_back({&inst_map, true});

    // Compiling one source as both programs is allowed; its two maps then
    // coincide, and the instruction map simply replaces the AC map.
    const bool one_source = names_same_file(options.m_ac_code, options.m_inst_code);

    for (size_t i = 0; i < written.size(); ++i) {
        const std::string& name = *written[i].m_name;
        for (const std::string* source : {&options.m_ac_code, &options.m_inst_code}) {
            if (names_same_file(name, *source)) {
                fail_same_file(name, *source);
            }
        }
        for (size_t j = 0; j < i; ++j) {
            const bool both_maps = written[i].m_is_map && written[j].m_is_map;
            if (!(both_maps && one_source) && names_same_file(name, *written[j].m_name)) {
                fail_same_file(name, *written[j].m_name);
            }
        }
    }
}

void open_files(const RAVLIN_OPTIONS& options, RAVLIN_STREAMS& streams)
{
    const auto write_mode = std::ios::out | std::ios::trunc;

    // Every open is attempted before any is checked, so all outputs exist
    // (empty) even when a source is missing.
    open_source(streams.m_ac_source, options.m_ac_code);
    open_source(streams.m_inst_source, options.m_inst_code);
    streams.m_ac_rom.open(options.m_ac_rom, write_mode);
    streams.m_inst_rom.open(options.m_inst_rom, write_mode);
    if (!options.m_ac_rom_init.empty()) {
        streams.m_ac_rom_init.open(options.m_ac_rom_init, write_mode);
    }
    if (!options.m_inst_rom_init.empty()) {
        streams.m_inst_rom_init.open(options.m_inst_rom_init, write_mode);
    }
    streams.m_header.open(options.m_header, write_mode);
    streams.m_vheader.open(options.m_vheader, write_mode);

    if (!streams.m_ac_source.is_open()) fail_open(options.m_ac_code, "reading");
    if (!streams.m_inst_source.is_open()) fail_open(options.m_inst_code, "reading");
    if (!streams.m_ac_rom.is_open()) fail_open(options.m_ac_rom, "writing");
    if (!streams.m_inst_rom.is_open()) fail_open(options.m_inst_rom, "writing");
    if (!options.m_ac_rom_init.empty() && !streams.m_ac_rom_init.is_open()) fail_open(options.m_ac_rom_init, "writing");
    if (!options.m_inst_rom_init.empty() && !streams.m_inst_rom_init.is_open()) fail_open(options.m_inst_rom_init, "writing");
    if (!streams.m_header.is_open()) fail_open(options.m_header, "writing");
    if (!streams.m_vheader.is_open()) fail_open(options.m_vheader, "writing");
}

void close_files(const RAVLIN_OPTIONS& options, RAVLIN_STREAMS& streams)
{
    streams.m_ac_source.close();
    streams.m_inst_source.close();
    const std::pair<std::ofstream*, const std::string*> outputs[] = {
        {&streams.m_ac_rom, &options.m_ac_rom},           {&streams.m_inst_rom, &options.m_inst_rom},
        {&streams.m_header, &options.m_header},           {&streams.m_vheader, &options.m_vheader},
        {&streams.m_ac_rom_init, &options.m_ac_rom_init}, {&streams.m_inst_rom_init, &options.m_inst_rom_init},
    };
    for (const auto& [stream, name] : outputs) {
        if (stream->is_open()) {
            stream->close();
            if (stream->fail()) {
                fail("Cannot write \"" + *name + "\"");
            }
        }
    }
}
