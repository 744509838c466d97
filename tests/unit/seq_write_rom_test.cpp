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
        std::string text = "old text";
        EXPECT_EQ(SEQ_PROGRAM::format_hex(c.size, c.value, text), c.sum);
        EXPECT_EQ(text, c.digits);
    }
    std::string text;
    EXPECT_CHECK_FAILS(SEQ_PROGRAM::format_hex(9, 0, text), "size <= MAX_HEX_BYTES");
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
        EXPECT_EQ(SEQ_PROGRAM::make_hex_record(c.bytes, c.address, c.type, c.value), c.record);
    }
}
