// Loads the tester's ROMs as a simulation does, into memories typed by the
// package the build writes (sequencer_pkg.sv), and takes the instruction
// words apart with its field positions. Run it in the build folder, where
// the $readmemh images are.
module rom_check;
  import sequencer_pkg::*;

  seq_ac_word_t   ac_rom   [0:SEQ_AC_DEPTH-1];
  seq_inst_word_t inst_rom [0:SEQ_INST_DEPTH-1];
  logic [SEQ_INST_AC_WIDTH-1:0] ac;

  initial begin
    $readmemh("sequencer_ac.mem", ac_rom);
    $readmemh("sequencer_inst.mem", inst_rom);
    for (int address = 0; address < 4; address++) begin
      ac = inst_rom[address][SEQ_INST_AC_POS +: SEQ_INST_AC_WIDTH];
      $display("instruction %0d: jump %b, AC word %0d, command %b", address,
               inst_rom[address][SEQ_INST_JUMP_POS +: SEQ_INST_JUMP_WIDTH], ac,
               ac_rom[ac][SEQ_AC_CMD_POS +: SEQ_AC_CMD_WIDTH]);
    end
    $finish;
  end
endmodule
