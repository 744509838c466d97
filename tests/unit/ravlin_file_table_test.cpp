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
        ASSERT_NE(file.m_option, nullptr) << "every file has an option";
        SCOPED_TRACE(file.m_option);
        EXPECT_TRUE(options.insert(file.m_option).second) << "no option is in two rows";
        EXPECT_EQ(file.m_option[0], '-');
        EXPECT_NE(file.m_help, nullptr);
        EXPECT_EQ(file.m_write != nullptr, file.m_kind == RAVLIN_OUTPUT)
            << "every output has a writer; a map's ROM writer writes it";
    }
}

TEST(RavlinFileTable, MapsComeLast)
{
    // Verify that the same-file guard meets a map only after every output:
    // a map beside its source may coincide with the other map, which the
    // guard allows only between the two maps.
    bool seen_map = false;
    for (const RAVLIN_FILE_ROW& file : RAVLIN_FILE_TABLE) {
        SCOPED_TRACE(file.m_option);
        EXPECT_FALSE(seen_map && file.m_kind != RAVLIN_MAP);
        seen_map = seen_map || file.m_kind == RAVLIN_MAP;
    }
}
