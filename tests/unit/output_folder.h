// The fixture of the tests of outputs (seq_output_file_test.cpp and the
// platform files' tests): a fresh folder per test, entered for the test's
// duration, and what a test asks of the files in it.
#ifndef OUTPUT_FOLDER_H
#define OUTPUT_FOLDER_H

#include "seq_output_file.h"
#include "seq_platform.h"
#include "test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using NAMES = std::vector<std::string>;

class SeqOutputFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::u8path(write_temp_file("") + ".d");
        ASSERT_TRUE(std::filesystem::create_directory(m_folder));
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    static void write(const std::string& name, const std::string& text)
    {
        std::ofstream(std::filesystem::u8path(name), std::ios::binary) << text;
    }
    static std::string read(const std::string& name)
    {
        std::ostringstream text;
        text << std::ifstream(std::filesystem::u8path(name), std::ios::binary).rdbuf();
        return text.str();
    }
    /// `text` as an output's line: ended as the platform ends lines.
    static std::string as_line(const std::string& text) { return text + std::string(SEQ_LINE_END); }
    /// The names in the folder, sorted, temporary files shown as ".<name>.ravlin-*".
    static NAMES listing()
    {
        NAMES names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::string name = entry.path().filename().u8string();
            const size_t mark = name.find(".ravlin-");
            if (mark != std::string::npos && name.size() == mark + 14) {
                name = name.substr(0, mark + 8) + "*";
            }
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    /// The name of the temporary file in the folder, or "".
    static std::string temporary()
    {
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename().u8string();
            if (name.find(".ravlin-") != std::string::npos) {
                found = name;
            }
        }
        return found;
    }
    /// An output over "out.txt" (holding "old") with one new line written.
    static void start_replacing(SEQ_OUTPUT_FILE& output)
    {
        write("out.txt", "old\n");
        output.resolve("out.txt");
        ASSERT_EQ(output.target().write_mode(), SEQ_WRITE_MODE::REPLACE);
        ASSERT_TRUE(output.open());
        output.write_line("new");
    }
    /// Puts a closed output in place the way a run's commit does.
    static bool commit(SEQ_OUTPUT_FILE& output)
    {
        std::string cause;
        if (!output.ready(cause) || !output.replace(cause) || !output.write_in_place(cause)) {
            return false;
        }
        output.settle();
        return true;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

#endif
