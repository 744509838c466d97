"""Reads back a ROM image the way its consumers do."""
import subprocess


def check_rom_image(path):
    """Problems with a ROM image: srecord must read it, record i must be a
    data record at address i with the same byte count as the others, the end
    record must come last, and for 1-byte words srec_cat's binary image must
    give back exactly the words."""
    problems = []
    info = subprocess.run(["srec_info", path, "-Intel"], capture_output=True)
    if info.returncode != 0:
        problems.append(f"srec_info rejects {path}: {info.stderr.decode()}")
    lines = open(path, "rb").read().decode("ascii", "replace").splitlines()
    if not lines or lines[-1] != ":00000001FF":
        problems.append(f"{path}: the end record is not the last line")
        return problems
    data = []
    sizes = set()
    for i, line in enumerate(lines[:-1]):
        raw = bytes.fromhex(line[1:])
        count, address, kind = raw[0], (raw[1] << 8) | raw[2], raw[3]
        if kind != 0 or address != (i & 0xFFFF) or len(raw) != count + 5 or sum(raw) % 256 != 0:
            problems.append(f"{path}: record {i} is not a data record at address {i}: {line}")
        sizes.add(count)
        data.append(raw[4:4 + count])
    if len(sizes) > 1:
        problems.append(f"{path}: records of different byte counts {sorted(sizes)}")
    if sizes == {1}:
        binary = subprocess.run(["srec_cat", path, "-Intel", "-o", "-", "-Binary"], capture_output=True)
        if binary.returncode != 0 or binary.stdout != b"".join(data):
            problems.append(f"{path}: srec_cat's binary image differs from the words")
    return problems
