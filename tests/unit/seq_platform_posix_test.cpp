// SEQ_FILE_TARGET and SEQ_OUTPUT_FILE on POSIX: where names lead (links,
// the process's own descriptors, devices and FIFOs), the modes of new and
// replaced files, and the signals that end a run.
#include "output_folder.h"
#include "seq_diagnostics.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t mode_of(const std::string& name)
{
    struct stat status;
    return stat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

TEST_F(SeqOutputFile, TargetsFollowLinksToTheFileTheyFinallyName)
{
    write("file", "x");
    ASSERT_EQ(mkdir("sub", 0777), 0);
    ASSERT_EQ(symlink("file", "to_file"), 0);
    ASSERT_EQ(symlink("to_file", "chain"), 0);
    ASSERT_EQ(symlink("sub/new", "dangling"), 0);
    ASSERT_EQ(symlink("../file", "sub/up"), 0);
    ASSERT_EQ(symlink("sub/", "to_sub"), 0);
    ASSERT_EQ(symlink("loop_b", "loop_a"), 0);
    ASSERT_EQ(symlink("loop_a", "loop_b"), 0);
    struct CASE {
        const char* name;
        SEQ_FILE_TARGET::KIND kind;
        const char* path;
        SEQ_FILE_TYPE type;
    };
    const CASE cases[] = {
        {"file", SEQ_FILE_TARGET::EXISTING, "file", SEQ_FILE_TYPE::REGULAR},
        {"missing", SEQ_FILE_TARGET::MISSING, "missing", SEQ_FILE_TYPE::NONE},
        {"chain", SEQ_FILE_TARGET::EXISTING, "./file", SEQ_FILE_TYPE::REGULAR},
        {"dangling", SEQ_FILE_TARGET::MISSING, "./sub/new", SEQ_FILE_TYPE::NONE},
        {"sub/up", SEQ_FILE_TARGET::EXISTING, "sub/../file", SEQ_FILE_TYPE::REGULAR},
        {"sub", SEQ_FILE_TARGET::EXISTING, "sub", SEQ_FILE_TYPE::FOLDER},
        {"to_sub", SEQ_FILE_TARGET::EXISTING, "./sub", SEQ_FILE_TYPE::FOLDER},
        {"/dev/null", SEQ_FILE_TARGET::EXISTING, "/dev/null", SEQ_FILE_TYPE::DEVICE},
        {"loop_a", SEQ_FILE_TARGET::UNRESOLVED, nullptr, SEQ_FILE_TYPE::NONE},
        {"no/such/folder/file", SEQ_FILE_TARGET::MISSING, "no/such/folder/file", SEQ_FILE_TYPE::NONE},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const SEQ_FILE_TARGET target(c.name, false);
        EXPECT_EQ(target.kind(), c.kind);
        if (c.path != nullptr) {
            EXPECT_EQ(target.path(), c.path);
        }
        EXPECT_EQ(target.type(), c.type);
    }
}

// A name that leads to one of the process's descriptors is that descriptor:
// writing through it must never replace the file behind it.
TEST_F(SeqOutputFile, NamesOfTheProcesssOwnDescriptorsAreTheDescriptors)
{
    write("behind", "");
    const int writable = ::open("behind", O_WRONLY);
    const int read_only = ::open("behind", O_RDONLY);
    ASSERT_GE(writable, 0);
    ASSERT_GE(read_only, 0);
    ASSERT_EQ(symlink(("/dev/fd/" + std::to_string(writable)).c_str(), "to_descriptor"), 0);
    struct stat behind;
    ASSERT_EQ(stat("behind", &behind), 0);
    struct CASE {
        std::string name;
        SEQ_WRITE_MODE mode;
    };
    const CASE cases[] = {
        {"/dev/fd/" + std::to_string(writable), SEQ_WRITE_MODE::DESCRIPTOR},
        {"/proc/self/fd/" + std::to_string(writable), SEQ_WRITE_MODE::DESCRIPTOR},
        {"to_descriptor", SEQ_WRITE_MODE::DESCRIPTOR},
        {"/dev/fd/" + std::to_string(read_only), SEQ_WRITE_MODE::REFUSED},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const SEQ_FILE_TARGET target(c.name, true);
        EXPECT_EQ(target.kind(), SEQ_FILE_TARGET::DESCRIPTOR);
        EXPECT_EQ(target.type(), SEQ_FILE_TYPE::REGULAR);
        EXPECT_EQ(target.status().m_id.m_file, behind.st_ino);
        EXPECT_EQ(target.write_mode(), c.mode);
    }
    EXPECT_TRUE(SEQ_FILE_TARGET("to_descriptor", false).same_file(SEQ_FILE_TARGET("behind", false)));

    ASSERT_EQ(::write(writable, "before\n", 7), 7);
    SEQ_OUTPUT_FILE output;
    output.resolve("/dev/fd/" + std::to_string(writable));
    ASSERT_TRUE(output.open());
    output.write_line("through");
    EXPECT_EQ(read("behind"), "before\nthrough\n");  // at once, at the descriptor's position
    EXPECT_TRUE(output.close());
    EXPECT_TRUE(commit(output));
    EXPECT_EQ(listing(), (NAMES{"behind", "to_descriptor"}));
    EXPECT_NE(fcntl(writable, F_GETFD), -1);  // still open: it is the caller's
    ::close(writable);
    ::close(read_only);
}

TEST_F(SeqOutputFile, WriteModesFollowWhatTheNameLeadsTo)
{
    write("file", "x");
    ASSERT_EQ(mkdir("folder", 0777), 0);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ASSERT_EQ(symlink("loop", "loop"), 0);
    ASSERT_EQ(symlink("/dev/null", "to_null"), 0);
    struct CASE {
        const char* name;
        SEQ_WRITE_MODE mode;
    };
    const CASE cases[] = {
        {"file", SEQ_WRITE_MODE::REPLACE},     {"new", SEQ_WRITE_MODE::REPLACE},
        {"folder", SEQ_WRITE_MODE::REFUSED},   {"fifo", SEQ_WRITE_MODE::DIRECT},
        {"/dev/null", SEQ_WRITE_MODE::DIRECT}, {"to_null", SEQ_WRITE_MODE::DIRECT},
        {"loop", SEQ_WRITE_MODE::REFUSED},     {"file/", SEQ_WRITE_MODE::REFUSED},
        {"new/", SEQ_WRITE_MODE::REFUSED},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SEQ_FILE_TARGET(c.name, true).write_mode(), c.mode);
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
        EXPECT_EQ(SEQ_FILE_TARGET(c.left, false).same_file(SEQ_FILE_TARGET(c.right, false)), c.same);
        EXPECT_EQ(SEQ_FILE_TARGET(c.right, false).same_file(SEQ_FILE_TARGET(c.left, false)), c.same);
    }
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
        ASSERT_TRUE(commit(output));
    }
    umask(umask_before);
    EXPECT_EQ(mode_of("kept"), 0640u);
    EXPECT_EQ(mode_of("fresh"), 0644u);
}

TEST_F(SeqOutputFile, DevicesAreWrittenDirectlyAndFailedWritesAreReported)
{
    SEQ_OUTPUT_FILE null_output;
    null_output.resolve("/dev/null");
    ASSERT_TRUE(null_output.open());
    null_output.write_line("gone");
    EXPECT_TRUE(null_output.close());
    EXPECT_TRUE(commit(null_output));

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
    EXPECT_EQ(nowhere.open_failure(), "Cannot open \"no/such/folder/out.txt\" for writing");
}

TEST_F(SeqOutputFile, SignalsThatEndTheRunRemoveTheTemporaryFile)
{
    for (int signal_number :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2}) {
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
