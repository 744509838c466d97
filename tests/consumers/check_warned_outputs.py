#!/usr/bin/env python3
"""Each warning of the compiler names an output its consumer really rejects
or changes: for every kind, a run prints exactly that one warning and exits
0, the consumer then fails on (or silently misreads) the output, and the
same run under -Werror exits 1. The example's outputs, which draw no
warning, pass the same consumers (check_c_outputs, check_verilog_outputs)."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GCC = ["gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic-errors", "-DQRV_COMPAT_MODE=1",
       "-I", os.path.join(HERE, "c")]

AC = """NUMBER OF ADDRESS BITS 6
CLASS cmd 3
DEFINE cmd NOP 111 DEFAULT
TEMPLATE cmd
LABEL AC_NOP NOP
"""


def inst(template="jump.ac", width=2, labels=("START AC_NOP",)):
    """An instruction program whose default signal sets the top bit of the word."""
    return (f"NUMBER OF ADDRESS BITS 7\nCLASS jump {width}\nDEFINE jump NEXT 1{'0' * (width - 1)} DEFAULT\n"
            f"TEMPLATE {template}\n" + "".join(f"LABEL {label}\n" for label in labels))


def gcc_rejects_header(work):
    """A program that includes the C header does not compile."""
    with open(os.path.join(work, "use.c"), "w") as f:
        f.write('#include "seq.h"\nint main(void) { return 0; }\n')
    return subprocess.run(GCC + ["-I", work, "-c", "use.c", "-o", "use.o"], cwd=work, capture_output=True)


def gcc_rejects_rom_init(work):
    return subprocess.run(GCC + ["-I", work, "-c", "inst_init.c", "-o", "inst_init.o"], cwd=work,
                          capture_output=True)


def verilog_misreads_dashed_label(work):
    """Icarus Verilog takes `define __RW_MGR_I-WR-PRE ... as the macro
    __RW_MGR_I, whose text holds the rest of the name."""
    with open(os.path.join(work, "use.v"), "w") as f:
        f.write('`include "seq.v"\nmodule use; wire [31:0] address = `__RW_MGR_I; endmodule\n')
    run = subprocess.run(["iverilog", "-E", "-o", "use.E", "use.v"], cwd=work, capture_output=True, text=True)
    expanded = open(os.path.join(work, "use.E")).read() if run.returncode == 0 else ""
    return subprocess.CompletedProcess(run.args, 1 if "-WR-PRE" in expanded else 0, expanded, run.stderr)


# kind, sources, extra arguments, the warning's text, the consumer that fails
CASES = [
    ("label not a macro name", AC, inst(labels=("I-WR-PRE AC_NOP",)), [],
     r'Label "I-WR-PRE" makes the macro name', [gcc_rejects_header, verilog_misreads_dashed_label]),
    ("label in both programs", AC, inst(labels=("AC_NOP AC_NOP",)), [],
     r'Label "AC_NOP" is also a label of the AC program', [gcc_rejects_header]),
    ("word macro clash", AC, inst(labels=("START AC_NOP", "CONTENT_START AC_NOP")), [],
     r'Label "CONTENT_START" makes the macro "__RW_MGR_CONTENT_START"', [gcc_rejects_header]),
    ("words wider than the ROM-init array", AC, inst(width=34, labels=("START AC_NOP",)),
     ["-inst_rom_init", "inst_init.c"], r"The words are 40 bits wide", [gcc_rejects_rom_init]),
    ("ROM-init source of no instructions", AC, inst(labels=()), ["-inst_rom_init", "inst_init.c"],
     r"The program has no instructions", [gcc_rejects_rom_init]),
]


def main():
    ravlin = os.path.abspath(sys.argv[1])
    args = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
            "-header", "seq.h", "-vheader", "seq.v"]
    problems = []
    for kind, ac, inst_source, extra, warning, consumers in CASES:
        with tempfile.TemporaryDirectory(prefix="ravlin-warned-") as work:
            for name, text in (("ac.seq", ac), ("inst.seq", inst_source)):
                with open(os.path.join(work, name), "w") as f:
                    f.write(text)
            run = subprocess.run([ravlin] + args + extra, cwd=work, capture_output=True, text=True)
            warnings = [line for line in run.stdout.splitlines() if line.startswith("Warning")]
            if run.returncode != 0 or len(warnings) != 1 or not re.search(warning, warnings[0]):
                problems.append(f"{kind}: status {run.returncode}, warnings {warnings}")
                continue
            for consumer in consumers:
                if consumer(work).returncode == 0:
                    problems.append(f"{kind}: {consumer.__name__} took the output as it is")
            strict = subprocess.run([ravlin] + args + extra + ["-Werror"], cwd=work, capture_output=True, text=True)
            if strict.returncode != 1:
                problems.append(f"{kind}: status {strict.returncode} under -Werror")
    if problems:
        sys.exit("\n".join(problems))
    print(f"{len(CASES)} kinds of warning, each for an output its consumer rejects or misreads")


if __name__ == "__main__":
    main()
