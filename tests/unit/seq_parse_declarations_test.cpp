// The statement order, CLASS/DEFINE/TEMPLATE, bit strings, and every
// declaration diagnostic with its exact lines and location.
#include "test_support.h"

namespace {

const std::string CLASS_SYNTAX = "Syntax: CLASS <class_name> <class_width> [<expanded_width> <pad_value>]";
const std::string DEFINE_SYNTAX = "Syntax: DEFINE <class_name> <signal_name> <signal_value> [<DEFAULT>]";
const std::string TEMPLATE_SYNTAX = "Syntax: TEMPLATE <class_name>[.<class_name>]...";

const SEQ_MACRO_TABLE& test_macros()
{
    static SEQ_MACRO_TABLE macros;
    if (macros.size() == 0) {
        macros.define("VAL", "1_01");
        macros.define("W", "4");
        macros.define("WIDE", "8");
        macros.define("EMPTY", "");
        macros.define("ONE", "1");
    }
    return macros;
}

/// "Error: src.txt(<line>): <text>" lines, each with its newline.
std::string errors(int line, std::initializer_list<std::string> texts)
{
    std::string out;
    for (const std::string& text : texts) {
        out += "Error: src.txt(" + std::to_string(line) + "): " + text + "\n";
    }
    return out;
}

} // namespace

TEST(SeqParseDeclarations, ValuesOfDefinedSignals)
{
    struct CASE {
        std::string class_line;
        std::string value;
        uint32_t field_width;
        uint64_t signal_value;
    };
    const CASE cases[] = {
        {"CLASS c 3", "101", 3, 5},
        {"CLASS c 3 8 1", "101", 8, 253},  // five pad bits of 1 above the digits
        {"CLASS c 3 8 0", "101", 8, 5},
        {"CLASS c 4 4 1", "0101", 4, 5},    // expanded to its own width: no pad bits
        {"CLASS c 3", "1_0_1", 3, 5},
        {"CLASS c 3", "_101_", 3, 5},
        {"CLASS c 3", "VAL", 3, 5},         // a macro naming a bit string
        {"CLASS c W", "1111", 4, 15},       // a macro naming the width
        {"CLASS c 1 WIDE ONE", "0", 8, 0xFE},
        {"CLASS c 64", std::string(63, '0') + "1", 64, 1},
        {"CLASS c 64", std::string(64, '1'), 64, ~uint64_t{0}},
        {"CLASS c 1 64 1", "0", 64, ~uint64_t{0} - 1},
        {"CLASS c 2 64 0", "10", 64, 2},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.class_line + " / " + c.value);
        std::unique_ptr<SEQ_PROGRAM> program =
            compile_program("NUMBER\n" + c.class_line + "\nDEFINE c s " + c.value + "\n", test_macros());
        EXPECT_EQ(program->m_classes.find("c")->m_width, c.field_width);
        EXPECT_EQ(program->m_signals.find("s")->m_value, c.signal_value);
    }
}

TEST(SeqParseDeclarations, SourcesThatStopEarlyStillCompile)
{
    const std::string sources[] = {
        "",
        "# nothing but a comment\n",
        "NUMBER\n",
        "NUMBER OF ADDRESS BITS 99\n",
        "NUMBER\nCLASS a 1\nCLASS b 2\nDEFINE b x 01\n",  // a block without DEFINE
        "NUMBER\nCLASS a 1\nCLASS b 2\nTEMPLATE b\n",     // a class left out of the template
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        std::unique_ptr<SEQ_PROGRAM> program = compile_program(source, test_macros(), 6, 40);
        EXPECT_TRUE(program->m_compiled);
        EXPECT_EQ(program->m_num_address_bits, 6u);
        EXPECT_TRUE(program->m_instructions.empty());
    }
}

TEST(SeqParseDeclarations, TemplateOrdersClassesAndSumsWidths)
{
    const std::string declarations = "NUMBER\nCLASS a 3\nCLASS b 5\nCLASS c 8 40 0\n";
    for (const std::string line : {"TEMPLATE a.b.c", "TEMPLATE a b c", "TEMPLATE a|b.c", "TEMPLATE\ta ..b||c"}) {
        SCOPED_TRACE(line);
        std::unique_ptr<SEQ_PROGRAM> program = compile_program(declarations + line + "\n", test_macros());
        ASSERT_EQ(program->m_template.size(), 3u);
        EXPECT_EQ(program->m_template[0]->m_name, "a");
        EXPECT_EQ(program->m_template[2]->m_name, "c");
        EXPECT_EQ(program->m_classes.find("b")->m_order, 1);
        EXPECT_EQ(program->m_memory_width, 48u);
    }
    std::unique_ptr<SEQ_PROGRAM> program =
        compile_program("NUMBER\nCLASS a 32\nCLASS b 32\nTEMPLATE b a\n", test_macros());
    EXPECT_EQ(program->m_memory_width, 64u);
}

