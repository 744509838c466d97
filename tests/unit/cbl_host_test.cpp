// Our host-library stand-ins: what the compiler relies on them for.
#include "cbl_gen.h"
#include "cbl_ktl.h"
#include "cbl_mem.h"
#include "cbl_msg.h"
#include "cbl_ver.h"
#include "test_support.h"

#include <sstream>

TEST(CblKtl, IncreaseSizeIsTheSmallestPrimeAtLeastOneAndAHalfTimes)
{
    const std::pair<unsigned, unsigned> cases[] = {
        {0, 2}, {1, 2}, {2, 3}, {65, 97}, {125, 191}, {145, 223}, {1000, 1511},
    };
    for (const auto& [wanted, size] : cases) {
        EXPECT_EQ(ktl_hash_50_percent_increase_size(wanted), size) << wanted;
    }
}

TEST(CblKtl, TokenizerSplitsAtRunsOfDelimiters)
{
    const KTL_TOKENIZER tokenizer(" \t.|", false, "", "", "", false);
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {" \t.|", {}},
        {"LABEL a X|Y", {"LABEL", "a", "X", "Y"}},
        {"  TEMPLATE A..B|.C\t", {"TEMPLATE", "A", "B", "C"}},
        {"CLASS x 3#note", {"CLASS", "x", "3#note"}},
        {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const auto& [line, expected] : cases) {
        std::vector<std::string> tokens;
        tokenizer.tokenize(line, tokens);
        EXPECT_EQ(tokens, expected) << line;
    }
}

TEST(CblGen, StrcmpAndKtMode)
{
    EXPECT_EQ(gen_strcmp("help", "help"), 0);
    EXPECT_NE(gen_strcmp("help", "hel"), 0);
    EXPECT_FALSE(gen_get_is_kt());
}

TEST(CblMsg, ExeMainCallsTheRoutineOnceWithTheArguments)
{
    static int calls;
    static const char** seen;
    calls = 0;
    const char* argv[] = {"prog", "-x", nullptr};
    const int result = msg_exe_main(2, argv, [](int argc, const char** args) {
        ++calls;
        seen = args;
        return argc + 40;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, argv);
}

TEST(CblMsg, InternalErrorPrintsOneLineAndExitsWithThree)
{
    EXPECT_PRINTS_AND_EXITS(MSG_INTERNAL_ERROR::report("m_compiled", "BRANDLE_RAVLIN", "brandle_ravlin", 12), 3,
                            "Internal Error: m_compiled (BRANDLE_RAVLIN, brandle_ravlin, line 12)\n");
}

TEST(CblMem, RecordsTheLogNamesWithoutWritingFiles)
{
    MEM_MANAGER::start_memory_logging("memory.log");
    MEM_MANAGER::dump_memory_on_exit("memory.dmp");
    EXPECT_EQ(MEM_MANAGER::settings().m_memory_log, "memory.log");
    EXPECT_EQ(MEM_MANAGER::settings().m_memory_dump, "memory.dmp");
    EXPECT_NE(access("memory.log", F_OK), 0);
    {
        MEM_INITIALIZER initializer("TEST");
        EXPECT_EQ(MEM_INITIALIZER::live_count(), 1);
    }
    EXPECT_EQ(MEM_INITIALIZER::live_count(), 0);
}

TEST(CblVer, CopyrightNotice)
{
    EXPECT_STREQ(ver_get_copyright_string(), "Copyright (C) 2026 Tessaro. All rights reserved.");
}
