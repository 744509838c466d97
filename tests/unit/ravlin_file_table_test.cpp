// The table of a run's files: rows that the command line, the file set and
// the writers can all rely on.
#include "ravlin_file_table.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

TEST(RavlinFileTable, EveryRowIsComplete)
{
    std::set<std::string> options;
    for (const RAVLIN_FILE_ROW& file : RAVLIN_FILE_TABLE) {
        const bool is_map = file.m_kind == RAVLIN_MAP;
        SCOPED_TRACE(file.m_option != nullptr ? file.m_option : "a map");
        EXPECT_EQ(file.m_option == nullptr, is_map) << "every file but a map has an option";
        if (file.m_option != nullptr) {
            EXPECT_TRUE(options.insert(file.m_option).second) << "no option is in two rows";
            EXPECT_EQ(file.m_option[0], '-');
            EXPECT_NE(file.m_help, nullptr);
        }
        EXPECT_EQ(file.m_write != nullptr, file.m_kind == RAVLIN_OUTPUT) << "every output has a writer";
    }
}
