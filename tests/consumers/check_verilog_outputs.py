#!/usr/bin/env python3
"""Icarus Verilog compiles and runs a module that includes the example's
Verilog header and checks label addresses; Verilator lints, with every
warning on, a module that uses every macro of that header."""
import os
import re
import subprocess
import sys
import tempfile

from example_run import run_example

HERE = os.path.dirname(os.path.abspath(__file__))


def lint_module(macros):
    """A module whose output is the address of the label selected by `sel`."""
    lines = ["module uses_all_labels(", "  input wire [6:0] sel,", "  output reg [6:0] address", ");",
             "  always @* begin", "    case (sel)"]
    lines += [f"      7'd{i}: address = `{name};" for i, name in enumerate(macros)]
    lines += ["      default: address = 7'd0;", "    endcase", "  end", "endmodule", ""]
    return "\n".join(lines)


def main():
    ravlin = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="ravlin-verilog-") as work:
        run_example(ravlin, work)
        simulation = os.path.join(work, "check_example.vvp")
        subprocess.run(["iverilog", "-g2012", "-Wall", "-I", work, "-o", simulation,
                        os.path.join(HERE, "verilog", "check_example.v")], check=True)
        run = subprocess.run(["vvp", "-n", simulation], capture_output=True, text=True)
        if run.returncode != 0 or "all label addresses match" not in run.stdout:
            sys.exit("simulation failed:\n" + run.stdout + run.stderr)

        header = open(os.path.join(work, "sequencer_auto.v")).read()
        macros = re.findall(r"^`define (\S+) ", header, re.M)
        if len(macros) < 52:
            sys.exit(f"expected the example's grown label table, found {len(macros)} macros")
        with open(os.path.join(work, "uses_all_labels.v"), "w") as f:
            f.write('`include "sequencer_auto.v"\n' + lint_module(macros))
        subprocess.run(["verilator", "--lint-only", "-Wall", "-I" + work, "uses_all_labels.v"], cwd=work, check=True)
    print(f"Verilog header checked in simulation; all {len(macros)} macros lint clean")


if __name__ == "__main__":
    main()
