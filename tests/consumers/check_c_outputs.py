#!/usr/bin/env python3
"""gcc compiles the example's C header and ROM-init sources (strict C11, no
warnings) and a program that checks label addresses, words and array entries."""
import os
import subprocess
import sys
import tempfile

from example_run import run_example

HERE = os.path.dirname(os.path.abspath(__file__))
FLAGS = ["-std=c11", "-Wall", "-Wextra", "-Werror", "-pedantic", "-DQRV_COMPAT_MODE=1",
         "-I", os.path.join(HERE, "c")]


def main():
    ravlin = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="ravlin-c-") as work:
        run_example(ravlin, work)
        # Each ROM-init source on its own, as firmware builds compile them.
        for source in ("ac_rom_init.c", "inst_rom_init.c"):
            subprocess.run(["gcc"] + FLAGS + ["-I", work, "-c", source, "-o", source + ".o"], cwd=work, check=True)
        program = os.path.join(work, "check_example")
        subprocess.run(["gcc"] + FLAGS + ["-I", work, os.path.join(HERE, "c", "check_example.c"), "-o", program],
                       cwd=work, check=True)
        result = subprocess.run([program])
        if result.returncode != 0:
            sys.exit("the ROM-init arrays do not hold the expected words")
    print("C header and ROM-init sources compile and hold the expected values")


if __name__ == "__main__":
    main()
