// LABEL statements: words, addresses, label tables, defaults, the ROM
// capacity, and every LABEL diagnostic with its exact lines and location.
#include "test_support.h"

#include <map>

namespace {

const std::string LABEL_SYNTAX = "Syntax: LABEL <label_name> <signal_name>[ | <signal_name>]...";

// X, Y, Z of widths 3, 5 and 8; Z has a default, X and Y do not.
const std::string XYZ =
    "NUMBER\n"
    "CLASS X 3\nDEFINE X x5 101\nDEFINE X x0 000\n"
    "CLASS Y 5\nDEFINE Y y11 10001\nDEFINE Y y0 00000\n"
    "CLASS Z 8\nDEFINE Z zc3 11000011\nDEFINE Z zdef 00000001 DEFAULT\n"
    "CLASS Q 1\nDEFINE Q q1 1 DEFAULT\n"
    "TEMPLATE X.Y.Z\n";
constexpr uint32_t XYZ_LINES = 13;

std::string errors(uint32_t line, std::initializer_list<std::string> texts)
{
    std::string out;
    for (const std::string& text : texts) {
        out += "Error: src.txt(" + std::to_string(line) + "): " + text + "\n";
    }
    return out;
}

std::string labels(int count, const std::string& signals)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += "LABEL L" + std::to_string(i) + " " + signals + "\n";
    }
    return out;
}

using LABELS = std::map<std::string, uint64_t>;

/// Every label's address, or its word, as the label table walks them.
LABELS entries(const SEQ_PROGRAM& program, uint64_t SEQ_LABEL::*value)
{
    LABELS labels;
    for (const auto& entry : program.m_labels) {
        labels.emplace(entry.m_key, entry.m_value.*value);
    }
    return labels;
}

} // namespace

TEST(SeqParseLabels, WordsAddressesAndLabels)
{
    SEQ_MACRO_TABLE macros;
    std::unique_ptr<SEQ_PROGRAM> program = compile_program(XYZ +
                                                               "LABEL START x5|y11 zc3\n"   // 0
                                                               "# a comment line\n"
                                                               "LABEL __NL zc3 y11.x5\n"    // 1: any order, any separator
                                                               "\n"
                                                               "LABEL __NL x0 y0\n"         // 2: Z takes its default
                                                               "LABEL LOOP x0|y0 # note\n"  // 3
                                                               "LABEL start x5 y0\n",       // 4: labels are case-sensitive
                                                           macros);
    EXPECT_EQ(program->m_instructions, (std::vector<uint64_t>{0xB1C3, 0xB1C3, 0x0001, 0x0001, 0xA001}));
    EXPECT_EQ(program->m_instruction_lines,
              (std::vector<uint32_t>{XYZ_LINES, XYZ_LINES + 2, XYZ_LINES + 4, XYZ_LINES + 5, XYZ_LINES + 6}));
    // Whole tables, read without inserting: __NL is never entered.
    EXPECT_EQ(entries(*program, &SEQ_LABEL::m_address), (LABELS{{"START", 0}, {"LOOP", 3}, {"start", 4}}));
    EXPECT_EQ(entries(*program, &SEQ_LABEL::m_word), (LABELS{{"START", 0xB1C3}, {"LOOP", 0x0001}, {"start", 0xA001}}));
    EXPECT_EQ(program->m_labels_in_order, (std::vector<std::string_view>{"START", "LOOP", "start"}));
}

TEST(SeqParseLabels, EachWordRecordsItsSignalsAndWhichTheLineNamed)
{
    SEQ_MACRO_TABLE macros;
    // Z has a default; zdef and zsame have the same value, so the value
    // alone could not tell them apart.
    std::string source = XYZ;
    source.insert(source.find("CLASS Q"), "DEFINE Z zsame 00000001\n");
    std::unique_ptr<SEQ_PROGRAM> program = compile_program(source +
                                                               "LABEL A x5 y11 zc3\n"
                                                               "LABEL B y0 x0\n"
                                                               "LABEL C zsame x0 y0\n",
                                                           macros);
    const auto name = [&](size_t word, size_t slot) {
        return std::string(program->m_instruction_signals[word * 3 + slot]->m_name);
    };
    ASSERT_EQ(program->m_instruction_signals.size(), 9u);
    EXPECT_EQ((std::vector<std::string>{name(0, 0), name(0, 1), name(0, 2)}),
              (std::vector<std::string>{"x5", "y11", "zc3"}));
    EXPECT_EQ((std::vector<std::string>{name(1, 0), name(1, 1), name(1, 2)}),
              (std::vector<std::string>{"x0", "y0", "zdef"}));
    EXPECT_EQ(name(2, 2), "zsame");
    // Bit i: template class i was named (X is bit 0).
    EXPECT_EQ(program->m_instruction_named, (std::vector<uint64_t>{0b111, 0b011, 0b111}));
    EXPECT_EQ(program->m_instructions[1], program->m_instructions[2]);
}

TEST(SeqParseLabels, SixtyFourBitWords)
{
    SEQ_MACRO_TABLE macros;
    const std::string ones(64, '1');
    std::unique_ptr<SEQ_PROGRAM> one_class = compile_program(
        "NUMBER\nCLASS w 64\nDEFINE w all " + ones + "\nDEFINE w hi 1" + std::string(63, '0') +
            "\nTEMPLATE w\nLABEL a all\nLABEL b hi\n",
        macros);
    EXPECT_EQ(one_class->m_instructions, (std::vector<uint64_t>{~uint64_t{0}, uint64_t{1} << 63}));

    std::unique_ptr<SEQ_PROGRAM> padded = compile_program(
        "NUMBER\nCLASS w 1 64 1\nDEFINE w zero 0\nTEMPLATE w\nLABEL a zero\n", macros);
    EXPECT_EQ(padded->m_instructions, (std::vector<uint64_t>{~uint64_t{0} - 1}));

    // Fields of 1 and 63 bits: the first class takes the top bit.
    std::unique_ptr<SEQ_PROGRAM> split = compile_program(
        "NUMBER\nCLASS t 1\nDEFINE t top 1\nCLASS r 1 63 1\nDEFINE r rest 0\nTEMPLATE t r\nLABEL a top rest\n",
        macros);
    EXPECT_EQ(split->m_instructions, (std::vector<uint64_t>{~uint64_t{0} - 1}));
}

