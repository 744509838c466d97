#!/usr/bin/env python3
"""Writes a large, valid AC source of about N lines for the benchmarks:
class blocks with many DEFINE statements, long runs of comments and blank
lines, deep excluded `if 0 regions, long lines, then a template and a few
labels.

    make_large_source.py <lines> <output file>
"""
import sys

CHUNK_DEFINES = 200  # DEFINE statements per class block


def main():
    target, path = int(sys.argv[1]), sys.argv[2]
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
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
