// The hexadecimal formatter and the object records built from it.
#include "test_support.h"

TEST(SeqWriteRom, FormatHex)
{
    struct CASE {
        uint32_t size;
        uint64_t value;
        const char* digits;
        uint32_t sum;
    };
    const CASE cases[] = {
        {0, 0xFF, "", 0},
        {1, 0x1FF, "FF", 0xFF},  // only the low bytes are written
        {2, 5, "0005", 5},
        {2, 0xABC, "0ABC", 0x0A + 0xBC},
        {4, 0xDEADBEEF, "DEADBEEF", 0xDE + 0xAD + 0xBE + 0xEF},
        {8, 0x0123456789ABCDEF, "0123456789ABCDEF", 0x01 + 0x23 + 0x45 + 0x67 + 0x89 + 0xAB + 0xCD + 0xEF},
        {8, ~uint64_t{0}, "FFFFFFFFFFFFFFFF", 8 * 0xFF},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.digits);
        SEQ_TEXT_BUFFER text;
        text.append("0x");
        EXPECT_EQ(SEQ_PROGRAM::append_hex(text, c.size, c.value), c.sum);
        EXPECT_EQ(text.view(), "0x" + std::string(c.digits)) << "appended after what was there";
    }
    SEQ_TEXT_BUFFER text;
    EXPECT_CHECK_FAILS(SEQ_PROGRAM::append_hex(text, 9, 0), "size <= MAX_HEX_BYTES");
}

TEST(SeqWriteRom, HexDigitsOfAnyCountAndCase)
{
    struct CASE {
        uint32_t digits;
        uint64_t value;
        bool lower_case;
        const char* text;
    };
    const CASE cases[] = {
        {3, 0xABC, false, "ABC"},  // an odd count: a 12-bit word of a $readmemh image
        {1, 0x1F, false, "F"},
        {5, 0xABC, false, "00ABC"},
        {4, 0xBEEF, true, "beef"},
        {16, 0x0123456789ABCDEF, true, "0123456789abcdef"},
        {0, 7, false, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        SEQ_TEXT_BUFFER text;
        SEQ_PROGRAM::append_hex_digits(text, c.digits, c.value, c.lower_case);
        EXPECT_EQ(text.view(), c.text);
    }
    SEQ_TEXT_BUFFER text;
    EXPECT_CHECK_FAILS(SEQ_PROGRAM::append_hex_digits(text, 17, 0), "digits <= 2 * MAX_HEX_BYTES");
}

TEST(SeqWriteRom, HexRecords)
{
    struct CASE {
        uint32_t bytes;
        uint32_t address;
        uint32_t type;
        uint64_t value;
        const char* record;
    };
    const CASE cases[] = {
        {2, 5, 0, 0x1234, ":020005001234B3"},
        {2, 40, 0, 0, ":020028000000D6"},
        {8, 127, 0, 0x0123456789ABCDEF, ":08007F000123456789ABCDEFB9"},
        {2, 0, 0, 0xABC, ":020000000ABC38"},  // a 12-bit word: zero bits on top of the first byte
        {1, 0x12345, 0, 0x7, ":012345000790"},  // the address's low 16 bits
        {0, 0, 1, 0, ":00000001FF"},
        {0, 3, 0, 0, ":00000300FD"},
    };
    for (const CASE& c : cases) {
        SEQ_TEXT_BUFFER record;
        SEQ_PROGRAM::append_hex_record(record, c.bytes, c.address, c.type, c.value);
        EXPECT_EQ(record.view(), c.record);
    }
}
