#!/usr/bin/env python3
"""The field layouts of the example, used as firmware and testbenches use
them. Expectations come from the maps, not from the layouts: each map's port
lines give every field's bits, and its source line of each address names the
signals of that word (the class of a signal from the source's DEFINE lines,
the AC labels being the signals of class "ac"); a field the line leaves out
holds its class's default.

- C: gcc (-std=c99 -Wall -Wextra -Werror -pedantic) and g++ (-std=c++17, the
  same warnings) compile a program that includes the C header, takes every
  word of both ROMs (from the maps' records) apart with the header's masks and
  positions, and checks every field against the signal the map's line names.
- SystemVerilog: Verilator (--lint-only -Wall) accepts the package with a
  testbench, and Icarus Verilog (-g2012) runs the testbench, which loads the
  $readmemh images into memories typed by the package and checks every field
  of every word the same way.
- The layouts of the cases fields/odd-names and fields/wide-and-empty (names
  that are no identifiers, keywords, a 64-bit field, a ROM of no bits) pass
  the same compilers.

  check_fields.py <ravlin>"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from example_run import ROOT, run_example

CASES = os.path.join(ROOT, "tests", "cases", "fields")
C_FLAGS = ["-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic"]
CXX_FLAGS = ["-std=c++17", "-Wall", "-Wextra", "-Werror", "-pedantic"]
DELIMITERS = re.compile(r"[ \t.|]+")


def option(args, name, default=None):
    """The value of the last occurrence of a file option."""
    values = [args[i + 1] for i in range(len(args) - 1) if args[i] == name]
    return values[-1] if values else default


def piece(name):
    """A source name as a piece of an identifier, as the documentation says."""
    return re.sub(r"_+", "_", re.sub(r"[^A-Za-z0-9_]", "_", name)).strip("_").upper()


def tokens(line):
    """The tokens of a source line, up to a comment."""
    words = []
    for word in DELIMITERS.split(line.strip()):
        if word.startswith("#"):
            break
        if word:
            words.append(word)
    return words


def read_map(path):
    """(width, fields, words): the word width, [(class, high, low)] from the
    most significant field, and [(address, source line or None, word)]."""
    lines = open(path).read().split("\n")
    width = int(re.match(r"Info: Memory width: (\d+) bits", lines[0]).group(1))
    fields = []
    at = 3
    while lines[at].startswith("\tInfo: "):
        name, high, low = re.match(r"\tInfo: (\S+) -> \[ (\d+) : (\d+) \]$", lines[at]).groups()
        fields.insert(0, (name, int(high), int(low)))
        at += 1
    words = []
    for start in range(at + 1, len(lines) - 3, 3):
        address = int(lines[start][2:6], 16)
        text = lines[start + 1][1:]
        record = bytes.fromhex(lines[start + 2][2:])
        if text == "__EOF":
            break
        words.append((address, None if text == "__EMPTY" else text,
                      int.from_bytes(record[4:4 + record[0]], "big")))
    return width, fields, words


def signal_classes(source):
    """Signal name -> class name, from every DEFINE line of a source."""
    classes = {}
    for line in open(source):
        words = tokens(line)
        if len(words) >= 3 and words[0] == "DEFINE":
            classes[words[2]] = words[1]
    return classes


def labels_of(map_words):
    return [tokens(text)[1] for _, text, _ in map_words if text and tokens(text)[1] != "__NL"]


class ROM:
    """One ROM of the example: what its map and source say."""

    def __init__(self, prefix, name, map_path, source, extra_signals):
        self.prefix, self.name = prefix, name
        self.width, self.fields, self.words = read_map(map_path)
        self.classes = signal_classes(source)
        self.classes.update({signal: "ac" for signal in extra_signals})

    def expected_fields(self, text):
        """{class: signal identifier} for a word's source line."""
        named = {self.classes[signal]: signal for signal in tokens(text)[2:]}
        expected = {}
        for name, _, _ in self.fields:
            stem = f"{self.prefix}_{piece(name)}"
            expected[name] = f"{stem}_{piece(named[name])}" if name in named else f"{stem}_DEFAULT"
        return expected


