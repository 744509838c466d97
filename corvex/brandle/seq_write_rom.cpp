// The ROM images and the map listing, and the hexadecimal formatting that
// every writer shares.
//
// Both images have one entry per ROM word, capacity and not program length:
// words past the last instruction are written as 0. The object-record image
// is word-addressed: a record's address field is the word's index (not a
// byte offset), so consecutive records advance by 1 whatever the word size,
// the form memory-initialisation flows read. The $readmemh image is the same
// words as bare hexadecimal, one per line, for simulators. The map mirrors the
// record image address by address, with the source line of each word.
#include "seq_diagnostics.h"
#include "seq_output_file.h"
#include "seq_program.h"

#include <cstdio>

namespace {

constexpr uint32_t DATA_RECORD = 0;
constexpr uint32_t END_RECORD = 1;
constexpr uint32_t MAX_HEX_BYTES = 8;

uint32_t bytes_for_bits(uint32_t bits) { return (bits + 7) / 8; }

/// The three map lines of one address.
void write_map_entry(SEQ_OUTPUT_FILE& map, uint32_t address, std::string_view text, std::string_view record)
{
    SEQ_TEXT_BUFFER& line = map.start_line();
    line.append("0x");
    SEQ_PROGRAM::append_hex(line, 2, address);
    line.append(" :");
    map.end_line();
    map.start_line().append('\t').append(text);
    map.end_line();
    map.start_line().append('\t').append(record);
    map.end_line();
}

/// N x 100 / M as a text stream prints a double by default: at most six
/// significant digits, no trailing zeros (0, 32.5, 2.34375, 100).
std::string format_percent(size_t count, uint32_t capacity)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(count) * 100 / capacity);
    return text;
}

} // namespace

void SEQ_PROGRAM::append_hex_digits(SEQ_TEXT_BUFFER& text, uint32_t digits, uint64_t value, bool lower_case)
{
    RAVLIN_CHECK(digits <= 2 * MAX_HEX_BYTES);
    const char* const letters = lower_case ? "0123456789abcdef" : "0123456789ABCDEF";
    // Last digit first: each takes the low four bits of what is left.
    char* const out = text.extend(digits);
    for (uint32_t i = digits; i > 0; --i, value >>= 4) {
        out[i - 1] = letters[value & 0xF];
    }
}

uint32_t SEQ_PROGRAM::append_hex(SEQ_TEXT_BUFFER& text, uint32_t size, uint64_t value)
{
    RAVLIN_CHECK(size <= MAX_HEX_BYTES);
    append_hex_digits(text, 2 * size, value);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) {
        sum += static_cast<uint32_t>(value >> (8 * i)) & 0xFF;
    }
    return sum;
}

void SEQ_PROGRAM::append_hex_record(SEQ_TEXT_BUFFER& text, uint32_t byte_count, uint32_t address, uint32_t type,
                                    uint64_t value)
{
    text.append(':');
    uint32_t total = append_hex(text, 1, byte_count);
    total += append_hex(text, 2, address);
    total += append_hex(text, 1, type);
    total += append_hex(text, byte_count, value);
    const uint32_t checksum = total + append_hex(text, 1, (0u - total) & 0xFF);
    // Fixed report text, with the 64-bit type's old name.
    RAVLIN_CHECK_TEXT((checksum & ((uint64_t{1} << 8) - 1)) == 0, "(checksum & (((QWORD)1 << 8) - 1)) == 0");
}

void SEQ_PROGRAM::write_rom_mem(SEQ_OUTPUT_FILE& file, const std::string& rom) const
{
    RAVLIN_CHECK(m_compiled);
    RAVLIN_CHECK(file.is_open());
    print_info("Writing " + file.name() + " ...");

    // The file names no source: any name is safe in a simulator's memory file.
    file.write_line("// " + rom + " ROM for $readmemh: " + std::to_string(m_rom_num_words) + " words of " +
                    std::to_string(m_memory_width) + " bits, address 0 first");
    const uint32_t digits = m_memory_width > 4 ? (m_memory_width + 3) / 4 : 1;
    for (uint32_t address = 0; address < m_rom_num_words; ++address) {
        const uint64_t word = address < m_instructions.size() ? m_instructions[address] : 0;
        append_hex_digits(file.start_line(), digits, word);
        file.end_line();
    }
}

void SEQ_PROGRAM::write_rom(SEQ_OUTPUT_FILE& file, SEQ_OUTPUT_FILE& map, bool map_named) const
{
    RAVLIN_CHECK(m_compiled);
    RAVLIN_CHECK(file.is_open());
    const uint32_t bytes = bytes_for_bits(m_memory_width);

    if (map_named) {
        // Asked for by name: opened with the other outputs, and closed with them.
        RAVLIN_CHECK(map.is_open());
        print_info("Writing " + map.name() + " ...");
    } else if (!map.open()) {
        // The map is a listing for people; the ROM image is still written in full.
        print_warning(map.open_failure());
    }
    print_info("Writing " + file.name() + " ...");

    const size_t count = m_instructions.size();
    if (map.is_open()) {
        map.write_line("Info: Memory width: " + std::to_string(m_memory_width) + " bits (" + std::to_string(bytes) +
                       " bytes)");
        map.write_line("Info: Generated " + std::to_string(count) + " words out of " +
                       std::to_string(m_rom_num_words) + " (" + format_percent(count, m_rom_num_words) + "%)");
        map.write_line("Info: Port mapping:");
        uint32_t low = 0;
        for (auto it = m_template.rbegin(); it != m_template.rend(); ++it) {
            const uint32_t high = low + (*it)->m_width - 1;
            SEQ_TEXT_BUFFER& line = map.start_line();
            line.append("\tInfo: ").append((*it)->m_name).append(" -> [ ").append(std::to_string(high));
            line.append(" : ").append(std::to_string(low)).append(" ]");
            map.end_line();
            low = high + 1;
        }
        map.write_line("");
    }

    RAVLIN_CHECK(m_instructions.size() <= ((size_t)m_rom_num_words));
    for (uint32_t address = 0; address < m_rom_num_words; ++address) {
        const bool used = address < count;
        SEQ_TEXT_BUFFER& record = file.start_line();
        append_hex_record(record, bytes, address, DATA_RECORD, used ? m_instructions[address] : 0);
        if (map.is_open()) {
            write_map_entry(map, address, used ? m_tokenizer->get_raw_line(m_instruction_lines[address]) : "__EMPTY",
                            record.view());
        }
        file.end_line();
    }

    SEQ_TEXT_BUFFER& end_record = file.start_line();
    append_hex_record(end_record, 0, 0, END_RECORD, 0);
    if (map.is_open()) {
        write_map_entry(map, m_rom_num_words, "__EOF", end_record.view());
    }
    file.end_line();
    if (!map_named && map.is_open()) {
        if (!map.close()) {
            // The earlier map stays in place rather than a cut-off one.
            map.discard();
            print_warning("Cannot write " + quoted(map.name()));
        }
    }
}
