// The text of the HTML report: every source name reaches the page escaped
// and as valid UTF-8 without control characters, whatever its bytes.
#include "seq_report.h"

#include <gtest/gtest.h>

TEST(SeqReportText, HtmlTextEscapesMarkupAndReplacesWhatAPageMayNotHold)
{
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain_NAME.1", "plain_NAME.1"},
        {"<b>&amp;\"x\"'y'</b>", "&lt;b&gt;&amp;amp;&quot;x&quot;&#39;y&#39;&lt;/b&gt;"},
        {"tab\tkept", "tab\tkept"},
        {"Z\xC3\xA4hler \xE2\x82\xAC \xF0\x9F\x98\x80", "Z\xC3\xA4hler \xE2\x82\xAC \xF0\x9F\x98\x80"},  // valid UTF-8 stays
        {std::string("nul\0x", 5), "nul" + R + "x"},
        {"\x01\x1B\x7F", R + R + R},                      // control characters
        {"\xC2\x85", R},                                  // U+0085, a C1 control
        {"\xFF" "a\x80", R + "a" + R},                    // bytes that start nothing
        {"\xC0\xAF", R + R},                              // an overlong "/"
        {"\xED\xA0\x80", R + R + R},                      // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},              // past U+10FFFF
        {"\xE2\x82", R + R},                              // cut short
        {"\xEF\xB7\x90 \xEF\xBF\xBE", R + " " + R},       // noncharacters U+FDD0, U+FFFE
    };
    for (const auto& [text, html] : cases) {
        EXPECT_EQ(html_text(text), html) << text;
    }
}

TEST(SeqReportText, ShorteningCountsCharactersNotBytes)
{
    EXPECT_EQ(shown_length("Z\xC3\xA4hler"), 6u);
    EXPECT_EQ(shown_length("a\xFF"), 2u);
    EXPECT_EQ(shorten("class", 5), "class");
    EXPECT_EQ(shorten("classes", 5), "clas\xE2\x80\xA6");
    EXPECT_EQ(shorten("Z\xC3\xA4hler", 3), "Z\xC3\xA4\xE2\x80\xA6");
    EXPECT_EQ(shorten("abc", 0), "");
}

TEST(SeqReportText, Numbers)
{
    EXPECT_EQ(hex_value(0x7, 3), "0x7");
    EXPECT_EQ(hex_value(0xE2F00, 20), "0xE2F00");
    EXPECT_EQ(hex_value(5, 6), "0x05");
    EXPECT_EQ(hex_value(~uint64_t{0}, 64), "0xFFFFFFFFFFFFFFFF");
    EXPECT_EQ(hex_value(1, 1), "0x1");
    EXPECT_EQ(binary_value(5, 4), "0101");
    EXPECT_EQ(binary_value(uint64_t{1} << 63, 64), "1" + std::string(63, '0'));
    EXPECT_EQ(bit_range(19, 17), "19:17");
    EXPECT_EQ(bit_range(16, 16), "16");
}
