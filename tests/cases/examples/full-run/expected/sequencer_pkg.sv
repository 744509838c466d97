// Field layouts of the sequencer's microcode ROMs, written by ravlin: do not edit.
//
// For each ROM: its address bits (_ADDRBITS), its depth in words (_DEPTH) and
// its word width in bits (_WIDTH). For each field of a word, most significant
// first: the field's lowest bit (_POS), its width (_WIDTH), its bits in place
// in the word (_MASK), the value of each of its signals, and the value of its
// default signal (_DEFAULT) when it has one. The field of a word w is
// (w & <field>_MASK) >> <field>_POS.
package sequencer_pkg;
  // verilator lint_off UNUSEDPARAM

  // AC ROM
  localparam int SEQ_AC_ADDRBITS = 6;
  localparam int SEQ_AC_DEPTH = 40;
  localparam int SEQ_AC_WIDTH = 20;
  typedef logic [19:0] seq_ac_word_t;

  // Field cmd: bits 19 to 17
  localparam int SEQ_AC_CMD_POS = 17;
  localparam int SEQ_AC_CMD_WIDTH = 3;
  localparam logic [19:0] SEQ_AC_CMD_MASK = 20'hE0000;
  localparam logic [2:0] SEQ_AC_CMD_NOP = 3'h7;
  localparam logic [2:0] SEQ_AC_CMD_ACT = 3'h3;
  localparam logic [2:0] SEQ_AC_CMD_RD = 3'h5;
  localparam logic [2:0] SEQ_AC_CMD_WR = 3'h4;
  localparam logic [2:0] SEQ_AC_CMD_PRE = 3'h2;
  localparam logic [2:0] SEQ_AC_CMD_REF = 3'h1;
  localparam logic [2:0] SEQ_AC_CMD_MRS = 3'h0;
  localparam logic [2:0] SEQ_AC_CMD_ZQC = 3'h6;
  localparam logic [2:0] SEQ_AC_CMD_DEFAULT = SEQ_AC_CMD_NOP;

  // Field cs: bit 16
  localparam int SEQ_AC_CS_POS = 16;
  localparam int SEQ_AC_CS_WIDTH = 1;
  localparam logic [19:0] SEQ_AC_CS_MASK = 20'h10000;
  localparam logic [0:0] SEQ_AC_CS_SEL = 1'h0;
  localparam logic [0:0] SEQ_AC_CS_DESEL = 1'h1;
  localparam logic [0:0] SEQ_AC_CS_DEFAULT = SEQ_AC_CS_DESEL;

  // Field odt: bit 15
  localparam int SEQ_AC_ODT_POS = 15;
  localparam int SEQ_AC_ODT_WIDTH = 1;
  localparam logic [19:0] SEQ_AC_ODT_MASK = 20'h08000;
  localparam logic [0:0] SEQ_AC_ODT_ODT_ON = 1'h1;
  localparam logic [0:0] SEQ_AC_ODT_ODT_OFF = 1'h0;
  localparam logic [0:0] SEQ_AC_ODT_DEFAULT = SEQ_AC_ODT_ODT_OFF;

  // Field bank: bits 14 to 12
  localparam int SEQ_AC_BANK_POS = 12;
  localparam int SEQ_AC_BANK_WIDTH = 3;
  localparam logic [19:0] SEQ_AC_BANK_MASK = 20'h07000;
  localparam logic [2:0] SEQ_AC_BANK_B0 = 3'h0;
  localparam logic [2:0] SEQ_AC_BANK_B1 = 3'h1;
  localparam logic [2:0] SEQ_AC_BANK_B2 = 3'h2;
  localparam logic [2:0] SEQ_AC_BANK_B3 = 3'h3;
  localparam logic [2:0] SEQ_AC_BANK_DEFAULT = SEQ_AC_BANK_B0;

  // Field addr: bits 11 to 4
  localparam int SEQ_AC_ADDR_POS = 4;
  localparam int SEQ_AC_ADDR_WIDTH = 8;
  localparam logic [19:0] SEQ_AC_ADDR_MASK = 20'h00FF0;
  localparam logic [7:0] SEQ_AC_ADDR_COL0 = 8'h00;
  localparam logic [7:0] SEQ_AC_ADDR_AP = 8'h04;
  localparam logic [7:0] SEQ_AC_ADDR_MR0 = 8'h09;
  localparam logic [7:0] SEQ_AC_ADDR_MR1 = 8'h04;
  localparam logic [7:0] SEQ_AC_ADDR_MR2 = 8'h02;
  localparam logic [7:0] SEQ_AC_ADDR_MR3 = 8'h00;
  localparam logic [7:0] SEQ_AC_ADDR_ZQ_LONG = 8'h04;
  localparam logic [7:0] SEQ_AC_ADDR_DEFAULT = SEQ_AC_ADDR_COL0;

  // Field dm: bits 3 to 0
  localparam int SEQ_AC_DM_POS = 0;
  localparam int SEQ_AC_DM_WIDTH = 4;
  localparam logic [19:0] SEQ_AC_DM_MASK = 20'h0000F;
  localparam logic [3:0] SEQ_AC_DM_MASK_NONE = 4'hC;
  localparam logic [3:0] SEQ_AC_DM_MASK_LOW = 4'hD;
  localparam logic [3:0] SEQ_AC_DM_MASK_ALL = 4'hF;
  localparam logic [3:0] SEQ_AC_DM_DEFAULT = SEQ_AC_DM_MASK_NONE;

  // Instruction ROM
  localparam int SEQ_INST_ADDRBITS = 7;
  localparam int SEQ_INST_DEPTH = 128;
  localparam int SEQ_INST_WIDTH = 18;
  typedef logic [17:0] seq_inst_word_t;

  // Field jump: bits 17 to 15
  localparam int SEQ_INST_JUMP_POS = 15;
  localparam int SEQ_INST_JUMP_WIDTH = 3;
  localparam logic [17:0] SEQ_INST_JUMP_MASK = 18'h38000;
  localparam logic [2:0] SEQ_INST_JUMP_NEXT = 3'h0;
  localparam logic [2:0] SEQ_INST_JUMP_JUMP_A = 3'h1;
  localparam logic [2:0] SEQ_INST_JUMP_JUMP_B = 3'h2;
  localparam logic [2:0] SEQ_INST_JUMP_LOOP_A = 3'h3;
  localparam logic [2:0] SEQ_INST_JUMP_LOOP_B = 3'h4;
  localparam logic [2:0] SEQ_INST_JUMP_RETURN = 3'h5;
  localparam logic [2:0] SEQ_INST_JUMP_WAIT = 3'h6;
  localparam logic [2:0] SEQ_INST_JUMP_HALT = 3'h7;
  localparam logic [2:0] SEQ_INST_JUMP_DEFAULT = SEQ_INST_JUMP_NEXT;

  // Field count: bits 14 to 13
  localparam int SEQ_INST_COUNT_POS = 13;
  localparam int SEQ_INST_COUNT_WIDTH = 2;
  localparam logic [17:0] SEQ_INST_COUNT_MASK = 18'h06000;
  localparam logic [1:0] SEQ_INST_COUNT_CNT_NONE = 2'h0;
  localparam logic [1:0] SEQ_INST_COUNT_CNT0 = 2'h1;
  localparam logic [1:0] SEQ_INST_COUNT_CNT1 = 2'h2;
  localparam logic [1:0] SEQ_INST_COUNT_CNT2 = 2'h3;
  localparam logic [1:0] SEQ_INST_COUNT_DEFAULT = SEQ_INST_COUNT_CNT_NONE;

  // Field rden: bit 12
  localparam int SEQ_INST_RDEN_POS = 12;
  localparam int SEQ_INST_RDEN_WIDTH = 1;
  localparam logic [17:0] SEQ_INST_RDEN_MASK = 18'h01000;
  localparam logic [0:0] SEQ_INST_RDEN_RD_EN = 1'h1;
  localparam logic [0:0] SEQ_INST_RDEN_RD_OFF = 1'h0;
  localparam logic [0:0] SEQ_INST_RDEN_DEFAULT = SEQ_INST_RDEN_RD_OFF;

  // Field wren: bit 11
  localparam int SEQ_INST_WREN_POS = 11;
  localparam int SEQ_INST_WREN_WIDTH = 1;
  localparam logic [17:0] SEQ_INST_WREN_MASK = 18'h00800;
  localparam logic [0:0] SEQ_INST_WREN_WR_EN = 1'h1;
  localparam logic [0:0] SEQ_INST_WREN_WR_OFF = 1'h0;
  localparam logic [0:0] SEQ_INST_WREN_DEFAULT = SEQ_INST_WREN_WR_OFF;

  // Field pattern: bits 10 to 7
  localparam int SEQ_INST_PATTERN_POS = 7;
  localparam int SEQ_INST_PATTERN_WIDTH = 4;
  localparam logic [17:0] SEQ_INST_PATTERN_MASK = 18'h00780;
  localparam logic [3:0] SEQ_INST_PATTERN_PAT_ZERO = 4'hC;
  localparam logic [3:0] SEQ_INST_PATTERN_PAT_55 = 4'hD;
  localparam logic [3:0] SEQ_INST_PATTERN_PAT_AA = 4'hE;
  localparam logic [3:0] SEQ_INST_PATTERN_PAT_ONES = 4'hF;
  localparam logic [3:0] SEQ_INST_PATTERN_DEFAULT = SEQ_INST_PATTERN_PAT_ZERO;

  // Field check: bit 6
  localparam int SEQ_INST_CHECK_POS = 6;
  localparam int SEQ_INST_CHECK_WIDTH = 1;
  localparam logic [17:0] SEQ_INST_CHECK_MASK = 18'h00040;
  localparam logic [0:0] SEQ_INST_CHECK_CMP_OFF = 1'h0;
  localparam logic [0:0] SEQ_INST_CHECK_CMP_ON = 1'h1;
  localparam logic [0:0] SEQ_INST_CHECK_DEFAULT = SEQ_INST_CHECK_CMP_OFF;

  // Field ac: bits 5 to 0, no default signal
  localparam int SEQ_INST_AC_POS = 0;
  localparam int SEQ_INST_AC_WIDTH = 6;
  localparam logic [17:0] SEQ_INST_AC_MASK = 18'h0003F;
  localparam logic [5:0] SEQ_INST_AC_AC_IDLE = 6'h00;
  localparam logic [5:0] SEQ_INST_AC_AC_DESELECT = 6'h01;
  localparam logic [5:0] SEQ_INST_AC_AC_ACT_B0 = 6'h02;
  localparam logic [5:0] SEQ_INST_AC_AC_ACT_B1 = 6'h03;
  localparam logic [5:0] SEQ_INST_AC_AC_ACT_B2 = 6'h04;
  localparam logic [5:0] SEQ_INST_AC_AC_ACT_B3 = 6'h05;
  localparam logic [5:0] SEQ_INST_AC_AC_RD_B0 = 6'h06;
  localparam logic [5:0] SEQ_INST_AC_AC_RD_B1 = 6'h07;
  localparam logic [5:0] SEQ_INST_AC_AC_RD_B2 = 6'h08;
  localparam logic [5:0] SEQ_INST_AC_AC_RD_B3 = 6'h09;
  localparam logic [5:0] SEQ_INST_AC_AC_RD_AP = 6'h0A;
  localparam logic [5:0] SEQ_INST_AC_AC_RD_ODT = 6'h0B;
  localparam logic [5:0] SEQ_INST_AC_AC_WR_B0 = 6'h0C;
  localparam logic [5:0] SEQ_INST_AC_AC_WR_B1 = 6'h0D;
  localparam logic [5:0] SEQ_INST_AC_AC_WR_B2 = 6'h0E;
  localparam logic [5:0] SEQ_INST_AC_AC_WR_B3 = 6'h0F;
  localparam logic [5:0] SEQ_INST_AC_AC_WR_AP = 6'h10;
  localparam logic [5:0] SEQ_INST_AC_AC_WR_MASKED = 6'h11;
  localparam logic [5:0] SEQ_INST_AC_AC_WR_NODATA = 6'h12;
  localparam logic [5:0] SEQ_INST_AC_AC_PRE_B0 = 6'h13;
  localparam logic [5:0] SEQ_INST_AC_AC_PRE_ALL = 6'h14;
  localparam logic [5:0] SEQ_INST_AC_AC_REF = 6'h15;
  localparam logic [5:0] SEQ_INST_AC_AC_MRS0 = 6'h16;
  localparam logic [5:0] SEQ_INST_AC_AC_MRS1 = 6'h17;
  localparam logic [5:0] SEQ_INST_AC_AC_MRS2 = 6'h18;
  localparam logic [5:0] SEQ_INST_AC_AC_MRS3 = 6'h19;
  localparam logic [5:0] SEQ_INST_AC_AC_ZQCL = 6'h1A;
  localparam logic [5:0] SEQ_INST_AC_AC_ODT_HOLD = 6'h1D;
  localparam logic [5:0] SEQ_INST_AC_AC_LAST = 6'h1E;

  // verilator lint_on UNUSEDPARAM
endpackage
