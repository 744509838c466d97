// SEQ_FILE_TARGET and SEQ_OUTPUT_FILE on Windows: names as Windows takes
// them (both separators, drive-relative and "\\?\" names, case, reserved
// device names), identity by volume serial number and file index, the
// read-only attribute, a file another handle holds, temporaries that no
// other handle can open and that go with a killed process, and the wide
// command line. Under Wine the tests run as root, which Wine lets write
// read-only files: the attribute is what is checked, as the compiler checks
// it (docs/windows-notes.md).
#include "output_folder.h"
#include "seq_diagnostics.h"
#include "seq_source_file.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace {

std::wstring wide(const std::string& text) { return std::filesystem::u8path(text).wstring(); }

/// Opens `name` as another program would, sharing only what `share` says.
HANDLE hold(const std::string& name, DWORD share)
{
    return CreateFileW(wide(name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

/// The working folder's full path, with a backslash at its end.
std::string here()
{
    std::string folder = std::filesystem::current_path().u8string();
    return folder.back() == '\\' ? folder : folder + "\\";
}

class SeqPlatformWin32 : public SeqOutputFile {};

} // namespace

TEST_F(SeqPlatformWin32, NamesLeadWhereWindowsTakesThem)
{
    write("file", "x");
    std::filesystem::create_directory("sub");
    write("sub/inner", "y");
    const std::string drive = here().substr(0, 2);  // "Z:"
    struct CASE {
        std::string name;
        SEQ_FILE_TARGET::KIND kind;
        SEQ_FILE_TYPE type;
        std::string path;  ///< the full path, "" where there is none to compare
    };
    const CASE cases[] = {
        {"file", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, here() + "file"},
        {"FILE", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, ""},
        {"sub\\inner", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, here() + "sub\\inner"},
        {"sub/inner", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, here() + "sub\\inner"},
        {"sub\\..\\file", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, here() + "file"},
        {"file.", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, here() + "file"},  // as Windows drops it
        {drive + "file", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, here() + "file"},
        {here() + "file", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, here() + "file"},
        {"\\\\?\\" + here() + "file", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::REGULAR, ""},
        {"new", SEQ_FILE_TARGET::MISSING, SEQ_FILE_TYPE::NONE, here() + "new"},
        {"sub\\new", SEQ_FILE_TARGET::MISSING, SEQ_FILE_TYPE::NONE, here() + "sub\\new"},
        {"no\\such\\folder\\new", SEQ_FILE_TARGET::MISSING, SEQ_FILE_TYPE::NONE, ""},
        {"sub", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::FOLDER, here() + "sub"},
        {"sub\\", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::FOLDER, here() + "sub"},
        {"file\\", SEQ_FILE_TARGET::UNRESOLVED, SEQ_FILE_TYPE::NONE, ""},
        {"NUL", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::DEVICE, "\\\\.\\NUL"},
        {"nul", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::DEVICE, ""},
        {"sub\\CON", SEQ_FILE_TARGET::EXISTING, SEQ_FILE_TYPE::DEVICE, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const SEQ_FILE_TARGET target(c.name, false);
        EXPECT_EQ(target.kind(), c.kind);
        EXPECT_EQ(target.type(), c.type);
        if (!c.path.empty()) {
            EXPECT_EQ(target.path(), c.path);
        }
        if (c.kind != SEQ_FILE_TARGET::UNRESOLVED) {  // the folder it would be in, held open
            EXPECT_EQ(target.folder() != SEQ_NO_HANDLE,
                      c.type != SEQ_FILE_TYPE::DEVICE && c.name != "no\\such\\folder\\new");
        }
    }
}

TEST_F(SeqPlatformWin32, SameFileIsTheVolumeAndTheFileIndex)
{
    write("file", "x");
    write("other", "x");
    std::filesystem::create_directory("sub");
    ASSERT_TRUE(CreateHardLinkW(L"hard", L"file", nullptr));
    struct CASE {
        const char* left;
        const char* right;
        bool same;
    };
    const CASE cases[] = {
        {"file", "hard", true},        {"file", "FILE", true},          {"file", ".\\sub\\..\\file", true},
        {"new", "NEW", true},          {"new", "sub\\..\\new", true},   {"sub\\new", "sub/NEW", true},
        {"file", "other", false},      {"new", "sub\\new", false},      {"file", "new", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right);
        EXPECT_EQ(SEQ_FILE_TARGET(c.left, false).same_file(SEQ_FILE_TARGET(c.right, false)), c.same);
        EXPECT_EQ(SEQ_FILE_TARGET(c.right, false).same_file(SEQ_FILE_TARGET(c.left, false)), c.same);
    }
    // The identity of a file and of its folder are the system's own.
    BY_HANDLE_FILE_INFORMATION about{};
    const HANDLE file = hold("file", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(GetFileInformationByHandle(file, &about));
    CloseHandle(file);
    const SEQ_FILE_TARGET target("file", false);
    EXPECT_EQ(target.status().m_id.m_device, about.dwVolumeSerialNumber);
    EXPECT_EQ(target.status().m_id.m_file, uint64_t{about.nFileIndexHigh} << 32 | about.nFileIndexLow);
}

TEST_F(SeqPlatformWin32, WriteModesFollowWhatTheNameLeadsTo)
{
    write("file", "x");
    write("locked", "x");
    ASSERT_TRUE(SetFileAttributesW(L"locked", FILE_ATTRIBUTE_READONLY));
    std::filesystem::create_directory("folder");
    struct CASE {
        const char* name;
        SEQ_WRITE_MODE mode;
        const char* refusal;
    };
    const CASE cases[] = {
        {"file", SEQ_WRITE_MODE::REPLACE, ""},   {"new", SEQ_WRITE_MODE::REPLACE, ""},
        {"Ω.txt", SEQ_WRITE_MODE::REPLACE, ""},  {"folder", SEQ_WRITE_MODE::REFUSED, ""},
        {"file\\", SEQ_WRITE_MODE::REFUSED, ""}, {"NUL", SEQ_WRITE_MODE::DIRECT, ""},
        {"locked", SEQ_WRITE_MODE::REFUSED, "it is read-only"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const SEQ_FILE_TARGET target(c.name, true);
        EXPECT_EQ(target.write_mode(), c.mode);
        EXPECT_EQ(target.refusal(), c.refusal);
    }
    SetFileAttributesW(L"locked", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SeqPlatformWin32, ReservedNamesAndUnicodeNamesAreWritten)
{
    for (const char* name : {"NUL", "nul", "Ω.txt", "sub\\ünïcödé 😀.txt"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directory("sub");
        SEQ_OUTPUT_FILE output;
        output.resolve(name);
        ASSERT_TRUE(output.open());
        output.write_line("gone");
        EXPECT_TRUE(output.close());
        EXPECT_TRUE(commit(output));
    }
    EXPECT_EQ(listing(), (NAMES{"sub", "Ω.txt"}));
    EXPECT_EQ(read("Ω.txt"), as_line("gone"));
    EXPECT_EQ(read("sub/ünïcödé 😀.txt"), as_line("gone"));
}

// The attribute is checked before anything is replaced: a file made
// read-only while the run computed stops the commit.
TEST_F(SeqPlatformWin32, ReadOnlyFilesAreNeverReplaced)
{
    SEQ_OUTPUT_FILE output;
    start_replacing(output);
    ASSERT_TRUE(output.close());
    ASSERT_TRUE(SetFileAttributesW(L"out.txt", FILE_ATTRIBUTE_READONLY));
    std::string cause;
    EXPECT_FALSE(output.ready(cause));
    EXPECT_EQ(cause, "it is read-only");
    output.discard();
    SetFileAttributesW(L"out.txt", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(listing(), NAMES{"out.txt"});
    EXPECT_EQ(read("out.txt"), "old\n");
}

// A file another program holds without delete sharing cannot be renamed
// away: ready() waits a moment for it, then says why. One held with delete
// sharing is replaced, and the holder keeps reading the old content.
TEST_F(SeqPlatformWin32, FilesHeldElsewhereAreWaitedForOrRefused)
{
    {
        SEQ_OUTPUT_FILE output;
        start_replacing(output);
        ASSERT_TRUE(output.close());
        const HANDLE holder = hold("out.txt", FILE_SHARE_READ);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        std::string cause;
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(output.ready(cause));
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
        EXPECT_EQ(cause, "it is open in another program");
        // Past ready(), a replace that cannot be done changes nothing.
        EXPECT_FALSE(output.replace(cause));
        EXPECT_EQ(cause, "it is open in another program");
        CloseHandle(holder);
        output.discard();
        EXPECT_EQ(listing(), NAMES{"out.txt"});
        EXPECT_EQ(read("out.txt"), "old\n");
    }
    {
        SEQ_OUTPUT_FILE output;
        start_replacing(output);
        ASSERT_TRUE(output.close());
        const HANDLE holder = hold("out.txt", FILE_SHARE_READ);
        std::thread letting_go([holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            CloseHandle(holder);
        });
        EXPECT_TRUE(commit(output));
        letting_go.join();
        EXPECT_EQ(read("out.txt"), as_line("new"));
    }
    {
        SEQ_OUTPUT_FILE output;
        start_replacing(output);
        ASSERT_TRUE(output.close());
        const HANDLE reader = hold("out.txt", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        EXPECT_TRUE(commit(output));
        char text[8] = {};
        DWORD count = 0;
        EXPECT_TRUE(ReadFile(reader, text, sizeof text - 1, &count, nullptr));
        EXPECT_STREQ(text, "old\n");
        CloseHandle(reader);
        EXPECT_EQ(read("out.txt"), as_line("new"));
    }
    EXPECT_EQ(listing(), NAMES{"out.txt"});
}

// No other handle opens a temporary while it is written, and a process
// killed meanwhile (TerminateProcess cannot be caught) leaves none behind.
TEST_F(SeqPlatformWin32, TemporariesArePrivateAndGoWithAKilledProcess)
{
    {
        SEQ_OUTPUT_FILE output;
        start_replacing(output);
        const HANDLE other = hold(temporary(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE);
        output.discard();
    }
    EXPECT_EXIT(
        {
            SEQ_OUTPUT_FILE output;
            start_replacing(output);
            TerminateProcess(GetCurrentProcess(), 9);
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(listing(), NAMES{"out.txt"});
}

// Sources are read as bytes: CR LF ends a line as LF does, and Ctrl-Z,
// which ends a file read in text mode, is a byte like any other.
TEST_F(SeqPlatformWin32, SourcesAreReadAsBytes)
{
    write("source", "one\r\ntwo \x1a three\r\n\x1a\r\nlast");
    SEQ_SOURCE_FILE source;
    source.resolve("source");
    ASSERT_TRUE(source.open());
    SEQ_LINE_READER reader(source);
    std::vector<std::string> lines;
    for (std::string_view line; reader.next(line);) {
        lines.emplace_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two \x1a three", "\x1a", "last"}));
}

TEST(SeqPlatformWin32Process, ArgumentsAndTheProgramsOwnPath)
{
    const std::vector<std::string> arguments = seq_arguments(0, nullptr);
    ASSERT_FALSE(arguments.empty());
    EXPECT_EQ(arguments[0], "ravlin_unit_tests");
    const std::string path = seq_program_path();
    EXPECT_EQ(path.substr(1, 2), ":\\");
    EXPECT_EQ(path.substr(path.size() - 22), "\\ravlin_unit_tests.exe");
}
