// The Verilog header: the address of every instruction label as a text
// macro, for example `define __RW_MGR_IDLE 7'h05. The width before 'h is the
// program's address width, not the number of digits after it.
#include "seq_diagnostics.h"
#include "seq_output.h"
#include "seq_program.h"

void SEQ_PROGRAM::write_verilog_header(std::ofstream& file, const std::string& file_name) const
{
    RAVLIN_CHECK(m_compiled);
    RAVLIN_CHECK(file.is_open());
    const uint32_t address_bytes = (m_num_address_bits + 7) / 8;
    const std::string width = std::to_string(m_num_address_bits);
    print_info("Writing " + file_name + " ...");

    for (const auto& label : m_label_addresses) {
        write_line(file, "`define __RW_MGR_" + label.m_key + " " + width + "'h" + format_hex(address_bytes, label.m_value));
    }
    write_line(file, "");
}
