// The Verilog header: the address of every instruction label as a text
// macro, for example `define __RW_MGR_IDLE 7'h05. The width before 'h is the
// program's address width, not the number of digits after it.
#include "seq_diagnostics.h"
#include "seq_output_file.h"
#include "seq_program.h"

void SEQ_PROGRAM::write_verilog_header(SEQ_OUTPUT_FILE& file) const
{
    RAVLIN_CHECK(m_compiled);
    RAVLIN_CHECK(file.is_open());
    const uint32_t address_bytes = (m_num_address_bits + 7) / 8;
    const std::string width = std::to_string(m_num_address_bits);
    print_info("Writing " + file.name() + " ...");

    for (const auto& label : m_labels) {
        SEQ_TEXT_BUFFER& line = file.start_line();
        line.append("`define __RW_MGR_").append(label.m_key).append(" ").append(width).append("'h");
        append_hex(line, address_bytes, label.m_value.m_address);
        file.end_line();
    }
    file.write_line("");
}
