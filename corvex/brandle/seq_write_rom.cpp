// The ROM image and its map listing, and the hexadecimal formatting that
// every writer shares.
//
// The image has one record per ROM word, capacity and not program length:
// words past the last instruction are written as 0. A record's address field
// is the word's index (not a byte offset), so consecutive records advance by
// 1 whatever the word size. The map mirrors the image address by address,
// with the source line that produced each word.
#include "seq_diagnostics.h"
#include "seq_output.h"
#include "seq_program.h"

#include <sstream>

namespace {

constexpr uint32_t DATA_RECORD = 0;
constexpr uint32_t END_RECORD = 1;
constexpr uint32_t MAX_HEX_BYTES = 8;

uint32_t bytes_for_bits(uint32_t bits) { return (bits + 7) / 8; }

/// The three map lines of one address.
void write_map_entry(std::ofstream& map, uint32_t address, std::string_view text, std::string_view record)
{
    write_line(map, "0x" + SEQ_PROGRAM::format_hex(2, address) + " :");
    write_line(map, std::string("\t").append(text));
    write_line(map, std::string("\t").append(record));
}

} // namespace

uint32_t SEQ_PROGRAM::format_hex(uint32_t size, uint64_t value, std::string& buf)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    RAVLIN_CHECK(size <= MAX_HEX_BYTES);
    buf.clear();
    uint32_t sum = 0;
    for (uint32_t i = size; i-- > 0;) {
        const uint32_t byte = static_cast<uint32_t>(value >> (8 * i)) & 0xFF;
        buf += DIGITS[byte >> 4];
        buf += DIGITS[byte & 0xF];
        sum += byte;
    }
    RAVLIN_CHECK(buf.length() == 2 * size);
    return sum;
}

std::string SEQ_PROGRAM::format_hex(uint32_t size, uint64_t value)
{
    std::string text;
    format_hex(size, value, text);
    return text;
}

std::string SEQ_PROGRAM::make_hex_record(uint32_t byte_count, uint32_t address, uint32_t type, uint64_t value)
{
    std::string record = ":";
    std::string field;
    uint32_t total = format_hex(1, byte_count, field);
    record += field;
    total += format_hex(2, address, field);
    record += field;
    total += format_hex(1, type, field);
    record += field;
    total += format_hex(byte_count, value, field);
    record += field;
    const uint32_t checksum = total + format_hex(1, (0u - total) & 0xFF, field);
    record += field;
    RAVLIN_CHECK_TEXT((checksum & ((uint64_t{1} << 8) - 1)) == 0, "(checksum & (((QWORD)1 << 8) - 1)) == 0");
    return record;
}

void SEQ_PROGRAM::write_rom(std::ofstream& file, const std::string& file_name, const std::string& map_file_name) const
{
    RAVLIN_CHECK(m_compiled);
    RAVLIN_CHECK(file.is_open());
    const uint32_t bytes = bytes_for_bits(m_memory_width);

    std::ofstream map(map_file_name, std::ios::out | std::ios::trunc);
    if (!map.is_open()) {
        // The map is a listing for people; the ROM image is still written in full.
        print_warning("Cannot open \"" + map_file_name + "\" for writing");
    }
    print_info("Writing " + file_name + " ...");

    const size_t count = m_instructions.size();
    if (map.is_open()) {
        std::ostringstream percent;
        percent << static_cast<double>(count) * 100 / m_rom_num_words;
        write_line(map, "Info: Memory width: " + std::to_string(m_memory_width) + " bits (" + std::to_string(bytes) +
                            " bytes)");
        write_line(map, "Info: Generated " + std::to_string(count) + " words out of " +
                            std::to_string(m_rom_num_words) + " (" + percent.str() + "%)");
        write_line(map, "Info: Port mapping:");
        uint32_t low = 0;
        for (auto it = m_template.rbegin(); it != m_template.rend(); ++it) {
            const uint32_t high = low + (*it)->m_width - 1;
            write_line(map, "\tInfo: " + (*it)->m_name + " -> [ " + std::to_string(high) + " : " +
                                std::to_string(low) + " ]");
            low = high + 1;
        }
        write_line(map, "");
    }

    RAVLIN_CHECK(m_instructions.size() <= ((size_t)m_rom_num_words));
    for (uint32_t address = 0; address < m_rom_num_words; ++address) {
        const bool used = address < count;
        const std::string record = make_hex_record(bytes, address, DATA_RECORD, used ? m_instructions[address] : 0);
        write_line(file, record);
        if (map.is_open()) {
            write_map_entry(map, address, used ? m_tokenizer->get_raw_line(m_instruction_lines[address]) : "__EMPTY",
                            record);
        }
    }

    const std::string end_record = make_hex_record(0, 0, END_RECORD, 0);
    write_line(file, end_record);
    if (map.is_open()) {
        write_map_entry(map, m_rom_num_words, "__EOF", end_record);
        map.close();
        if (map.fail()) {
            print_warning("Cannot write \"" + map_file_name + "\"");
        }
    }
}
