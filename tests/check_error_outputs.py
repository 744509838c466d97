#!/usr/bin/env python3
"""A source error of each kind, in either source, ends the run with status 1
and leaves every output the start-up created empty, and no map file: nothing
half-written can pass for a complete output."""
import os
import subprocess
import sys
import tempfile

AC = "NUMBER\nCLASS cmd 3\nDEFINE cmd NOP 111 DEFAULT\nTEMPLATE cmd\nLABEL AC_NOP NOP\n"
INST = "NUMBER\nCLASS jump 2\nDEFINE jump NEXT 00 DEFAULT\nTEMPLATE jump ac\nLABEL START AC_NOP\n"
OUTPUTS = ["ac.hex", "inst.hex", "ac_init.c", "inst_init.c", "seq.h", "seq.v"]

# One faulty source per kind of error; the other source stays valid.
ERRORS = {
    "directive": "NUMBER\n`if 1 extra\n",
    "unclosed region": "NUMBER\n`if 0\nCLASS c 1\n",
    "statement order": "CLASS c 1\n",
    "class": "NUMBER\nCLASS c 65\n",
    "define": "NUMBER\nCLASS c 2\nDEFINE c s 1\n",
    "second default": "NUMBER\nCLASS c 1\nDEFINE c a 1 DEFAULT\nDEFINE c b 0 DEFAULT\n",
    "template": "NUMBER\nCLASS a 40\nCLASS b 30\nTEMPLATE a b\n",
    "label": "NUMBER\nCLASS c 1\nDEFINE c s 1\nTEMPLATE c\nLABEL a nope\n",
    "capacity": "NUMBER\nCLASS c 1\nDEFINE c s 1\nTEMPLATE c\n" + "LABEL __NL s\n" * 129,
}


def run(ravlin, ac, inst):
    with tempfile.TemporaryDirectory(prefix="ravlin-errors-") as work:
        open(os.path.join(work, "ac.txt"), "w").write(ac)
        open(os.path.join(work, "inst.txt"), "w").write(inst)
        proc = subprocess.run(["ravlin", "-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex",
                               "-inst_rom", "inst.hex", "-ac_rom_init", "ac_init.c", "-inst_rom_init", "inst_init.c",
                               "-header", "seq.h", "-vheader", "seq.v"],
                              executable=ravlin, cwd=work, capture_output=True)
        problems = []
        if proc.returncode != 1 or b"\nError" not in proc.stdout or proc.stderr:
            problems.append(f"status {proc.returncode}, output {proc.stdout[-200:]!r} {proc.stderr[:200]!r}")
        for name in OUTPUTS:
            path = os.path.join(work, name)
            if not os.path.isfile(path) or os.path.getsize(path) != 0:
                problems.append(f"{name} is missing or not empty")
        for name in ("ac.txt.map", "inst.txt.map"):
            if os.path.exists(os.path.join(work, name)):
                problems.append(f"{name} was written")
        return problems


def main():
    ravlin = sys.argv[1]
    failures = []
    for kind, source in ERRORS.items():
        for where, ac, inst in (("AC", source, INST), ("instruction", AC, source)):
            failures += [f"{kind} error in the {where} source: {p}" for p in run(ravlin, ac, inst)]
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(ERRORS)} kinds of error in each source leave the outputs empty")


if __name__ == "__main__":
    main()
