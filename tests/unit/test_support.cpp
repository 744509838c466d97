// Helpers shared by the compiler's unit tests.
#include "test_support.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string temp_folder()
{
    static const std::string folder = [] {
        std::string pattern = ::testing::TempDir() + "ravlin-unit-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    return folder;
}

} // namespace

std::string write_temp_file(const std::string& text)
{
    static int counter = 0;
    const std::string path = temp_folder() + "/file" + std::to_string(++counter) + ".txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::unique_ptr<SEQ_PROGRAM> make_program(const std::string& source, const SEQ_MACRO_TABLE& macros,
                                          uint32_t address_bits, uint32_t rom_words)
{
    std::ifstream file(write_temp_file(source));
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
            text += " " + cursor.pop();
        }
        lines.push_back(text);
    }
    return lines;
}
