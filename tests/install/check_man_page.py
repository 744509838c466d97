#!/usr/bin/env python3
"""The manual page ravlin(1): groff formats it without a single warning (groff
reports them on standard error but still exits 0), and its OPTIONS section
has an item for every option of the compiler: the fixed list below, and every
option `ravlin --help` names.

  check_man_page.py <ravlin> <man page>"""
import re
import subprocess
import sys

OPTIONS = ["-ac_code", "-inst_code", "-ac_rom", "-inst_rom", "-header", "-vheader",
           "-ac_rom_init", "-inst_rom_init", "-ac_rom_mem", "-inst_rom_mem", "-fields_header", "-sv_package", "-report",
           "-ac_map", "-inst_map", "-quiet", "-D", "-diagnostics", "-Werror", "--help", "--version"]
# An option word in the help text: a dash after a blank (or at the start of a
# line or a bracket), letters and underscores; "-D<macro>" gives "-D".
HELP_OPTION = re.compile(r"(?:^|(?<=[\s\[]))(--?[A-Za-z][A-Za-z_]*)")


def groff_warnings(page):
    run = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
    problems = [f"groff: {line}" for line in run.stderr.splitlines()]
    if run.returncode != 0:
        problems.append(f"groff exited with status {run.returncode}")
    return problems


def documented_options(page):
    """The option that opens each tagged paragraph (.TP) of the OPTIONS section."""
    options = set()
    section = None
    lines = open(page, encoding="utf-8").read().splitlines()
    for previous, line in zip([""] + lines, lines):
        if line.startswith(".SH "):
            section = line[4:].strip().strip('"')
        elif section == "OPTIONS" and previous == ".TP":
            words = line.split()
            if len(words) > 1 and words[0] in (".B", ".BI", ".BR"):
                options.add(words[1].replace("\\-", "-").removesuffix("\\c"))
    return options


def help_options(ravlin):
    run = subprocess.run([ravlin, "--help"], capture_output=True, text=True)
    if run.returncode != 0:
        return []
    return sorted(set(HELP_OPTION.findall(run.stdout)))


def main():
    ravlin, page = sys.argv[1:3]
    problems = groff_warnings(page)
    documented = documented_options(page)
    for option in OPTIONS + help_options(ravlin):
        if option not in documented and f"the OPTIONS section lacks an item for {option}" not in problems:
            problems.append(f"the OPTIONS section lacks an item for {option}")
    if problems:
        sys.exit("\n".join(problems))
    print(f"{page}: no groff warnings; options documented: {' '.join(sorted(documented))}")


if __name__ == "__main__":
    main()
