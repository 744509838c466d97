// Field layouts of the sequencer's microcode ROMs, written by ravlin: do not edit.
//
// For each ROM: its address bits (_ADDRBITS), its depth in words (_DEPTH) and
// its word width in bits (_WIDTH). For each field of a word, most significant
// first: the field's lowest bit (_POS), its width (_WIDTH), its bits in place
// in the word (_MASK), the value of each of its signals, and the value of its
// default signal (_DEFAULT) when it has one. The field of a word w is
// (w & <field>_MASK) >> <field>_POS.
package p;
  // verilator lint_off UNUSEDPARAM

  // AC ROM
  localparam int SEQ_AC_ADDRBITS = 6;
  localparam int SEQ_AC_DEPTH = 40;
  localparam int SEQ_AC_WIDTH = 0;

  // Instruction ROM
  localparam int SEQ_INST_ADDRBITS = 7;
  localparam int SEQ_INST_DEPTH = 128;
  localparam int SEQ_INST_WIDTH = 64;
  typedef logic [63:0] seq_inst_word_t;

  // Field w: bits 63 to 0
  localparam int SEQ_INST_W_POS = 0;
  localparam int SEQ_INST_W_WIDTH = 64;
  localparam logic [63:0] SEQ_INST_W_MASK = 64'hFFFFFFFFFFFFFFFF;
  localparam logic [63:0] SEQ_INST_W_LOW = 64'hFFFFFFFFFFFFFFF0;
  localparam logic [63:0] SEQ_INST_W_HIGH = 64'hFFFFFFFFFFFFFFFF;
  localparam logic [63:0] SEQ_INST_W_DEFAULT = SEQ_INST_W_LOW;

  // verilator lint_on UNUSEDPARAM
endpackage
