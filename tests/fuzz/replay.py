#!/usr/bin/env python3
"""Replays fuzz inputs of the compiler (the layout of fuzz_input.h) through
the real ravlin program: each run must end with status 0 or 1, print no
internal error, and leave standard error empty (where sanitizers report);
the HTML report of a run that succeeds must pass tidy, whatever the names in
the sources.

    replay.py <ravlin> <folder>...
"""
import os
import subprocess
import sys
import tempfile


def replay(ravlin, path):
    data = open(path, "rb").read()
    parts = data.split(b"\0", 2) + [b"", b""]
    ac, inst, macros = parts[0], parts[1], parts[2]
    args = ["-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
            "-ac_rom_init", "ac_init.c", "-inst_rom_init", "inst_init.c", "-header", "seq.h", "-vheader", "seq.v",
            "-report", "report.html"]
    # An argument ends at its first NUL, as it does for the in-process target.
    args += [os.fsdecode(b"-D" + line.split(b"\0")[0]) for line in macros.split(b"\n") if line]
    with tempfile.TemporaryDirectory(prefix="ravlin-replay-") as work:
        open(os.path.join(work, "ac.txt"), "wb").write(ac)
        open(os.path.join(work, "inst.txt"), "wb").write(inst)
        proc = subprocess.run(["ravlin"] + args, executable=ravlin, cwd=work, capture_output=True, timeout=60)
        tidy = None
        if proc.returncode == 0:
            tidy = subprocess.run(["tidy", "-errors", "-q", os.path.join(work, "report.html")], capture_output=True)
    problems = []
    if tidy is not None and (tidy.returncode != 0 or tidy.stderr):
        problems.append("tidy: " + tidy.stderr.decode("utf-8", "replace")[:2000])
    if proc.returncode not in (0, 1):
        problems.append(f"exit status {proc.returncode}")
    if b"Internal Error" in proc.stdout:
        problems.append("internal error: " + proc.stdout.decode("utf-8", "replace").splitlines()[-1])
    if proc.stderr:
        problems.append("standard error: " + proc.stderr.decode("utf-8", "replace")[:2000])
    return problems


def main():
    ravlin = os.path.abspath(sys.argv[1])
    paths = []
    for folder in sys.argv[2:]:
        if os.path.isdir(folder):
            paths += [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
    failures = 0
    for path in paths:
        for problem in replay(ravlin, path):
            print(f"{path}: {problem}")
            failures += 1
    print(f"{len(paths)} inputs replayed, {failures} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
