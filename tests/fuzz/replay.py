#!/usr/bin/env python3
"""Replays fuzz inputs of the compiler (the layout of fuzz_input.h) through
the real ravlin program, in both message formats: each run must end with
status 0 or 1, print no internal error, and leave standard error empty
(where sanitizers report). The GNU format carries on after an error, so it
takes every input through the parsers' recovery as well; both formats must
agree on the status. The HTML report of a run that succeeds must pass tidy,
whatever the names in the sources (it is checked in the plain run: the
report is the same in both formats).

    replay.py <ravlin> <folder>...
"""
import os
import re
import subprocess
import sys
import tempfile


# A source error of the plain format: "Error: <file>(<line>): <text>" (the
# default-signal error has no blank after "Error:").
SOURCE_ERROR = re.compile(rb"^Error: ?.*?\(\d+\): (.*)$")


def first_error_text(stdout):
    """The text of the plain format's error, without its location."""
    for line in stdout.split(b"\n"):  # a source line may hold a carriage return
        if line.startswith(b"Error"):
            match = SOURCE_ERROR.match(line)
            return match.group(1) if match else line[len(b"Error: "):]
    return None


def replay(ravlin, path):
    data = open(path, "rb").read()
    parts = data.split(b"\0", 2) + [b"", b""]
    ac, inst, macros = parts[0], parts[1], parts[2]
    args = ["-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
            "-ac_rom_init", "ac_init.c", "-inst_rom_init", "inst_init.c", "-header", "seq.h", "-vheader", "seq.v",
            "-report", "report.html"]
    # An argument ends at its first NUL, as it does for the in-process target.
    args += [os.fsdecode(b"-D" + line.split(b"\0")[0]) for line in macros.split(b"\n") if line]
    problems = []
    statuses = []
    outputs = []
    for extra in ([], ["-diagnostics", "gnu"]):
        mode = " ".join(extra) or "plain"
        with tempfile.TemporaryDirectory(prefix="ravlin-replay-") as work:
            open(os.path.join(work, "ac.txt"), "wb").write(ac)
            open(os.path.join(work, "inst.txt"), "wb").write(inst)
            proc = subprocess.run(["ravlin"] + args + extra, executable=ravlin, cwd=work, capture_output=True,
                                  timeout=60)
            if proc.returncode == 0 and not extra:
                tidy = subprocess.run(["tidy", "-errors", "-q", os.path.join(work, "report.html")],
                                      capture_output=True)
                if tidy.returncode != 0 or tidy.stderr:
                    problems.append("tidy: " + tidy.stderr.decode("utf-8", "replace")[:2000])
        statuses.append(proc.returncode)
        outputs.append(proc.stdout)
        if proc.returncode not in (0, 1):
            problems.append(f"{mode}: exit status {proc.returncode}")
        if b"Internal Error" in proc.stdout:
            problems.append(f"{mode}: internal error: " + proc.stdout.decode("utf-8", "replace").splitlines()[-1])
        if proc.stderr:
            problems.append(f"{mode}: standard error: " + proc.stderr.decode("utf-8", "replace")[:2000])
    if statuses[0] != statuses[1]:
        problems.append(f"the formats disagree: status {statuses[0]} plain, {statuses[1]} gnu")
    # The plain format's one error is among the GNU format's, unless the
    # GNU run left errors out past its limit.
    plain_error = first_error_text(outputs[0])
    if plain_error and b"more error" not in outputs[1] and b": error: " + plain_error + b"\n" not in outputs[1]:
        problems.append("the GNU format does not report the plain format's error: " +
                        plain_error.decode("utf-8", "replace"))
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
