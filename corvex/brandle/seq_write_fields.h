// The field layouts of both ROMs (seq_field_layout.h) as a C header and as a
// SystemVerilog package, for firmware and testbenches that take words apart
// or put them together.
#ifndef SEQ_WRITE_FIELDS_H
#define SEQ_WRITE_FIELDS_H

class SEQ_OUTPUT_FILE;
class SEQ_PROGRAM;

/// The C header: one #define per number, the AC ROM's first.
void write_c_fields(SEQ_OUTPUT_FILE& file, const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program);

/// The SystemVerilog package, named after its file: one localparam per
/// number (the names of the C header), and a word type per ROM.
void write_sv_fields(SEQ_OUTPUT_FILE& file, const SEQ_PROGRAM& ac_program, const SEQ_PROGRAM& inst_program);

#endif
