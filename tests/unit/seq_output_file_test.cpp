// SEQ_FILE_TARGET and SEQ_OUTPUT_FILE: where names lead, and outputs that
// replace their old file only when committed, whatever ends the process.
#include "seq_diagnostics.h"
#include "seq_output_file.h"
#include "test_support.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <new>
#include <sstream>
#include <unistd.h>

namespace {

/// A fresh folder per test, entered for the test's duration.
class SeqOutputFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = write_temp_file("") + ".d";
        ASSERT_EQ(mkdir(m_folder.c_str(), 0777), 0);
        ASSERT_EQ(getcwd(m_previous, sizeof m_previous), m_previous);
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(m_previous), 0); }

    static void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
    static std::string read(const std::string& name)
    {
        std::ostringstream text;
        text << std::ifstream(name).rdbuf();
        return text.str();
    }
    /// The names in the folder, sorted, temporary files shown as ".<name>.ravlin-*".
    static std::vector<std::string> listing()
    {
        std::vector<std::string> names;
        DIR* folder = opendir(".");
        while (dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const size_t mark = name.find(".ravlin-");
            if (mark != std::string::npos && name.size() == mark + 14) {
                name = name.substr(0, mark + 8) + "*";
            }
            names.push_back(name);
        }
        closedir(folder);
        std::sort(names.begin(), names.end());
        return names;
    }
    /// An output over "out.txt" (holding "old") with one new line written.
    static void start_replacing(SEQ_OUTPUT_FILE& output)
    {
        write("out.txt", "old\n");
        output.resolve("out.txt");
        ASSERT_TRUE(output.open());
        output.write_line("new");
    }

    std::string m_folder;
    char m_previous[4096];
};

using NAMES = std::vector<std::string>;

} // namespace

TEST_F(SeqOutputFile, TargetsFollowLinksToTheFileTheyFinallyName)
{
    write("file", "x");
    ASSERT_EQ(mkdir("sub", 0777), 0);
    ASSERT_EQ(symlink("file", "to_file"), 0);
    ASSERT_EQ(symlink("to_file", "chain"), 0);
    ASSERT_EQ(symlink("sub/new", "dangling"), 0);
    ASSERT_EQ(symlink("../file", "sub/up"), 0);
    ASSERT_EQ(symlink("loop_b", "loop_a"), 0);
    ASSERT_EQ(symlink("loop_a", "loop_b"), 0);
    struct CASE {
        const char* name;
        SEQ_FILE_TARGET::KIND kind;
        const char* path;
        mode_t type;
    };
    const CASE cases[] = {
        {"file", SEQ_FILE_TARGET::EXISTING, "file", S_IFREG},
        {"missing", SEQ_FILE_TARGET::MISSING, "missing", 0},
        {"chain", SEQ_FILE_TARGET::EXISTING, "./file", S_IFREG},
        {"dangling", SEQ_FILE_TARGET::MISSING, "./sub/new", 0},
        {"sub/up", SEQ_FILE_TARGET::EXISTING, "sub/../file", S_IFREG},
        {"sub", SEQ_FILE_TARGET::EXISTING, "sub", S_IFDIR},
        {"/dev/null", SEQ_FILE_TARGET::EXISTING, "/dev/null", S_IFCHR},
        {"loop_a", SEQ_FILE_TARGET::OPAQUE, nullptr, 0},
        {"no/such/folder/file", SEQ_FILE_TARGET::MISSING, "no/such/folder/file", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const SEQ_FILE_TARGET target(c.name);
        EXPECT_EQ(target.kind(), c.kind);
        if (c.path != nullptr) {
            EXPECT_EQ(target.path(), c.path);
        }
        EXPECT_EQ(target.type(), c.type);
    }
}

TEST_F(SeqOutputFile, SameFileComparesWhatTheNamesWillWrite)
{
    write("file", "x");
    ASSERT_EQ(mkdir("sub", 0777), 0);
    ASSERT_EQ(symlink("file", "to_file"), 0);
    ASSERT_EQ(symlink("new", "to_new"), 0);
    ASSERT_EQ(symlink("sub", "sub_link"), 0);
    ASSERT_EQ(link("file", "hard"), 0);
    struct CASE {
        const char* left;
        const char* right;
        bool same;
    };
    const CASE cases[] = {
        {"file", "to_file", true},
        {"file", "hard", true},
        {"file", "./sub/../file", true},
        {"to_new", "new", true},              // the link's target does not exist yet
        {"sub_link/a", "sub/a", true},        // nor does either of these
        {"no/dir/x", "no/./dir/x", true},     // folders that do not exist compare as paths
        {"new", "other", false},
        {"new", "sub/new", false},
        {"file", "new", false},
        {"/dev/null", "/dev/null", true},     // the guard, not the identity, lets devices pass
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right);
        EXPECT_EQ(SEQ_FILE_TARGET(c.left).same_file(SEQ_FILE_TARGET(c.right)), c.same);
        EXPECT_EQ(SEQ_FILE_TARGET(c.right).same_file(SEQ_FILE_TARGET(c.left)), c.same);
    }
}