TEST(SeqParseLabels, RomCapacityIsReachedExactly)
{
    SEQ_MACRO_TABLE macros;
    const std::string declarations = "NUMBER\nCLASS c 1\nDEFINE c s 1\nTEMPLATE c\n";
    for (uint32_t capacity : {40u, 128u}) {
        SCOPED_TRACE(capacity);
        std::unique_ptr<SEQ_PROGRAM> full =
            compile_program(declarations + labels(static_cast<int>(capacity), "s"), macros, 7, capacity);
        EXPECT_EQ(full->m_instructions.size(), capacity);
        std::unique_ptr<SEQ_PROGRAM> over =
            make_program(declarations + labels(static_cast<int>(capacity) + 1, "s"), macros, 7, capacity);
        EXPECT_PRINTS_AND_EXITS(over->compile(), 1,
                                errors(4 + capacity + 1, {"The number of instructions exceed the ROM capacity of " +
                                                          std::to_string(capacity)}));
    }
}

TEST(SeqParseLabels, Diagnostics)
{
    const uint32_t L = XYZ_LINES + 1;  // the first LABEL line
    struct CASE {
        std::string labels;
        std::string output;
    };
    const CASE cases[] = {
        {"LABEL\n", errors(L, {"Missing <label_name>", LABEL_SYNTAX})},
        {"LABEL # nothing\n", errors(L, {"Missing <label_name>", LABEL_SYNTAX})},
        {"LABEL a x5 y0\nLABEL a x0 y0\n", errors(L + 1, {"Label \"a\" is already defined", LABEL_SYNTAX})},
        // A name alone is not enough, even though Z and Q have defaults.
        {"LABEL a\n", errors(L, {"Missing <signal_name>", LABEL_SYNTAX})},
        {"LABEL a x5 nope\n", errors(L, {"Unknown signal \"nope\"", LABEL_SYNTAX})},
        {"LABEL a X\n", errors(L, {"Unknown signal \"X\"", LABEL_SYNTAX})},
        // Q has a default but is not in the template.
        {"LABEL a x5 y0 q1\n", errors(L, {"Class \"Q\" of signal \"q1\" is not declared in template", LABEL_SYNTAX})},
        {"LABEL a x5 y0 x5\n",
         errors(L, {"More than one signal for class \"X\" is specified", "The signals are: \"x5\", 'x5\"", LABEL_SYNTAX})},
        {"LABEL a zdef y0 x5 zc3\n",
         errors(L, {"More than one signal for class \"Z\" is specified", "The signals are: \"zdef\", 'zc3\"",
                    LABEL_SYNTAX})},
        // The first class in template order without a signal is named.
        {"LABEL a zc3\n", errors(L, {"No signal is specified for class \"X\"", LABEL_SYNTAX})},
        {"LABEL a x5\n", errors(L, {"No signal is specified for class \"Y\"", LABEL_SYNTAX})},
    };
    SEQ_MACRO_TABLE macros;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.labels);
        std::unique_ptr<SEQ_PROGRAM> program = make_program(XYZ + c.labels, macros);
        EXPECT_PRINTS_AND_EXITS(program->compile(), 1, c.output);
    }
}

TEST(SeqParseLabels, InstructionSourceSeesTheAcLabels)
{
    // As the driver prepares it: class "ac" and one signal per AC label.
    const auto linked_program = [](const std::string& source) {
        static SEQ_MACRO_TABLE macros;
        std::unique_ptr<SEQ_PROGRAM> program = make_program(source, macros);
        program->declare_class("ac", 6);
        program->declare_signal("AC_IDLE", "ac", 0, false);
        program->declare_signal("AC_READ", "ac", 39, false);
        return program;
    };
    const std::string jump = "NUMBER\nCLASS jump 2\nDEFINE jump NEXT 00 DEFAULT\n";

    std::unique_ptr<SEQ_PROGRAM> program = linked_program(jump + "TEMPLATE jump ac\nLABEL a AC_READ\nLABEL b AC_IDLE\n");
    program->compile();
    EXPECT_EQ(program->m_instructions, (std::vector<uint64_t>{39, 0}));

    const std::string class_syntax = "Syntax: CLASS <class_name> <class_width> [<expanded_width> <pad_value>]";
    const std::string define_syntax = "Syntax: DEFINE <class_name> <signal_name> <signal_value> [<DEFAULT>]";
    const std::pair<std::string, std::string> failures[] = {
        {"NUMBER\nCLASS ac 6\n", errors(2, {"Class \"ac\" is already defined", class_syntax})},
        {jump + "DEFINE jump AC_READ 01\n", errors(4, {"Signal name \"AC_READ\" is already defined", define_syntax})},
        // "ac" has no default: every line must name an AC label.
        {jump + "TEMPLATE jump ac\nLABEL a NEXT\n", errors(5, {"No signal is specified for class \"ac\"", LABEL_SYNTAX})},
    };
    for (const auto& [source, output] : failures) {
        SCOPED_TRACE(source);
        std::unique_ptr<SEQ_PROGRAM> failing = linked_program(source);
        EXPECT_PRINTS_AND_EXITS(failing->compile(), 1, output);
    }
}
