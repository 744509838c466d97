#!/usr/bin/env python3
"""Writes a large, valid AC source of about N lines for the benchmarks.

    make_large_source.py <lines> <output file> [blocks|quarter|long-line]

Shapes:
  blocks     class blocks of 200 DEFINE statements, long runs of comments and
             blank lines, deep excluded `if 0 regions with long lines, then a
             template and two labels (the default)
  quarter    a DEFINE on every fourth line, with names whose tails run from
             1 to 20 characters; the other lines are comments, blank lines
             and excluded regions
  long-line  one line of <lines> tokens: a header statement followed by
             that many one-letter words (2 bytes each)
"""
import random
import sys

CHUNK_DEFINES = 200  # DEFINE statements per class block


def blocks(target):
    out = ["# Generated benchmark source.", "NUMBER OF ADDRESS BITS 6"]
    block = 0
    while len(out) < target - 10:
        kind = block % 4
        name = f"c{block}"
        if kind in (0, 1):
            # A class block: one CLASS statement and its DEFINE statements.
            out.append(f"CLASS {name} 12 16 0   # class block {block}")
            for i in range(CHUNK_DEFINES):
                out.append(f"DEFINE {name} {name}_s{i} {i % 4096:012b}")
        elif kind == 2:
            # Comments and blank lines, some of them long.
            for i in range(CHUNK_DEFINES // 2):
                out.append("# " + "commentary " * (1 + i % 20))
                out.append("")
                out.append("   \t  ")
        else:
            # A deep excluded region: nested `if lines and text never parsed.
            depth = 16
            out.append("`if 0")
            for d in range(depth):
                out.append(f"`if {d} # nested, never evaluated")
                out.append(f"LABEL skipped_{block}_{d} " + "x " * 60)
            for d in range(depth):
                out.append("`endif")
            for i in range(CHUNK_DEFINES // 2):
                out.append("garbage line that is excluded " * 4)
            out.append("`else")
            out.append("`endif")
        block += 1
    out.append("CLASS cmd 3")
    out.append("DEFINE cmd NOP 111 DEFAULT")
    out.append("TEMPLATE cmd c0")
    out.append("LABEL AC_FIRST NOP c0_s1")
    out.append("LABEL AC_SECOND c0_s2")
    return out


def quarter(target):
    rng = random.Random(1)
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789_"
    out = ["# Generated benchmark source: a DEFINE on every fourth line.", "NUMBER OF ADDRESS BITS 6",
           "CLASS c0 12 16 0"]
    number = 0
    first_names = []
    while len(out) < target - 8:
        group = number % 64
        # The number (up to its "x") keeps names distinct; the random tail
        # makes their lengths vary.
        tail = format(number, "x") + "x" + "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 13)))
        name = f"s_{tail[:20]}"
        first_names = (first_names + [name])[:2]
        out.append(f"DEFINE c0 {name} {number % 4096:012b}")
        out.append(f"# signal {number}: " + "note " * (group % 12))
        out.append("" if group % 2 else "    ")
        if group == 63:
            out.append("`if 0  # a region the scan steps over")
        elif group == 0 and number > 0:
            out.append("`endif")
        else:
            out.append(f"#  {'-' * (group % 40)}")
        number += 1
    if number % 64 == 0:
        out.append("`endif")  # the last group opened an excluded region
    out.append("CLASS cmd 3")
    out.append("DEFINE cmd NOP 111 DEFAULT")
    out.append("TEMPLATE cmd c0")
    out.append(f"LABEL AC_FIRST NOP {first_names[0]}")
    out.append(f"LABEL AC_SECOND {first_names[1]}")
    return out


def main():
    target, path = int(sys.argv[1]), sys.argv[2]
    shape = sys.argv[3] if len(sys.argv) > 3 else "blocks"
    with open(path, "w") as f:
        if shape == "long-line":
            f.write("NUMBER" + " x" * target + "\n")
            return
        lines = {"blocks": blocks, "quarter": quarter}[shape](target)
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