TEST_F(SeqOutputFile, ContentReplacesTheOldFileOnlyOnCommit)
{
    SEQ_OUTPUT_FILE output;
    start_replacing(output);
    SEQ_TEXT_BUFFER& line = output.start_line();
    line.append("built ").append("in place");
    output.end_line();
    EXPECT_EQ(listing(), (NAMES{".out.txt.ravlin-*", "out.txt"}));
    EXPECT_EQ(read("out.txt"), "old\n");
    ASSERT_TRUE(output.close());
    EXPECT_EQ(read("out.txt"), "old\n");
    ASSERT_TRUE(output.commit());
    EXPECT_EQ(read("out.txt"), "new\nbuilt in place\n");
    EXPECT_EQ(listing(), NAMES{"out.txt"});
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
    }
    EXPECT_EQ(listing(), NAMES{"out.txt"});
    EXPECT_EQ(read("out.txt"), "old\n");
}

TEST_F(SeqOutputFile, NewFilesGetTheCreateModeAndOldFilesKeepTheirs)
{
    write("kept", "old\n");
    ASSERT_EQ(chmod("kept", 0640), 0);
    const mode_t umask_before = umask(022);
    for (const char* name : {"kept", "fresh"}) {
        SEQ_OUTPUT_FILE output;
        output.resolve(name);
        ASSERT_TRUE(output.open());
        ASSERT_TRUE(output.close());
        ASSERT_TRUE(output.commit());
    }
    umask(umask_before);
    struct stat status;
    ASSERT_EQ(stat("kept", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ASSERT_EQ(stat("fresh", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(SeqOutputFile, DevicesAreWrittenDirectlyAndFailedWritesAreReported)
{
    SEQ_OUTPUT_FILE null_output;
    null_output.resolve("/dev/null");
    ASSERT_TRUE(null_output.open());
    null_output.write_line("gone");
    EXPECT_TRUE(null_output.close());
    EXPECT_TRUE(null_output.commit());

    SEQ_OUTPUT_FILE full_output;
    full_output.resolve("/dev/full");
    ASSERT_TRUE(full_output.open());
    full_output.write_line("no room");
    EXPECT_FALSE(full_output.close());
    EXPECT_EQ(listing(), NAMES{});

    ASSERT_EQ(mkdir("folder", 0777), 0);
    SEQ_OUTPUT_FILE folder_output;
    folder_output.resolve("folder");
    EXPECT_FALSE(folder_output.open());
    SEQ_OUTPUT_FILE nowhere;
    nowhere.resolve("no/such/folder/out.txt");
    EXPECT_FALSE(nowhere.open());
}

// Whatever ends the process before the commit, the old file stays and the
// temporary file goes.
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
        SCOPED_TRACE(c.what);
        SEQ_OUTPUT_FILE output;
        start_replacing(output);
        EXPECT_PRINTS_AND_EXITS(c.end(), c.status, c.output);
        output.discard();
        EXPECT_EQ(listing(), NAMES{"out.txt"});
        EXPECT_EQ(read("out.txt"), "old\n");
    }
}

TEST_F(SeqOutputFile, SignalsThatEndTheRunRemoveTheTemporaryFile)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        EXPECT_EXIT(
            {
                SEQ_OUTPUT_FILE output;
                start_replacing(output);
                raise(signal_number);
            },
            ::testing::KilledBySignal(signal_number), "");
        EXPECT_EQ(listing(), NAMES{"out.txt"});
    }
}
