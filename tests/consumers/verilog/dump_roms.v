// Loads the example's two $readmemh images into memories of the ROMs' word
// widths (AC_WIDTH, INST_WIDTH, given on the command line) and prints every
// word, for the test to compare with the object-record images.
module dump_roms;
  reg [`AC_WIDTH-1:0] ac_rom [0:39];
  reg [`INST_WIDTH-1:0] inst_rom [0:127];
  integer i;
  initial begin
    $readmemh("ac_rom.mem", ac_rom);
    $readmemh("inst_rom.mem", inst_rom);
    for (i = 0; i < 40; i = i + 1) $display("ac %0d %h", i, ac_rom[i]);
    for (i = 0; i < 128; i = i + 1) $display("inst %0d %h", i, inst_rom[i]);
    $finish;
  end
endmodule
