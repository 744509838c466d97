// SEQ_TOKENIZER: which lines the parser sees, the cursor, directive errors
// and their locations.
#include "test_support.h"

namespace {

SEQ_MACRO_TABLE& no_macros()
{
    static SEQ_MACRO_TABLE macros;
    return macros;
}

std::vector<std::string> lines_seen(const std::string& source, const SEQ_MACRO_TABLE& macros = no_macros())
{
    std::unique_ptr<SEQ_PROGRAM> program = make_program(source, macros);
    return significant_lines(*program);
}

using LINES = std::vector<std::string>;

} // namespace

TEST(SeqTokenizer, ConditionalInclusionSelectsTheLinesTheParserSees)
{
    SEQ_MACRO_TABLE macros;
    macros.define("FAST", "1");
    macros.define("SLOW", "0");
    macros.define("LEVEL", "3");
    struct CASE {
        const char* what;
        std::string source;
        LINES seen;
    };
    const CASE cases[] = {
        {"condition true", "# comment\nNUMBER\n`if FAST\nCLASS a 1\n`else\nCLASS b 1\n`endif\n",
         {"2: NUMBER", "4: CLASS a 1"}},
        {"condition false", "# comment\nNUMBER\n`if SLOW\nCLASS a 1\n`else\nCLASS b 1\n`endif\n",
         {"2: NUMBER", "6: CLASS b 1"}},
        {"nothing significant", "\n  \n# c\n`if 1\n`endif\n\t\n", {}},
        {"excluded region is never examined",
         "`if 0\nanything at all\n`if\n`if bad bad\n`endif\n`endif\n`endif\nA\n", {"8: A"}},
        {"true region without endif", "`if 1\nA\n", {"2: A"}},
        {"endif without if is ignored", "`endif\nA\n", {"2: A"}},
        {"else without if starts an excluded region", "A\n`else\nB\n`endif\nC\n", {"1: A", "5: C"}},
        {"else, else alternates", "`if 0\nA\n`else\nB\n`else\nC\n`endif\nD\n", {"4: B", "8: D"}},
        {"else inside nested excluded region", "`if 0\n`if 1\nA\n`else\nB\n`endif\nC\n`endif\nD\n", {"9: D"}},
        {"2, 007 and a macro of 3 are true",
         "`if 2\nA\n`endif\n`if 007\nB\n`endif\n`if LEVEL\nC\n`endif\n", {"2: A", "5: B", "8: C"}},
        {"comments after directives", "`if 1 # enable\nA\n`else # no\nB\n`endif # end\n", {"2: A"}},
        {"directive words are exact", "`IF 0\n`ifdef X\nA\n", {"1: `IF 0", "2: `ifdef X", "3: A"}},
        {"separators", "LABEL a X|Y\nLABEL a X Y\nTEMPLATE A.B\n", {"1: LABEL a X Y", "2: LABEL a X Y", "3: TEMPLATE A B"}},
        {"comments end a line", "CLASS x 3#note\nCLASS x 3 #note\nA # x y\nA B#c\n",
         {"1: CLASS x 3#note", "2: CLASS x 3", "3: A", "4: A B#c"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lines_seen(c.source, macros), c.seen);
    }
}

TEST(SeqTokenizer, CrlfSourceReadsLikeLfSource)
{
    const std::string lf = "NUMBER\n  CLASS a 1 \n`if 1\nLABEL x y\n`endif\n";
    std::string crlf;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::unique_ptr<SEQ_PROGRAM> lf_program = make_program(lf, no_macros());
    std::unique_ptr<SEQ_PROGRAM> crlf_program = make_program(crlf, no_macros());
    EXPECT_EQ(significant_lines(*crlf_program), significant_lines(*lf_program));

    std::unique_ptr<SEQ_PROGRAM> kept = make_program(crlf, no_macros());
    SEQ_TOKENIZER& cursor = *kept->m_tokenizer;
    cursor.next_line();
    cursor.next_line();
    cursor.keep_current_line();
    EXPECT_EQ(cursor.get_raw_line(1), "  CLASS a 1 ");
}

TEST(SeqTokenizer, LinesEndAtNewlinesWithOneCarriageReturnDropped)
{
    struct CASE {
        std::string text;
        LINES seen;
        const char* end;  // location of the end of input: the line count + 1
    };
    const CASE cases[] = {
        {"", {}, "src.txt(1)"},
        {"a\nb\n", {"1: a", "2: b"}, "src.txt(3)"},
        {"a\r\nb\r\n", {"1: a", "2: b"}, "src.txt(3)"},
        {"a\nlast", {"1: a", "2: last"}, "src.txt(3)"},      // a last line without newline is a line
        {"a\r\nlast\r", {"1: a", "2: last"}, "src.txt(3)"},  // so is one ending in a lone CR
        {"\n\r\n", {}, "src.txt(3)"},
        {"a\rb\n", {"1: a\rb"}, "src.txt(2)"},              // only a CR before the newline goes
        {"a\r\r\n", {"1: a\r"}, "src.txt(2)"},             // and only one of them
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        std::unique_ptr<SEQ_PROGRAM> program = make_program(c.text, no_macros());
        EXPECT_EQ(significant_lines(*program), c.seen);
        EXPECT_EQ(program->get_location(), c.end);
    }
}

TEST(SeqTokenizer, LinesLongerThanTheReadBufferArriveWhole)
{
    // 131,072 bytes are read at a time: the first line ends with its CR as the
    // last byte of the first read, and its LF as the first of the next; the
    // third line spans several reads.
    const std::string first = "A" + std::string(131068, 'x') + " B";
    const std::string third = "D " + std::string(400000, 'y') + " # " + std::string(50000, 'z');
    ASSERT_EQ(first.size(), 131071u);
    std::unique_ptr<SEQ_PROGRAM> program = make_program(first + "\r\n\r\n# c\r\n" + third + "\nE", no_macros());
    SEQ_TOKENIZER& cursor = *program->m_tokenizer;
    cursor.next_line();
    EXPECT_EQ(cursor.pop().size(), 131069u);
    const std::string_view b = cursor.pop();
    EXPECT_TRUE(cursor.eol());
    cursor.next_line();
    EXPECT_EQ(b, "B") << "a token outlives the next line";
    EXPECT_EQ(program->get_location(), "src.txt(4)");
    EXPECT_EQ(cursor.pop(), "D");
    EXPECT_EQ(cursor.pop(), std::string(400000, 'y'));
    EXPECT_TRUE(cursor.eol()) << "the comment is skipped";
    cursor.keep_current_line();
    cursor.next_line();
    EXPECT_EQ(cursor.pop(), "E");
    cursor.next_line();
    EXPECT_TRUE(cursor.eof());
    EXPECT_EQ(cursor.get_raw_line(3), third);
}

TEST(SeqTokenizer, CursorTakesTokensAndSkipsComments)
{
    std::unique_ptr<SEQ_PROGRAM> program = make_program("A B\nA # x y\n", no_macros());
    SEQ_TOKENIZER& cursor = *program->m_tokenizer;
    EXPECT_EQ(cursor.get_cur_line(), SEQ_TOKENIZER::BEFORE_FIRST_LINE);
    cursor.next_line();
    EXPECT_EQ(cursor.peek(), "A");
    EXPECT_EQ(cursor.pop(), "A");
    EXPECT_FALSE(cursor.eol());
    EXPECT_EQ(cursor.pop(), "B");
    EXPECT_TRUE(cursor.eol());
    EXPECT_FALSE(cursor.eof());
    cursor.next_line();
    EXPECT_EQ(cursor.pop(), "A");
    EXPECT_TRUE(cursor.eol()) << "the comment is never returned";
    cursor.next_line();
    EXPECT_TRUE(cursor.eof());
    EXPECT_TRUE(cursor.eol());
    EXPECT_EQ(program->get_location(), "src.txt(3)");
}

TEST(SeqTokenizer, KeptLinesAndLocations)
{
    std::unique_ptr<SEQ_PROGRAM> program = make_program("\tLABEL a b   # note\n\nx\n\ny", no_macros());
    SEQ_TOKENIZER& cursor = *program->m_tokenizer;
    EXPECT_EQ(cursor.get_location(0), "src.txt(1)");
    EXPECT_EQ(cursor.get_location(SEQ_TOKENIZER::BEFORE_FIRST_LINE), "src.txt(0)");
    EXPECT_EQ(program->get_location(), "src.txt(0)");
    // A kept line keeps its raw text, comment and blanks included, after the
    // cursor has moved on; its tokens stay valid too.
    cursor.next_line();
    EXPECT_EQ(cursor.pop(), "LABEL");
    const std::string_view label = cursor.pop();
    cursor.keep_current_line();
    cursor.next_line();
    cursor.keep_current_line();
    cursor.next_line();
    EXPECT_EQ(label, "a");
    EXPECT_EQ(cursor.get_raw_line(0), "\tLABEL a b   # note");
    EXPECT_EQ(cursor.get_raw_line(2), "x");
    EXPECT_EQ(program->get_location(), "src.txt(5)");
    EXPECT_CHECK_FAILS(cursor.get_raw_line(4), "line < m_raw_lines.size()");  // never kept
}

TEST(SeqTokenizer, PeekAtTheEndOfALineIsAnInternalError)
{
    std::unique_ptr<SEQ_PROGRAM> program = make_program("A\n", no_macros());
    SEQ_TOKENIZER& cursor = *program->m_tokenizer;
    cursor.next_line();
    cursor.pop();
    EXPECT_CHECK_FAILS(cursor.peek(), "m_cur_token < m_lines[m_cur_line].size()");
    cursor.next_line();
    EXPECT_CHECK_FAILS(cursor.peek(), "m_cur_line < m_lines.size()");
}

TEST(SeqTokenizer, DirectiveErrorsNameTheDirectiveLine)
{
    SEQ_MACRO_TABLE macros;
    macros.define("EMPTY", "");
    macros.define("LEVEL", "0");
    const std::string not_number = "\", which is not an unsigned integer nor a parameter defined as an unsigned integer\n";
    struct CASE {
        std::string source;
        std::string error;
    };
    const CASE cases[] = {
        {"A\n`if 0\n\n\n\n\n\n\n\nB\n", "Error: src.txt(11): `if/`endif mismatch\n"},
        {"A\n`if\n", "Error: src.txt(2): Missing condition for `if statement\n"},
        {"A\n`if # why\n", "Error: src.txt(2): Missing condition for `if statement\n"},
        {"A\n`if -1\n", "Error: src.txt(2): The condition of the `if statment is \"-1" + not_number},
        {"A\n`if 0x1\n", "Error: src.txt(2): The condition of the `if statment is \"0x1" + not_number},
        {"A\n`if UNDEFINED\n", "Error: src.txt(2): The condition of the `if statment is \"UNDEFINED" + not_number},
        {"A\n`if EMPTY\n", "Error: src.txt(2): The condition of the `if statment is \"EMPTY" + not_number},
        // Too large for 32 bits: rejected instead of wrapping around to 0.
        {"A\n`if 4294967296\n", "Error: src.txt(2): The condition of the `if statment is \"4294967296" + not_number},
        {"A\n`if 1 extra\n", "Error: src.txt(2): Unexpected syntax \"extra\"\n"},
        {"A\n`else x\n", "Error: src.txt(2): Unexpected syntax \"x\"\n"},
        {"A\n`if LEVEL\n`endif x\n", "Error: src.txt(3): Unexpected syntax \"x\"\n"},
        {"A\n`if 0\n`if 1\n`else x\n", "Error: src.txt(4): Unexpected syntax \"x\"\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.source);
        std::unique_ptr<SEQ_PROGRAM> program = make_program(c.source, macros);
        EXPECT_PRINTS_AND_EXITS(program->m_tokenizer->next_line(), 1, c.error);
    }
}

TEST(SeqTokenizer, DirectiveBeforeTheFirstStatementFailsWhileBuilding)
{
    EXPECT_PRINTS_AND_EXITS(make_program("# c\n`if\nNUMBER\n", no_macros()), 1,
                            "Info: Reading src.txt ...\nError: src.txt(2): Missing condition for `if statement\n");
}

TEST(SeqTokenizer, DirectiveErrorSurfacesWhenMovingOntoTheLineBeforeIt)
{
    // Line 3 is significant, line 4 a bad directive: the error comes when the
    // cursor moves onto line 3, before line 3 can be parsed.
    std::unique_ptr<SEQ_PROGRAM> program = make_program("A\n\nB\n`if\n", no_macros());
    SEQ_TOKENIZER& cursor = *program->m_tokenizer;
    cursor.next_line();
    EXPECT_EQ(cursor.get_cur_line(), 0u);
    EXPECT_PRINTS_AND_EXITS(cursor.next_line(), 1, "Error: src.txt(4): Missing condition for `if statement\n");
}
