#!/usr/bin/env python3
"""Writes fuzz seeds for the compiler into a folder: every end-to-end case
and the examples, each as one input in the layout of fuzz_input.h, plus the
kept regression inputs."""
import os
import shutil
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def read(path):
    return open(path, "rb").read() if os.path.isfile(path) else b""


def macros_of(args_file):
    lines = read(args_file).decode().splitlines()
    return "".join(line[2:] + "\n" for line in lines if line.startswith("-D")).encode()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    defaults = os.path.join(ROOT, "tests", "cases", "defaults")
    seeds = {"examples": (read(os.path.join(ROOT, "examples", "ac.seq")),
                          read(os.path.join(ROOT, "examples", "inst.seq")),
                          macros_of(os.path.join(ROOT, "examples", "ravlin.args")))}
    cases = os.path.join(ROOT, "tests", "cases")
    for group in sorted(os.listdir(cases)):
        for case in sorted(os.listdir(os.path.join(cases, group))):
            folder = os.path.join(cases, group, case)
            if group == "defaults" or not os.path.isdir(folder):
                continue
            ac = read(os.path.join(folder, "ac.txt")) or read(os.path.join(defaults, "ac.txt"))
            inst = read(os.path.join(folder, "inst.txt")) or read(os.path.join(defaults, "inst.txt"))
            seeds[f"{group}-{case}"] = (ac, inst, macros_of(os.path.join(folder, "args")))
    for name, (ac, inst, macros) in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(ac + b"\0" + inst + b"\0" + macros)
    regressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "regressions", "ravlin")
    if os.path.isdir(regressions):
        for name in os.listdir(regressions):
            shutil.copy(os.path.join(regressions, name), os.path.join(out, "regression-" + name))
    print(f"{len(os.listdir(out))} seeds in {out}")


if __name__ == "__main__":
    main()
