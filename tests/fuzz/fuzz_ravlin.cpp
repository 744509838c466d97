// libFuzzer target: two whole compiler runs per input (both sources and the
// -D list, see fuzz_input.h), in-process: one in the plain message format,
// one in the GNU format, which carries on after an error and so takes the
// input through the parsers' recovery too. Every output is requested, so the
// writers run too whenever the sources compile. A user error returns here
// (the fuzzing build throws instead of exiting); an internal error, a
// sanitizer report or a hang is a finding.
#include "brandle_ravlin.h"
#include "fuzz_input.h"
#include "seq_diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

void write_file(const char* name, const std::string& text)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Work in a folder of our own, and keep the compiler's messages quiet.
    char pattern[] = "/tmp/fuzz-ravlin-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) {
        std::abort();
    }
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FUZZ_INPUT input = split_fuzz_input(std::string_view(reinterpret_cast<const char*>(data), size));
    write_file("ac.txt", input.m_ac_source);
    write_file("inst.txt", input.m_inst_source);

    std::vector<std::string> macro_args;
    for (const std::string& macro : input.m_macros) {
        macro_args.push_back("-D" + macro);
    }
    std::vector<const char*> argv = {"ravlin", "-ac_code", "ac.txt", "-inst_code", "inst.txt",
                                     "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
                                     "-ac_rom_init", "ac_init.c", "-inst_rom_init", "inst_init.c",
                                     "-header", "seq.h", "-vheader", "seq.v", "-report", "report.html"};
    for (const std::string& arg : macro_args) {
        argv.push_back(arg.c_str());
    }
    for (const char* format : {"plain", "gnu"}) {
        std::vector<const char*> run = argv;
        run.push_back("-diagnostics");
        run.push_back(format);
        run.push_back(nullptr);
        try {
            ravlin_main(static_cast<int>(run.size() - 1), run.data());
        } catch (const RAVLIN_RUN_ENDED&) {
            // A user error: the run ended as it should.
        }
    }
    return 0;
}
