// Text of the HTML report: escaping, shortening and numbers.
#include "seq_report.h"

#include "seq_diagnostics.h"
#include "seq_program.h"

namespace {

/// U+FFFD, the replacement character, in UTF-8.
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/// The length of the valid UTF-8 sequence at `at` (1 to 4), with its code
/// point; 0 when the bytes there are not one (overlong forms, surrogates and
/// code points past U+10FFFF are not).
size_t utf8_sequence(std::string_view text, size_t at, uint32_t& code_point)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;   // the second byte's range, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[at + i]);
        if (!is_continuation(c) || (i == 1 && (c < low || c > high))) {
            return 0;
        }
        code_point = (code_point << 6) | (c & 0x3F);
    }
    return length;
}

/// Characters a page must not hold: controls other than tab, line feed and
/// carriage return, and the noncharacters.
bool is_forbidden(uint32_t code_point)
{
    if (code_point == '\t' || code_point == '\n' || code_point == '\r') {
        return false;
    }
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
           (code_point >= 0xFDD0 && code_point <= 0xFDEF) || (code_point & 0xFFFE) == 0xFFFE;
}

} // namespace

std::string html_text(std::string_view text)
{
    std::string html;
    html.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        uint32_t code_point = 0;
        const size_t length = utf8_sequence(text, at, code_point);
        if (length == 0 || is_forbidden(code_point)) {
            html += REPLACEMENT;
            at += length == 0 ? 1 : length;
            continue;
        }
        switch (code_point) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        default: html.append(text.substr(at, length));
        }
        at += length;
    }
    return html;
}

size_t shown_length(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) {
        uint32_t code_point = 0;
        const size_t length = utf8_sequence(text, at, code_point);
        at += length == 0 ? 1 : length;
    }
    return count;
}

std::string shorten(std::string_view text, size_t length)
{
    if (shown_length(text) <= length) {
        return std::string(text);
    }
    if (length == 0) {
        return std::string();
    }
    size_t at = 0;
    for (size_t kept = 0; kept + 1 < length && at < text.size(); ++kept) {
        uint32_t code_point = 0;
        const size_t sequence = utf8_sequence(text, at, code_point);
        at += sequence == 0 ? 1 : sequence;
    }
    return std::string(text.substr(0, at)) + "\xE2\x80\xA6";  // "…"
}

std::string hex_value(uint64_t value, uint32_t bits)
{
    SEQ_TEXT_BUFFER digits;
    SEQ_PROGRAM::append_hex_digits(digits, bits <= 4 ? 1 : (bits + 3) / 4, value);
    return "0x" + std::string(digits.view());
}

std::string binary_value(uint64_t value, uint32_t bits)
{
    std::string text;
    for (uint32_t bit = bits; bit-- > 0;) {
        text += (value >> bit) & 1 ? '1' : '0';
    }
    return text;
}

std::string bit_range(uint32_t high, uint32_t low)
{
    return high == low ? std::to_string(high) : std::to_string(high) + ":" + std::to_string(low);
}

std::string word_id(const SEQ_REPORT_ROM& rom, uint32_t address) { return rom.m_id + "-" + std::to_string(address); }

std::string word_name(const SEQ_REPORT_ROM& rom, uint32_t address)
{
    if (address < rom.m_labels.size() && !rom.m_labels[address].empty()) {
        return std::string(rom.m_labels[address]);
    }
    return hex_value(address, rom.m_program.m_num_address_bits);
}
