// The field layout: bits, masks, signal order and defaults, and the
// identifiers made from source names.
#include "seq_field_layout.h"
#include "test_support.h"

namespace {

/// Compiles an instruction-ROM program silently.
std::unique_ptr<SEQ_PROGRAM> compiled(const std::string& source)
{
    static SEQ_MACRO_TABLE macros;
    testing::internal::CaptureStdout();
    std::unique_ptr<SEQ_PROGRAM> program = compile_program(source, macros);
    testing::internal::GetCapturedStdout();
    return program;
}

} // namespace

TEST(SeqFieldLayout, IdentifierPieces)
{
    const std::pair<const char*, const char*> cases[] = {
        {"cmd", "CMD"},
        {"AC_IDLE", "AC_IDLE"},
        {"I-WR-PRE", "I_WR_PRE"},        // not a letter, digit or underscore: an underscore
        {"a--b", "A_B"},                 // runs made one: no "__" in any identifier
        {"__x__y__", "X_Y"},             // none at either end: no "_X" at a name's start
        {"3bit", "3BIT"},                // a piece never starts an identifier
        {"int", "INT"},                  // keywords are lower case, pieces upper case
        {"caf\xC3\xA9", "CAF"},          // bytes beyond ASCII are not letters here
        {"-", ""},
        {"___", ""},
    };
    for (const auto& [name, piece] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(identifier_piece(name), piece);
    }
}

TEST(SeqFieldLayout, PackageNamesAndIncludeGuards)
{
    const std::pair<const char*, const char*> packages[] = {
        {"seq_pkg.sv", "seq_pkg"},
        {"build/out/fw_pkg.sv", "fw_pkg"},
        {"my-design.pkg.sv", "my_design_pkg"},  // only the last extension goes
    };
    for (const auto& [file, name] : packages) {
        SCOPED_TRACE(file);
        EXPECT_EQ(sv_package_name(file), name);
    }
    // Keywords, a leading digit and nothing left.
    EXPECT_EQ(sv_package_name("/dev/null"), "seq_null");
    EXPECT_EQ(sv_package_name("module.sv"), "seq_module");
    EXPECT_EQ(sv_package_name("accept_on.sv"), "seq_accept_on");
    EXPECT_EQ(sv_package_name("xor.sv"), "seq_xor");
    EXPECT_EQ(sv_package_name("2nd.sv"), "seq_2nd");
    EXPECT_EQ(sv_package_name("dir/-.sv"), "seq_fields");
    EXPECT_EQ(sv_package_name(".sv"), "sv");  // a leading dot starts no extension

    EXPECT_EQ(c_include_guard("seq_fields.h"), "RAVLIN_SEQ_FIELDS_H");
    EXPECT_EQ(c_include_guard("out/fw-fields.h"), "RAVLIN_FW_FIELDS_H");
    EXPECT_EQ(c_include_guard("/dev/null"), "RAVLIN_NULL");
    EXPECT_EQ(c_include_guard("__.h"), "RAVLIN_H");
    EXPECT_EQ(c_include_guard("---"), "RAVLIN_FIELDS_H");
}

TEST(SeqFieldLayout, CommentsCannotEnd)
{
    EXPECT_EQ(comment_text("a*/b"), "a* /b");
    EXPECT_EQ(comment_text("x\ty\r\xC3\xA9"), "x?y???");
    EXPECT_EQ(comment_text("I-WR"), "I-WR");
}

