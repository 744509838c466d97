#!/usr/bin/env python3
"""Writes sources whose names all share one value of the name table's fixed
string hash (h = h ^ ((h << 5) + (h >> 2) + c), 32 bits), and twins with
random names of the same length, for the hash-flooding benchmark.

    make_flooding_sources.py <folder>

In <folder>:
  defines-colliding.txt, defines-random.txt   2^16 DEFINE statements
  classes-colliding.txt, classes-random.txt   2^15 CLASS statements
  macros-colliding.args, macros-random.args   2^14 -D arguments, one per line

A colliding name is a chain of 3-character blocks. At each position two
blocks lead from the hash state reached so far to the same next state, so
every choice of one block per position gives the same hash: k positions give
2^k names.
"""
import itertools
import os
import random
import string
import sys

ALPHABET = string.ascii_letters + string.digits
MASK = 0xFFFFFFFF


def step(h, c):
    return h ^ (((h << 5) + (h >> 2) + c) & MASK)


def state_after(text, h=0):
    for c in text.encode():
        h = step(h, c if c < 128 else c - 256)
    return h


def colliding_blocks(h):
    """Two 3-character blocks that lead from state `h` to one state."""
    seen = {}
    for block in itertools.product(ALPHABET, repeat=3):
        text = "".join(block)
        after = state_after(text, h)
        if after in seen:
            return seen[after], text, after
        seen[after] = text
    sys.exit(f"no colliding blocks from state {h:#x}")


def colliding_names(prefix, count):
    """`count` (a power of two) names that begin with `prefix` and share one hash."""
    h = state_after(prefix)
    pairs = []
    while len(pairs) < count.bit_length() - 1:
        first, second, h = colliding_blocks(h)
        pairs.append((first, second))
    names = [prefix + "".join(choice) for choice in itertools.product(*pairs)]
    assert len({state_after(name) for name in names[:64] + names[-64:]}) == 1
    return names


def random_names(prefix, count, length, rng):
    names = set()
    while len(names) < count:
        names.add(prefix + "".join(rng.choice(ALPHABET) for _ in range(length - len(prefix))))
    return sorted(names)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    for kind, count, prefix in (("defines", 1 << 16, "s"), ("classes", 1 << 15, "c"), ("macros", 1 << 14, "M")):
        colliding = colliding_names(prefix, count)
        twins = {"colliding": colliding, "random": random_names(prefix, count, len(colliding[0]), rng)}
        for variant, names in twins.items():
            if kind == "defines":
                lines = ["NUMBER", "CLASS c 1"] + [f"DEFINE c {name} 1" for name in names]
                path = os.path.join(folder, f"{kind}-{variant}.txt")
            elif kind == "classes":
                lines = ["NUMBER"] + [f"CLASS {name} 1" for name in names]
                path = os.path.join(folder, f"{kind}-{variant}.txt")
            else:
                lines = [f"-D{name}=1" for name in names]
                path = os.path.join(folder, f"{kind}-{variant}.args")
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
