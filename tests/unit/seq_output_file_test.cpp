// SEQ_OUTPUT_FILE: outputs that replace their old file only when committed,
// whatever ends the process, on every platform. Where names lead and what
// each platform does besides are tested in seq_platform_posix_test.cpp and
// seq_platform_win32_test.cpp; the cases that need root, another user or a
// kernel setting are process tests (tests/process/, tests/windows/).
#include "output_folder.h"
#include "seq_diagnostics.h"

#include <cstdlib>
#include <new>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

#ifndef _WIN32
mode_t mode_of(const std::string& name)
{
    struct stat status;
    return stat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}
#endif

} // namespace

// The temporary is private (0600) until complete, and nobody sees its lines
// before the commit.
TEST_F(SeqOutputFile, ContentReplacesTheOldFileOnlyOnCommit)
{
    SEQ_OUTPUT_FILE output;
    start_replacing(output);
    SEQ_TEXT_BUFFER& line = output.start_line();
    line.append("built ").append("in place");
    output.end_line();
    EXPECT_EQ(listing(), (NAMES{".out.txt.ravlin-*", "out.txt"}));
#ifndef _WIN32
    EXPECT_EQ(mode_of(temporary()), 0600u);  // on Windows: seq_platform_win32_test.cpp
#endif
    EXPECT_EQ(read(temporary()), "");  // gathered, not yet written
    EXPECT_EQ(read("out.txt"), "old\n");
    ASSERT_TRUE(output.close());
    EXPECT_EQ(read("out.txt"), "old\n");
    ASSERT_TRUE(commit(output));
    EXPECT_EQ(read("out.txt"), as_line("new") + as_line("built in place"));
    EXPECT_EQ(listing(), NAMES{"out.txt"});
}

// replace() keeps the old file aside until settle(); put_back() and
// discard() undo it, for an existing output and for a new one.
TEST_F(SeqOutputFile, ReplacedFilesComeBackUntilSettled)
{
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing" : "new");
        if (existing) {
            write("out.txt", "old\n");
        } else {
            std::filesystem::remove("out.txt");
        }
        for (const bool by_discard : {false, true}) {
            SEQ_OUTPUT_FILE output;
            output.resolve("out.txt");
            ASSERT_TRUE(output.open());
            output.write_line("new");
            ASSERT_TRUE(output.close());
            std::string cause;
            ASSERT_TRUE(output.replace(cause)) << cause;
            EXPECT_EQ(read("out.txt"), as_line("new"));
            EXPECT_EQ(listing().size(), existing ? 2u : 1u);  // the old file, aside
            if (by_discard) {
                output.discard();
            } else {
                output.put_back();
                output.discard();
            }
            EXPECT_EQ(listing(), existing ? NAMES{"out.txt"} : NAMES{});
            if (existing) {
                EXPECT_EQ(read("out.txt"), "old\n");
            }
        }
    }
}

TEST_F(SeqOutputFile, DiscardedOrAbandonedOutputsLeaveTheOldFile)
{
    {
        SEQ_OUTPUT_FILE output;
        start_replacing(output);
        output.discard();
        EXPECT_EQ(listing(), NAMES{"out.txt"});
    }
    {
        SEQ_OUTPUT_FILE output;
        start_replacing(output);
        ASSERT_TRUE(output.close());
        std::string cause;
        ASSERT_TRUE(output.replace(cause));
    }
    EXPECT_EQ(listing(), NAMES{"out.txt"});
    EXPECT_EQ(read("out.txt"), "old\n");
}

// Whatever ends the process before the commit, the old file stays and the
// temporary file goes; after a replace, the old file comes back.
TEST_F(SeqOutputFile, EveryWayOfEndingTheRunRemovesTheTemporaryFile)
{
    struct CASE {
        const char* what;
        void (*end)();
        int status;
        ::testing::Matcher<const std::string&> output;
    };
    std::vector<CASE> cases = {
        {"a user error", [] { fail("stop"); }, 1, ::testing::StrEq("Error: stop\n")},
        {"an internal error", [] { RAVLIN_CHECK(1 + 1 == 3); }, 3, ::testing::StartsWith("Internal Error: 1 + 1 == 3")},
    };
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer reports an allocation this large itself.
    cases.push_back({"memory running out",
         [] {
             report_out_of_memory_as_error();
             static const std::string source = "ac.txt";
             const SEQ_READING_SCOPE reading(source);
             std::vector<char> huge(~size_t{0} >> 2);
             huge[0] = 1;
         },
         1, ::testing::StrEq("Error: Out of memory while reading \"ac.txt\"\n")});
#endif
    for (const CASE& c : cases) {
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (replaced ? ", after the replace" : ""));
            SEQ_OUTPUT_FILE output;
            start_replacing(output);
            if (replaced) {
                ASSERT_TRUE(output.close());
                std::string cause;
                ASSERT_TRUE(output.replace(cause));
            }
            EXPECT_PRINTS_AND_EXITS(c.end(), c.status, c.output);
            output.discard();
            EXPECT_EQ(listing(), NAMES{"out.txt"});
            EXPECT_EQ(read("out.txt"), "old\n");
        }
    }
}