TEST(SeqParseDeclarations, Diagnostics)
{
    const std::string H = "NUMBER\n";
    const std::string C = H + "CLASS c 3\n";
    const std::string not_in_range = " is not an unsigned integer in the range of [1,64]";
    struct CASE {
        std::string source;
        std::string output;
    };
    const CASE cases[] = {
        // Statement order.
        {"# c\nCLASS c 1\n", errors(2, {"Unexpected syntax \"CLASS\"", "Expected keyword \"NUMBER OF ADDRESS BITS\""})},
        {"number\n", errors(1, {"Unexpected syntax \"number\"", "Expected keyword \"NUMBER OF ADDRESS BITS\""})},
        {H + "TEMPLATE c\n", errors(2, {"Unexpected syntax \"TEMPLATE\"", "Expected keyword \"CLASS\""})},
        {C + "LABEL a b\n", errors(3, {"Unexpected syntax \"LABEL\"", "Expected keyword \"CLASS\" or \"TEMPLATE\""})},
        {C + "TEMPLATE c\nTEMPLATE c\n", errors(4, {"Unexpected syntax \"TEMPLATE\"", "Expected keyword \"LABEL\""})},
        {C + "DEFINE c s 101\nTEMPLATE c\nLABEL a s\nDEFINE c t 000\n",
         errors(6, {"Unexpected syntax \"DEFINE\"", "Expected keyword \"LABEL\", or <end of file>"})},
        {C + "DEFINE c s 101\nTEMPLATE c\nLABEL a s\nTEMPLATE c\n",
         errors(6, {"Unexpected syntax \"TEMPLATE\"", "Expected keyword \"LABEL\", or <end of file>"})},
        // CLASS.
        {H + "CLASS\n", errors(2, {"Missing <class_name>", CLASS_SYNTAX})},
        {H + "CLASS # no name\n", errors(2, {"Missing <class_name>", CLASS_SYNTAX})},
        {C + "CLASS c 2\n", errors(3, {"Class \"c\" is already defined", CLASS_SYNTAX})},
        {H + "CLASS c\n", errors(2, {"Missing <class_width>", CLASS_SYNTAX})},
        {H + "CLASS c 0\n", errors(2, {"Class width \"0\"" + not_in_range, CLASS_SYNTAX})},
        {H + "CLASS c 65\n", errors(2, {"Class width \"65\"" + not_in_range, CLASS_SYNTAX})},
        {H + "CLASS c x\n", errors(2, {"Class width \"x\"" + not_in_range, CLASS_SYNTAX})},
        {H + "CLASS c EMPTY\n", errors(2, {"Class width \"EMPTY\"" + not_in_range, CLASS_SYNTAX})},
        // Rejected, not wrapped around to a width of 1.
        {H + "CLASS c 4294967297\n", errors(2, {"Class width \"4294967297\"" + not_in_range, CLASS_SYNTAX})},
        {H + "CLASS c 4 3 0\n",
         errors(2, {"Expanded width \"3\" is not an unsigned integer in the range of [4,64]", CLASS_SYNTAX})},
        {H + "CLASS c 4 65 0\n",
         errors(2, {"Expanded width \"65\" is not an unsigned integer in the range of [4,64]", CLASS_SYNTAX})},
        {H + "CLASS c 4 6\n", errors(2, {"Missing <pad_value>", CLASS_SYNTAX})},
        {H + "CLASS c 4 6 2\n", errors(2, {"Pad value \"2\" is not a bit", CLASS_SYNTAX})},
        {H + "CLASS c 4 6 01\n", errors(2, {"Pad value \"01\" is not a bit", CLASS_SYNTAX})},
        {H + "CLASS c 4 6 1 x\n", errors(2, {"Unexpected syntax \"x\"", CLASS_SYNTAX})},
        // DEFINE.
        {C + "DEFINE\n", errors(3, {"Missing <class_name>", DEFINE_SYNTAX})},
        {C + "DEFINE d s 101\n",
         errors(3, {"Unexpected class name \"d\"", "Legal class name in this scope is \"c\"", DEFINE_SYNTAX})},
        {C + "DEFINE c\n", errors(3, {"Missing <signal_name>", DEFINE_SYNTAX})},
        {C + "DEFINE c s 101\nDEFINE c s 000\n", errors(4, {"Signal name \"s\" is already defined", DEFINE_SYNTAX})},
        {C + "DEFINE c s 101\nCLASS d 1\nDEFINE d s 0\n",
         errors(5, {"Signal name \"s\" is already defined", DEFINE_SYNTAX})},
        // A name defined before is reported before anything wrong after it.
        {C + "DEFINE c s 101\nDEFINE c s\n", errors(4, {"Signal name \"s\" is already defined", DEFINE_SYNTAX})},
        {C + "DEFINE c s 101\nDEFINE c s 1x1\n", errors(4, {"Signal name \"s\" is already defined", DEFINE_SYNTAX})},
        {C + "DEFINE c s\n", errors(3, {"Missing <signal_value>", DEFINE_SYNTAX})},
        {C + "DEFINE c s 0101\n", errors(3, {"Illegal signal value \"0101\"", DEFINE_SYNTAX})},
        {C + "DEFINE c s 10\n", errors(3, {"Illegal signal value \"10\"", DEFINE_SYNTAX})},
        {C + "DEFINE c s 1x1\n", errors(3, {"Illegal signal value \"1x1\"", DEFINE_SYNTAX})},
        {C + "DEFINE c s 0x5\n", errors(3, {"Illegal signal value \"0x5\"", DEFINE_SYNTAX})},
        {C + "DEFINE c s EMPTY\n", errors(3, {"Illegal signal value \"EMPTY\"", DEFINE_SYNTAX})},
        {C + "DEFINE c s 101 default\n", errors(3, {"Unexpected syntax \"default\"", DEFINE_SYNTAX})},
        {C + "DEFINE c s 101 DEFAULT x\n", errors(3, {"Unexpected syntax \"x\"", DEFINE_SYNTAX})},
        // The second default is found when the signal is declared, after the
        // cursor has moved on: the location is the next statement's line, or
        // one past the last line at the end of the file.
        {C + "DEFINE c a 001 DEFAULT\nDEFINE c b 010 DEFAULT\n\n# c\nCLASS d 1\n",
         "Error:src.txt(7): Trying to set multiple default signals on Class c\n"
         "Error: Current signal: b\nError: Pre-existing Default: a\n"
         "Error: A maximum of one default signal is allowed per Class\n"},
        {C + "DEFINE c a 001 DEFAULT\nDEFINE c b 010 DEFAULT\n",
         "Error:src.txt(5): Trying to set multiple default signals on Class c\n"
         "Error: Current signal: b\nError: Pre-existing Default: a\n"
         "Error: A maximum of one default signal is allowed per Class\n"},
        // TEMPLATE.
        {C + "TEMPLATE\n", errors(3, {"Missing <class_name>", TEMPLATE_SYNTAX})},
        {C + "TEMPLATE c.x\n", errors(3, {"Unknown class \"x\"", TEMPLATE_SYNTAX})},
        {C + "TEMPLATE c c\n", errors(3, {"Class \"c\" is listed more than once in template", TEMPLATE_SYNTAX})},
        {H + "CLASS a 40\nCLASS b 30\nTEMPLATE a b\n",
         errors(4, {"The sum of the class widths is 70, which exceeds the maximum of 64"})},
        // A directive after a faulty statement is evaluated, and reported,
        // before the statement is parsed.
        {H + "CLASS c 0\n`if\n", errors(3, {"Missing condition for `if statement"})},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.source);
        std::unique_ptr<SEQ_PROGRAM> program = make_program(c.source, test_macros());
        EXPECT_PRINTS_AND_EXITS(program->compile(), 1, c.output);
    }
}

TEST(SeqParseDeclarations, BitStringArgumentsOutsideTheirLimitsAreInternalErrors)
{
    std::unique_ptr<SEQ_PROGRAM> program = make_program("", test_macros());
    uint64_t value = 0;
    EXPECT_CHECK_FAILS(program->parse_bit_string("1", false, 0, 1, 0, value), "width >= WIDTH_MIN");
    EXPECT_CHECK_FAILS(program->parse_bit_string("1", false, 65, 65, 0, value), "width <= WIDTH_MAX");
    EXPECT_CHECK_FAILS(program->parse_bit_string("1", false, 2, 1, 0, value), "pad_width >= width");
    EXPECT_CHECK_FAILS(program->parse_bit_string("1", false, 1, 65, 0, value), "pad_width <= WIDTH_MAX");
    EXPECT_CHECK_FAILS(program->parse_bit_string("1", false, 1, 1, 2, value), "pad_bit == 0 || pad_bit == 1");
    program->compile();
    EXPECT_CHECK_FAILS(program->compile(), "!m_compiled");
}
