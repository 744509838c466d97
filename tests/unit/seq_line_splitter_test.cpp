// The reader's line splitter: the tokens of a line, one at a time, exactly as
// the host's tokenizer would give them.
#include "cbl_ktl.h"
#include "seq_line_splitter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(std::string_view line)
{
    std::vector<std::string> tokens;
    size_t position = 0;
    for (std::string_view token = next_token(line, position); !token.empty(); token = next_token(line, position)) {
        EXPECT_GE(token.data(), line.data()) << "a view into the line";
        EXPECT_EQ(token.data() + token.size(), line.data() + position) << "the position is just past the token";
        tokens.emplace_back(token);
    }
    EXPECT_EQ(position, line.size()) << "the last call ends at the end of the line";
    return tokens;
}

} // namespace

TEST(SeqLineSplitter, SplitsAsTheHostTokenizerDoes)
{
    const KTL_TOKENIZER host_tokenizer(std::string(TOKEN_DELIMITERS), false, "", "", "", false);
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {" \t.|", {}},
        {"LABEL a X|Y", {"LABEL", "a", "X", "Y"}},
        {"  TEMPLATE A..B|.C\t", {"TEMPLATE", "A", "B", "C"}},
        {"CLASS x 3#note", {"CLASS", "x", "3#note"}},
        {"x", {"x"}},
        // Only those four split: other blanks and punctuation are characters.
        {"a,b;c\rd\ve\ff_g-h", {"a,b;c\rd\ve\ff_g-h"}},
        {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
        {"\xC3\x89T\xC3\x89 \xFF.\x80", {"\xC3\x89T\xC3\x89", "\xFF", "\x80"}},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(line));
        EXPECT_EQ(split(line), expected);
        std::vector<std::string> host_tokens;
        host_tokenizer.tokenize(line, host_tokens);
        EXPECT_EQ(host_tokens, expected);
    }
}

TEST(SeqLineSplitter, StartsWhereThePositionPoints)
{
    const std::string_view line = "`if  FAST # comment";
    size_t position = 3;  // just past "`if", as the directive scan resumes
    EXPECT_EQ(next_token(line, position), "FAST");
    EXPECT_EQ(position, 9u);
    EXPECT_EQ(next_token(line, position), "#");
    EXPECT_EQ(next_token(line, position), "comment");
    EXPECT_EQ(next_token(line, position), "");
    EXPECT_EQ(next_token(line, position), "") << "past the end, it stays there";
    EXPECT_EQ(position, line.size());
}
