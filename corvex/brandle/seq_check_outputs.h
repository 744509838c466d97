// Warnings about outputs that their consumers would reject or silently
// change: checked once both programs have compiled, before anything is
// written. The run goes on (under -Werror they are errors).
//
//   - a label whose macro name in the C header is not a C identifier (only
//     letters, digits and "_"), or, for an instruction label, whose macro in
//     the Verilog header is not a Verilog macro name: gcc stops at
//     "#define __RW_MGR_I-WR-PRE", a Verilog tool reads it as the macro
//     __RW_MGR_I with the text "-WR-PRE 7'h09";
//   - a label name in both programs, or a label "CONTENT_<name>" beside a
//     label <name>: the C header defines one macro twice;
//   - a ROM-init source of words wider than its 32-bit array elements, which
//     a C compiler cuts to their low 32 bits;
//   - a ROM-init source of a program with no instructions: an array of no
//     elements, which ISO C does not allow.
#ifndef SEQ_CHECK_OUTPUTS_H
#define SEQ_CHECK_OUTPUTS_H

#include <string>

class SEQ_PROGRAM;

/// Reports the warnings above. `ac_rom_init` and `inst_rom_init` are the
/// names of the ROM-init sources asked for; empty when not asked for.
void check_outputs(const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program, const std::string& ac_rom_init,
                   const std::string& inst_rom_init);

#endif
