// Helpers shared by the compiler's unit tests.
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

namespace {

/// A new folder of this process's own (death tests run in processes of
/// their own, so the name is drawn at random).
std::string temp_folder()
{
    static const std::string folder = [] {
        std::random_device random;
        for (;;) {
            const std::filesystem::path path = std::filesystem::u8path(::testing::TempDir())
                                               / ("ravlin-unit-" + std::to_string(random()));
            if (std::filesystem::create_directory(path)) {
                return path.u8string();
            }
        }
    }();
    return folder;
}

} // namespace

std::string write_temp_file(const std::string& text)
{
    static int counter = 0;
    const std::string path = temp_folder() + "/file" + std::to_string(++counter) + ".txt";
    std::ofstream(std::filesystem::u8path(path), std::ios::binary) << text;
    return path;
}

std::unique_ptr<SEQ_PROGRAM> make_program(const std::string& source, const SEQ_MACRO_TABLE& macros,
                                          uint32_t address_bits, uint32_t rom_words)
{
    // The program reads its source as it goes: the file must outlive it. It
    // closes itself once read to its end.
    static std::vector<std::unique_ptr<SEQ_SOURCE_FILE>> files;
    files.push_back(std::make_unique<SEQ_SOURCE_FILE>());
    SEQ_SOURCE_FILE& file = *files.back();
    file.resolve(write_temp_file(source));
    file.open();
    return std::make_unique<SEQ_PROGRAM>(&file, "src.txt", macros, false, address_bits, rom_words);
}

std::unique_ptr<SEQ_PROGRAM> compile_program(const std::string& source, const SEQ_MACRO_TABLE& macros,
                                             uint32_t address_bits, uint32_t rom_words)
{
    std::unique_ptr<SEQ_PROGRAM> program = make_program(source, macros, address_bits, rom_words);
    program->compile();
    return program;
}

std::vector<std::string> significant_lines(SEQ_PROGRAM& program)
{
    std::vector<std::string> lines;
    SEQ_TOKENIZER& cursor = *program.m_tokenizer;
    for (cursor.next_line(); !cursor.eof(); cursor.next_line()) {
        std::string text = std::to_string(cursor.get_cur_line() + 1) + ":";
        while (!cursor.eol()) {
            text.append(" ").append(cursor.pop());
        }
        lines.push_back(text);
    }
    return lines;
}

::testing::AssertionResult reports_check_where_it_is(const std::string& output, const std::string& condition)
{
    static const std::regex REPORT("Internal Error: (.*) \\(BRANDLE_RAVLIN, ([a-z_]+\\.(?:cpp|h)), line ([0-9]+)\\)\n");
    std::smatch parts;
    if (!std::regex_match(output, parts, REPORT) || parts[1] != condition) {
        return ::testing::AssertionFailure() << "not a report of " << condition << ": " << output;
    }
    std::ifstream source(std::string(RAVLIN_SOURCE_DIR) + "/" + parts[2].str());
    std::string line;
    for (int number = std::stoi(parts[3]); number > 0 && std::getline(source, line); --number) {
    }
    if (line.find("RAVLIN_CHECK") == std::string::npos) {
        return ::testing::AssertionFailure() << parts[2] << ":" << parts[3] << " is no check: " << line;
    }
    return ::testing::AssertionSuccess();
}
