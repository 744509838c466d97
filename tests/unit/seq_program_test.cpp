// SEQ_PROGRAM's model operations: numbers, declarations, the default signal.
#include "test_support.h"

TEST(SeqProgram, ParseUnsigned)
{
    SEQ_MACRO_TABLE macros;
    macros.define("W", "8");
    macros.define("V", "8");
    macros.define("U", "V");
    macros.define("E", "");
    std::unique_ptr<SEQ_PROGRAM> program = make_program("", macros);
    struct CASE {
        const char* text;
        bool use_macros;
        uint32_t min;
        uint32_t max;
        bool ok;
        uint32_t value;
    };
    const CASE cases[] = {
        {"64", true, 1, 64, true, 64},
        {"65", true, 1, 64, false, 0},
        {"0", true, 1, 64, false, 0},
        {"1", true, 1, 64, true, 1},
        {"007", true, 0, 10, true, 7},
        {"", true, 0, 10, false, 0},
        {"1_0", true, 0, 100, false, 0},
        {"+5", true, 0, 100, false, 0},
        {"-1", true, 0, 100, false, 0},
        {"0x1", true, 0, 100, false, 0},
        {"4294967295", true, 0, 4294967295u, true, 4294967295u},
        // Beyond 32 bits is no number at all, rather than a wrapped one.
        {"4294967296", true, 0, 4294967295u, false, 0},
        {"4294967297", true, 0, 4294967295u, false, 0},
        {"99999999999999999999999", true, 0, 4294967295u, false, 0},
        {"W", true, 1, 64, true, 8},
        {"W", false, 1, 64, false, 0},
        {"U", true, 0, 100, false, 0},  // one level of substitution only
        {"E", true, 0, 100, false, 0},
        {"X", true, 0, 100, false, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t value = 12345;
        EXPECT_EQ(program->parse_unsigned(c.text, c.use_macros, c.min, c.max, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(SeqProgram, DeclarationsEnterClassesAndSignals)
{
    SEQ_MACRO_TABLE macros;
    std::unique_ptr<SEQ_PROGRAM> program = make_program("", macros);
    program->declare_class("c", 8);
    program->declare_signal("s", "c", 253, false);
    program->declare_signal("d", "c", 5, true);
    SEQ_SIGNAL_CLASS* c = program->m_classes.find("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_width, 8u);
    EXPECT_EQ(c->m_order, -1);
    EXPECT_EQ(c->m_default_signal, program->m_signals.find("d"));
    const SEQ_SIGNAL* s = program->m_signals.find("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_signal_class, c);
    EXPECT_EQ(s->m_value, 253u);
    EXPECT_EQ(s->get_order(), -1);
}

TEST(SeqProgram, ASecondDefaultSignalIsForTheParserToReport)
{
    // The parser reports it (seq_parse_declarations_test.cpp); declaring one
    // regardless is a fault of the caller.
    SEQ_MACRO_TABLE macros;
    std::unique_ptr<SEQ_PROGRAM> program = make_program("", macros);
    program->declare_class("c", 1);
    program->declare_signal("one", "c", 1, true);
    EXPECT_CHECK_FAILS(program->declare_signal("two", "c", 0, true), "signal_class->m_default_signal == nullptr");
}

TEST(SeqProgram, DeclarationPreconditionsAreInternalErrors)
{
    SEQ_MACRO_TABLE macros;
    std::unique_ptr<SEQ_PROGRAM> program = make_program("", macros);
    program->declare_class("c", 1);
    program->declare_signal("s", "c", 1, false);
    EXPECT_CHECK_FAILS(program->declare_class("c", 2), "!m_classes.exists(class_name)");
    EXPECT_CHECK_FAILS(program->declare_signal("s", "c", 0, false), "!m_signals.exists(signal_name)");
    EXPECT_CHECK_FAILS(program->declare_signal("t", "nope", 0, false), "m_classes.exists(class_name)");
}