def c_program(header, roms):
    lines = ["#include <stdint.h>", "#include <stdio.h>", f'#include "{header}"', "",
             "static int checks, failures;", "",
             "static void check(const char *what, uint64_t got, uint64_t want)", "{", "    ++checks;",
             "    if (got != want) {",
             '        printf("%s: 0x%llx, expected 0x%llx\\n", what, (unsigned long long)got, '
             "(unsigned long long)want);",
             "        ++failures;", "    }", "}", "",
             "#define FIELD(word, field) (((word) & field##_MASK) >> field##_POS)", "",
             "int main(void)", "{"]
    for rom in roms:
        p = rom.prefix
        lines += [f'    check("{p}_WIDTH", {p}_WIDTH, {rom.width});',
                  f'    check("{p}_DEPTH", {p}_DEPTH, {len(rom.words)});',
                  f'    check("{p}_ADDRBITS holds the depth", (1u << {p}_ADDRBITS) >= {p}_DEPTH '
                  f'&& (1u << ({p}_ADDRBITS - 1)) < {p}_DEPTH, 1);']
        for name, high, low in rom.fields:
            stem = f"{p}_{piece(name)}"
            mask = ((1 << (high - low + 1)) - 1) << low
            lines += [f'    check("{stem}_POS", {stem}_POS, {low});',
                      f'    check("{stem}_WIDTH", {stem}_WIDTH, {high - low + 1});',
                      f'    check("{stem}_MASK", {stem}_MASK, UINT64_C({mask:#x}));']
        for address, text, word in rom.words:
            lines.append(f"    {{ const uint64_t word = UINT64_C({word:#x}); /* {rom.name} {address} */")
            rebuilt = " | ".join(f"(FIELD(word, {rom.prefix}_{piece(name)}) << {rom.prefix}_{piece(name)}_POS)"
                                 for name, _, _ in rom.fields) or "0"
            lines.append(f'      check("{rom.name} {address}: the fields make the word", {rebuilt}, word);')
            if text is not None:
                for name, identifier in rom.expected_fields(text).items():
                    stem = f"{rom.prefix}_{piece(name)}"
                    lines.append(f'      check("{rom.name} {address} {name}", FIELD(word, {stem}), {identifier});')
            lines.append("    }")
    lines += ['    printf("%d checks, %d failures\\n", checks, failures);', "    return failures != 0;", "}"]
    return "\n".join(lines) + "\n"


def sv_testbench(package, roms, images):
    lines = ["module check_fields;", f"  import {package}::*;", ""]
    for rom in roms:
        lower = rom.prefix.lower()
        lines.append(f"  {lower}_word_t {rom.name}_rom [0:{rom.prefix}_DEPTH-1];")
    lines += ["  int checks = 0;", "  int failures = 0;", "", "  initial begin"]
    for rom in roms:
        lines.append(f'    $readmemh("{images[rom.name]}", {rom.name}_rom);')
    for rom in roms:
        for address, text, _ in rom.words:
            if text is None:
                continue
            for name, identifier in rom.expected_fields(text).items():
                stem = f"{rom.prefix}_{piece(name)}"
                lines += [f"    checks += 1;",
                          f"    if ({rom.name}_rom[{address}][{stem}_POS +: {stem}_WIDTH] !== {identifier}) begin",
                          f'      $display("{rom.name} {address} {name}: %h", '
                          f"{rom.name}_rom[{address}][{stem}_POS +: {stem}_WIDTH]);",
                          "      failures += 1;", "    end"]
    lines += ['    $display("%0d checks, %0d failures", checks, failures);', "    $finish;", "  end",
              "endmodule"]
    return "\n".join(lines) + "\n"


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed with status {result.returncode}:\n{result.stdout}{result.stderr}")
    return result.stdout


def compile_header(header, work):
    """gcc and g++ compile a unit that includes the header, with every warning an error."""
    unit = os.path.join(work, "include_only.c")
    with open(unit, "w") as f:
        f.write(f'#include "{header}"\n#include "{header}"\nint main(void) {{ return 0; }}\n')
    shutil.copy(unit, unit + "pp")
    run(["gcc"] + C_FLAGS + ["-c", unit, "-o", unit + ".o"], work)
    run(["g++"] + CXX_FLAGS + ["-c", unit + "pp", "-o", unit + "pp.o"], work)


