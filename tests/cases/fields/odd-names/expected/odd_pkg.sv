// Field layouts of the sequencer's microcode ROMs, written by ravlin: do not edit.
//
// For each ROM: its address bits (_ADDRBITS), its depth in words (_DEPTH) and
// its word width in bits (_WIDTH). For each field of a word, most significant
// first: the field's lowest bit (_POS), its width (_WIDTH), its bits in place
// in the word (_MASK), the value of each of its signals, and the value of its
// default signal (_DEFAULT) when it has one. The field of a word w is
// (w & <field>_MASK) >> <field>_POS.
package odd_pkg;
  // verilator lint_off UNUSEDPARAM

  // AC ROM
  localparam int SEQ_AC_ADDRBITS = 6;
  localparam int SEQ_AC_DEPTH = 40;
  localparam int SEQ_AC_WIDTH = 5;
  typedef logic [4:0] seq_ac_word_t;

  // Field cmd-bus: bits 4 to 2
  localparam int SEQ_AC_CMD_BUS_POS = 2;
  localparam int SEQ_AC_CMD_BUS_WIDTH = 3;
  localparam logic [4:0] SEQ_AC_CMD_BUS_MASK = 5'h1C;
  localparam logic [2:0] SEQ_AC_CMD_BUS_NOP = 3'h7;
  localparam logic [2:0] SEQ_AC_CMD_BUS_RD_AUTO = 3'h5;  // Rd-Auto
  localparam logic [2:0] SEQ_AC_CMD_BUS_INT = 3'h1;
  localparam logic [2:0] SEQ_AC_CMD_BUS_M_DULO = 3'h2;  // m??dulo
  localparam logic [2:0] SEQ_AC_CMD_BUS_DEFAULT = SEQ_AC_CMD_BUS_NOP;

  // Field __bank__: bits 1 to 0
  localparam int SEQ_AC_BANK_POS = 0;
  localparam int SEQ_AC_BANK_WIDTH = 2;
  localparam logic [4:0] SEQ_AC_BANK_MASK = 5'h03;
  localparam logic [1:0] SEQ_AC_BANK_B0 = 2'h0;
  localparam logic [1:0] SEQ_AC_BANK_B_1 = 2'h1;  // b* /1
  localparam logic [1:0] SEQ_AC_BANK_B_2 = 2'h2;  // b__2
  localparam logic [1:0] SEQ_AC_BANK_DEFAULT = SEQ_AC_BANK_B0;

  // Instruction ROM
  localparam int SEQ_INST_ADDRBITS = 7;
  localparam int SEQ_INST_DEPTH = 128;
  localparam int SEQ_INST_WIDTH = 7;
  typedef logic [6:0] seq_inst_word_t;

  // Field module: bit 6
  localparam int SEQ_INST_MODULE_POS = 6;
  localparam int SEQ_INST_MODULE_WIDTH = 1;
  localparam logic [6:0] SEQ_INST_MODULE_MASK = 7'h40;
  localparam logic [0:0] SEQ_INST_MODULE_BOOL = 1'h1;  // _Bool
  localparam logic [0:0] SEQ_INST_MODULE_ENDMODULE = 1'h0;
  localparam logic [0:0] SEQ_INST_MODULE_DEFAULT = SEQ_INST_MODULE_ENDMODULE;

  // Field ac: bits 5 to 0, no default signal
  localparam int SEQ_INST_AC_POS = 0;
  localparam int SEQ_INST_AC_WIDTH = 6;
  localparam logic [6:0] SEQ_INST_AC_MASK = 7'h3F;
  localparam logic [5:0] SEQ_INST_AC_IDLE = 6'h00;
  localparam logic [5:0] SEQ_INST_AC_READ = 6'h01;

  // verilator lint_on UNUSEDPARAM
endpackage
