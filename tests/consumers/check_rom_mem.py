#!/usr/bin/env python3
"""The $readmemh images of the example, loaded by Icarus Verilog and by a
Verilator-built simulation into memories of the ROMs' word widths, hold
exactly the words of the object-record images, address by address."""
import os
import re
import subprocess
import sys
import tempfile

from example_run import run_example

HERE = os.path.dirname(os.path.abspath(__file__))
MODULE = os.path.join(HERE, "verilog", "dump_roms.v")


def record_words(path):
    """The words of an object-record image, by address."""
    words = []
    for line in open(path).read().splitlines()[:-1]:
        raw = bytes.fromhex(line[1:])
        words.append(int.from_bytes(raw[4:4 + raw[0]], "big"))
    return words


def word_width(map_path):
    return int(re.match(r"Info: Memory width: (\d+) bits", open(map_path).readline()).group(1))


def simulated_words(output):
    """{"ac": [...], "inst": [...]} from the module's printout."""
    words = {"ac": [], "inst": []}
    for line in output.splitlines():
        rom, address, value = line.split()
        if int(address) != len(words[rom]):
            sys.exit(f"unexpected line {line!r}")
        words[rom].append(int(value, 16))
    return words


def main():
    ravlin = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="ravlin-readmemh-") as work:
        run_example(ravlin, work)
        want = {"ac": record_words(os.path.join(work, "ac_rom.hex")),
                "inst": record_words(os.path.join(work, "inst_rom.hex"))}
        widths = {"AC_WIDTH": word_width(os.path.join(work, "ac.seq.map")),
                  "INST_WIDTH": word_width(os.path.join(work, "inst.seq.map"))}

        icarus = os.path.join(work, "dump_roms.vvp")
        subprocess.run(["iverilog", "-g2012", "-Wall", "-o", icarus, MODULE]
                       + [f"-D{name}={value}" for name, value in widths.items()], check=True)
        runs = {"Icarus Verilog": subprocess.run(["vvp", "-n", icarus], cwd=work, capture_output=True, text=True)}

        subprocess.run(["verilator", "--binary", "-Wall", "--Mdir", os.path.join(work, "obj"),
                        "-j", "2", MODULE] + [f"+define+{name}={value}" for name, value in widths.items()],
                       check=True, capture_output=True)
        runs["Verilator"] = subprocess.run([os.path.join(work, "obj", "Vdump_roms")], cwd=work,
                                           capture_output=True, text=True)
        for simulator, run in runs.items():
            output = "\n".join(line for line in run.stdout.splitlines() if re.match(r"(ac|inst) \d+ ", line))
            if run.returncode != 0 or simulated_words(output) != want:
                sys.exit(f"{simulator} read other words than the ROM images hold:\n{run.stdout}{run.stderr}")
    print(f"Icarus Verilog and Verilator load {len(want['ac'])} AC and {len(want['inst'])} instruction words "
          f"of {widths['AC_WIDTH']} and {widths['INST_WIDTH']} bits as the ROM images hold them")


if __name__ == "__main__":
    main()