TEST(SeqFieldLayout, FieldsInTemplateOrderWithTheirSignals)
{
    // Declared in another order than the template; expanded and padded
    // widths (three pad bits of 1 above "01"); a class left out of the
    // template; a class without a default.
    const std::unique_ptr<SEQ_PROGRAM> program = compiled(
        "NUMBER\n"
        "CLASS z 8\n"
        "DEFINE z Z1 00000001\n"
        "DEFINE z Z0 00000000 DEFAULT\n"
        "CLASS x 3\n"
        "DEFINE x X5 101 DEFAULT\n"
        "CLASS unused 2\n"
        "DEFINE unused U 01\n"
        "CLASS y 2 5 1\n"
        "DEFINE y Y1 01\n"
        "DEFINE y Y2 10\n"
        "TEMPLATE x.y.z\n"
        "LABEL A X5 Y1 Z1\n");
    const SEQ_FIELD_LAYOUT layout = field_layout(*program, "SEQ_INST", "Instruction", "f.h");
    EXPECT_EQ(layout.m_address_bits, 7u);
    EXPECT_EQ(layout.m_depth, 128u);
    EXPECT_EQ(layout.m_width, 16u);
    ASSERT_EQ(layout.m_fields.size(), 3u);

    struct FIELD {
        const char* identifier;
        uint32_t position, width;
        uint64_t mask;
        std::vector<std::pair<const char*, uint64_t>> signals;
        int default_index;
    };
    const FIELD expected[] = {
        {"SEQ_INST_X", 13, 3, 0xE000, {{"SEQ_INST_X_X5", 5}}, 0},
        {"SEQ_INST_Y", 8, 5, 0x1F00, {{"SEQ_INST_Y_Y1", 0x1D}, {"SEQ_INST_Y_Y2", 0x1E}}, -1},
        {"SEQ_INST_Z", 0, 8, 0x00FF, {{"SEQ_INST_Z_Z1", 1}, {"SEQ_INST_Z_Z0", 0}}, 1},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const SEQ_FIELD& field = layout.m_fields[i];
        SCOPED_TRACE(expected[i].identifier);
        EXPECT_EQ(field.m_identifier, expected[i].identifier);
        EXPECT_EQ(field.m_position, expected[i].position);
        EXPECT_EQ(field.m_width, expected[i].width);
        EXPECT_EQ(field.m_mask, expected[i].mask);
        EXPECT_EQ(field.m_default, expected[i].default_index);
        ASSERT_EQ(field.m_signals.size(), expected[i].signals.size());
        for (size_t j = 0; j < field.m_signals.size(); ++j) {
            EXPECT_EQ(field.m_signals[j].m_identifier, expected[i].signals[j].first);
            EXPECT_EQ(field.m_signals[j].m_value, expected[i].signals[j].second);
        }
    }
}

TEST(SeqFieldLayout, WholeWordFieldAndNoTemplate)
{
    const std::unique_ptr<SEQ_PROGRAM> wide = compiled(
        "NUMBER\nCLASS w 1 64 1\nDEFINE w ONE 1\nTEMPLATE w\nLABEL A ONE\n");
    const SEQ_FIELD_LAYOUT layout = field_layout(*wide, "SEQ_AC", "AC", "f.h");
    ASSERT_EQ(layout.m_fields.size(), 1u);
    EXPECT_EQ(layout.m_fields[0].m_mask, ~uint64_t{0});
    EXPECT_EQ(layout.m_fields[0].m_position, 0u);
    EXPECT_EQ(layout.m_fields[0].m_signals[0].m_value, ~uint64_t{0});

    const std::unique_ptr<SEQ_PROGRAM> empty = compiled("NUMBER\n");
    const SEQ_FIELD_LAYOUT none = field_layout(*empty, "SEQ_AC", "AC", "f.h");
    EXPECT_EQ(none.m_width, 0u);
    EXPECT_TRUE(none.m_fields.empty());
}

TEST(SeqFieldLayout, NamesThatClashOrGiveNothingEndTheRun)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CLASS x 1\nDEFINE x POS 1\nTEMPLATE x\n",
         "in src.txt, class \"x\" and signal \"POS\" of class \"x\" both give the name SEQ_AC_X_POS"},
        {"CLASS x 1\nDEFINE x go 1\nDEFINE x GO 0\nTEMPLATE x\n",
         "in src.txt, signal \"go\" of class \"x\" and signal \"GO\" of class \"x\" both give the name SEQ_AC_X_GO"},
        {"CLASS a 1\nDEFINE a B_POS 1\nCLASS a_b 1\nTEMPLATE a.a_b\n",
         "in src.txt, signal \"B_POS\" of class \"a\" and class \"a_b\" both give the name SEQ_AC_A_B_POS"},
        {"CLASS c-d 1\nCLASS c_d 1\nTEMPLATE c-d c_d\n",
         "in src.txt, class \"c-d\" and class \"c_d\" both give the name SEQ_AC_C_D_POS"},
        {"CLASS x 1\nDEFINE x - 1\nTEMPLATE x\n",
         "in src.txt, signal \"-\" of class \"x\" gives no name (it has no letter or digit)"},
        {"CLASS _ 1\nTEMPLATE _\n", "in src.txt, class \"_\" gives no name (it has no letter or digit)"},
    };
    for (const auto& [declarations, error] : cases) {
        SCOPED_TRACE(error);
        const std::unique_ptr<SEQ_PROGRAM> program = compiled(std::string("NUMBER\n") + declarations);
        EXPECT_PRINTS_AND_EXITS(field_layout(*program, "SEQ_AC", "AC", "f.h"), 1,
                                "Error: Cannot write \"f.h\": " + std::string(error) + "\n");
    }
}
