#!/usr/bin/env python3
"""ROM images of every word width from 1 to 64 bits: srecord reads each one,
and each record carries (width + 7) / 8 data bytes; the $readmemh image has
one line of (width + 3) / 4 hexadecimal digits per ROM word."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from rom_image import check_rom_image  # noqa: E402

AC = "NUMBER\nCLASS c 1\nDEFINE c s 1\nTEMPLATE c\nLABEL A s\n"


def main():
    ravlin = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory(prefix="ravlin-widths-") as work:
        open(os.path.join(work, "ac.txt"), "w").write(AC)
        for width in range(1, 65):
            bits = ("10" * 32)[:width]
            inst = f"NUMBER\nCLASS w {width}\nDEFINE w v {bits}\nTEMPLATE w\nLABEL L v\nLABEL __NL v\n"
            open(os.path.join(work, "inst.txt"), "w").write(inst)
            subprocess.run([ravlin, "-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex",
                            "-inst_rom", "inst.hex", "-header", "seq.h", "-vheader", "seq.v", "-inst_rom_mem", "inst.mem"],
                           cwd=work, check=True, stdout=subprocess.DEVNULL)
            rom = os.path.join(work, "inst.hex")
            problems += check_rom_image(rom)
            first = open(rom).readline().strip()
            want_bytes = (width + 7) // 8
            want_data = format(int(bits, 2), f"0{2 * want_bytes}X")
            if first[1:3] != f"{want_bytes:02X}" or first[9:-2] != want_data:
                problems.append(f"width {width}: first record {first}, expected {want_bytes} bytes {want_data}")
            mem = open(os.path.join(work, "inst.mem")).read().splitlines()
            want_digits = format(int(bits, 2), f"0{(width + 3) // 4}X")
            if len(mem) != 129 or not mem[0].startswith("// ") or mem[1:3] != [want_digits] * 2 \
                    or mem[3:] != ["0" * len(want_digits)] * 126:
                problems.append(f"width {width}: $readmemh image starts {mem[:3]}, expected {want_digits}")
    if problems:
        sys.exit("\n".join(problems))
    print("ROM images and $readmemh images of widths 1 to 64 read back correctly")


if __name__ == "__main__":
    main()
