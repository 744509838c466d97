// Includes the example's Verilog header and checks a few label addresses
// worked out by hand from examples/inst.seq.
`include "sequencer_auto.v"

module check_example;
  initial begin
    if (`__RW_MGR_INIT_RESET !== 7'h00) $fatal(1, "INIT_RESET");
    if (`__RW_MGR_REFRESH_CMD !== 7'h0B) $fatal(1, "REFRESH_CMD");
    if (`__RW_MGR_GREAD_B0_LOOP !== 7'h1D) $fatal(1, "GREAD_B0_LOOP");
    if (`__RW_MGR_PASS !== 7'h3E) $fatal(1, "PASS");
    if ($bits(`__RW_MGR_FAIL) != 7) $fatal(1, "address width");
    $display("all label addresses match");
    $finish;
  end
endmodule