def check_package(package_file, work):
    """Verilator lints the package with a module that imports it; Icarus Verilog compiles both."""
    name = re.search(r"^package (\w+);", open(os.path.join(work, package_file)).read(), re.MULTILINE).group(1)
    user = os.path.join(work, f"use_{name}.sv")
    with open(user, "w") as f:
        f.write(f"module use_{name};\n  import {name}::*;\nendmodule\n")
    run(["verilator", "--lint-only", "-Wall", package_file, user], work)
    run(["iverilog", "-g2012", "-Wall", "-o", os.devnull, package_file, user], work)


def check_case(ravlin, case, work):
    """Compiles a case's sources and passes its layouts through the compilers."""
    folder = os.path.join(work, os.path.basename(case))
    os.makedirs(folder)
    for name in ("ac.txt", "inst.txt"):
        shutil.copy(os.path.join(case, name), folder)
    args = [line.rstrip("\n") for line in open(os.path.join(case, "args")) if line.strip()]
    run([ravlin, "-quiet", "-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex", "-inst_rom",
         "inst.hex", "-header", "seq.h", "-vheader", "seq.v"] + args, folder)
    compile_header(option(args, "-fields_header"), folder)
    check_package(option(args, "-sv_package"), folder)


def main():
    ravlin = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="ravlin-fields-") as work:
        args = run_example(ravlin, work)
        ac_source, inst_source = option(args, "-ac_code"), option(args, "-inst_code")
        ac_map = option(args, "-ac_map", ac_source + ".map")
        inst_map = option(args, "-inst_map", inst_source + ".map")
        header, package_file = option(args, "-fields_header"), option(args, "-sv_package")
        images = {"ac": option(args, "-ac_rom_mem"), "inst": option(args, "-inst_rom_mem")}

        ac = ROM("SEQ_AC", "ac", os.path.join(work, ac_map), os.path.join(work, ac_source), [])
        inst = ROM("SEQ_INST", "inst", os.path.join(work, inst_map), os.path.join(work, inst_source),
                   labels_of(ac.words))
        roms = [ac, inst]

        compile_header(header, work)
        with open(os.path.join(work, "check_fields.c"), "w") as f:
            f.write(c_program(header, roms))
        shutil.copy(os.path.join(work, "check_fields.c"), os.path.join(work, "check_fields.cpp"))
        run(["gcc"] + C_FLAGS + ["check_fields.c", "-o", "check_fields_c"], work)
        run(["g++"] + CXX_FLAGS + ["check_fields.cpp", "-o", "check_fields_cpp"], work)
        c_result = run([os.path.join(work, "check_fields_c")], work)
        if run([os.path.join(work, "check_fields_cpp")], work) != c_result:
            sys.exit("the C and C++ programs disagree")

        package = re.search(r"^package (\w+);", open(os.path.join(work, package_file)).read(),
                            re.MULTILINE).group(1)
        with open(os.path.join(work, "check_fields.sv"), "w") as f:
            f.write(sv_testbench(package, roms, images))
        run(["verilator", "--lint-only", "-Wall", "-Wno-UNUSEDSIGNAL", package_file, "check_fields.sv"], work)
        run(["iverilog", "-g2012", "-Wall", "-o", "check_fields.vvp", package_file, "check_fields.sv"], work)
        sv_result = run(["vvp", "-n", "check_fields.vvp"], work)
        sv_summary = re.search(r"^(\d+) checks, 0 failures$", sv_result, re.MULTILINE)
        if not sv_summary or int(sv_summary.group(1)) == 0:
            sys.exit(f"the testbench found wrong fields:\n{sv_result}")

        for case in ("odd-names", "wide-and-empty"):
            check_case(ravlin, os.path.join(CASES, case), work)
    print(f"C and C++: {c_result.strip()}; SystemVerilog testbench: {sv_summary.group(0)}; "
          "the odd-names and wide-and-empty layouts compile")


if __name__ == "__main__":
    main()
