// The C outputs: this program's section of the C header, and the
// ROM-initialisation source.
//
// Both open with the same licence block. Header macros come in the label
// tables' walking order, not in address order: the order is part of the
// format (see seq_name_table.h) and is not sorted here.
#include "cbl_ver.h"
#include "seq_diagnostics.h"
#include "seq_output_file.h"
#include "seq_program.h"

namespace {

// Line 2 is the product's copyright notice, filled in when written.
const char* const LICENCE_BLOCK[] = {
    "/*",
    nullptr,
    "",
    "SPDX-License-Identifier:    BSD-3-Clause",
    "",
    "Redistribution and use in source and binary forms, with or without",
    "modification, are permitted provided that the following conditions are met:",
    "    * Redistributions of source code must retain the above copyright",
    "      notice, this list of conditions and the following disclaimer.",
    "    * Redistributions in binary form must reproduce the above copyright",
    "      notice, this list of conditions and the following disclaimer in the",
    "      documentation and/or other materials provided with the distribution.",
    "    * Neither the name of the copyright holder nor the",
    "      names of its contributors may be used to endorse or promote products",
    "      derived from this software without specific prior written permission.",
    "",
    "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\" AND",
    "ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED",
    "WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE",
    "DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE FOR",
    "ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES",
    "(INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES;",
    "LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND",
    "ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT",
    "(INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS",
    "SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.",
    "*/",
};
static_assert(sizeof(LICENCE_BLOCK) / sizeof(LICENCE_BLOCK[0]) == 27, "the licence block has 27 lines");

void write_licence_block(SEQ_OUTPUT_FILE& file)
{
    for (const char* line : LICENCE_BLOCK) {
        file.write_line(line ? line : ver_get_copyright_string());
    }
}

/// The number of hexadecimal digits of `value` without leading zeros (1 for 0).
uint32_t significant_hex_digits(uint64_t value)
{
    uint32_t digits = 1;
    while (digits < 16 && (value >> (4 * digits)) != 0) {
        ++digits;
    }
    return digits;
}

} // namespace

void SEQ_PROGRAM::write_c_header(SEQ_OUTPUT_FILE& file) const
{
    RAVLIN_CHECK(m_compiled);
    RAVLIN_CHECK(file.is_open());
    const uint32_t address_bytes = (m_num_address_bits + 7) / 8;
    const uint32_t word_bytes = (m_memory_width + 7) / 8;
    print_info("Writing " + file.name() + " ...");

    write_licence_block(file);
    for (const auto& label : m_labels) {
        SEQ_TEXT_BUFFER& line = file.start_line();
        line.append("#define __RW_MGR_").append(label.m_key).append(" 0x");
        append_hex(line, address_bytes, label.m_value.m_address);
        file.end_line();
    }
    for (const auto& label : m_labels) {
        SEQ_TEXT_BUFFER& line = file.start_line();
        line.append("#define __RW_MGR_CONTENT_").append(label.m_key).append(" 0x");
        append_hex(line, word_bytes, label.m_value.m_word);
        file.end_line();
    }
    file.write_line("");
}

void SEQ_PROGRAM::write_rom_init(SEQ_OUTPUT_FILE& file, const std::string& array_name) const
{
    RAVLIN_CHECK(m_compiled);
    RAVLIN_CHECK(file.is_open());
    print_info("Writing " + file.name() + " ...");

    write_licence_block(file);
    const std::string count = std::to_string(m_instructions.size());
    file.write_line("#include \"sequencer_defines.h\"");
    file.write_line("#include \"cas_types.h\"");
    file.write_line("#if QRV_COMPAT_MODE || ENABLE_INST_ROM_WRITE");
    file.write_line("const cas_u32 " + array_name + "_size = " + count + ";");
    file.write_line("const cas_u32 " + array_name + "[" + count + "] = ");
    file.write_line("{");
    // Words wider than 32 bits keep all their digits, although the element
    // type is 32 bits wide.
    for (size_t i = 0; i < m_instructions.size(); ++i) {
        SEQ_TEXT_BUFFER& line = file.start_line();
        line.append("\t0x");
        append_hex_digits(line, significant_hex_digits(m_instructions[i]), m_instructions[i], true);
        if (i + 1 < m_instructions.size()) {
            line.append(',');
        }
        file.end_line();
    }
    file.write_line("};");
    file.write_line("#endif");
}
