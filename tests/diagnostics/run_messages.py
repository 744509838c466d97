#!/usr/bin/env python3
"""Runs entries of the message table (messages.txt): each entry is a small
pair of sources, compiled in the plain and in the GNU message format, with
the exact output expected of each.

    run_messages.py --ravlin <ravlin> [--windows] [--refresh] [entry...]   (default: every entry)

With --windows the program is a Windows build run under Wine (the tree's
ravlin-under-wine): every line it prints must end in CR LF, and is compared
as LF.

An entry of messages.txt:

    ## <name>
    <key>: <value>          any of:
                              args: arguments added to the default command line
                              cmdline: the whole argument list instead
                              status: the exit status (default: 1 when an
                                      error is printed, else 0)
    --- ac.seq              a source (a missing one is the entry "defaults"'s)
    ...
    --- inst.seq
    ...
    --- plain               everything the plain run prints after the two
    ...                     banner lines (all it prints, with -quiet)
    --- gnu                 the same for the run with "-diagnostics gnu"
    ...

The entry named "defaults" only holds the default sources; it is not run.
Lines of a block are taken as they are (tabs and all); a block ends at the
next "--- " or "## " line, and blank lines at its end are dropped. With
--refresh the plain and gnu blocks of the entries run are rewritten from the
actual runs; read the diff before keeping it.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "messages.txt")
SOURCES = ("ac.seq", "inst.seq")
DEFAULT_ARGS = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
                "-header", "seq.h", "-vheader", "seq.v"]
FORMATS = {"plain": [], "gnu": ["-diagnostics", "gnu"]}
BANNER_LINES = 2
BANNER_FIRST_LINE = "Tessaro Sequencer Microcode Compiler\n"


def parse(text):
    """The entries, in order: name -> {"keys": {...}, "blocks": {...}, "order": [...]}."""
    entries = {}
    entry = block = None
    for line in text.split("\n"):
        if line.startswith("## "):
            entry = {"keys": {}, "blocks": {}, "order": []}
            entries[line[3:].strip()] = entry
            block = None
        elif entry is None:
            continue  # the table's own introduction
        elif line.startswith("--- "):
            block = line[4:].strip()
            entry["blocks"][block] = []
            entry["order"].append(block)
        elif block is None:
            if line.strip():
                key, _, value = line.partition(":")
                entry["keys"][key.strip()] = value.strip()
        else:
            entry["blocks"][block].append(line)
    for entry in entries.values():
        for name, lines in entry["blocks"].items():
            while lines and lines[-1] == "":
                lines.pop()
            entry["blocks"][name] = "".join(line + "\n" for line in lines)
    return entries


def run(ravlin, entry, defaults, format_args, windows):
    with tempfile.TemporaryDirectory(prefix="ravlin-messages-") as work:
        for name in SOURCES:
            text = entry["blocks"].get(name, defaults["blocks"][name])
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        if "cmdline" in entry["keys"]:
            args = entry["keys"]["cmdline"].split()
        else:
            args = DEFAULT_ARGS + entry["keys"].get("args", "").split()
        proc = subprocess.run(["ravlin"] + args + format_args, executable=ravlin, cwd=work, capture_output=True,
                              timeout=60)
    printed = proc.stdout
    if windows:
        if printed.count(b"\n") != printed.count(b"\r\n"):
            return proc.returncode, "a line printed does not end in CR LF:\n" + printed.decode("utf-8", "replace"), \
                proc.stderr
        printed = printed.replace(b"\r\n", b"\n")
    lines = printed.decode("utf-8", "replace").splitlines(keepends=True)
    if lines[:1] == [BANNER_FIRST_LINE]:  # none with -quiet
        lines = lines[BANNER_LINES:]
    return proc.returncode, "".join(lines), proc.stderr


def expected_status(entry, output):
    if "status" in entry["keys"]:
        return int(entry["keys"]["status"])
    return 1 if re.search(r"^Error|: error: ", output, re.M) else 0


def check(ravlin, entry, defaults, refresh, windows):
    failures = []
    for format_name, format_args in FORMATS.items():
        status, output, stderr = run(ravlin, entry, defaults, format_args, windows)
        if refresh:
            entry["blocks"][format_name] = output
            if format_name not in entry["order"]:
                entry["order"].append(format_name)
            continue
        if stderr:
            failures.append(f"{format_name}: standard error is not empty:\n{stderr.decode('utf-8', 'replace')}")
        want = entry["blocks"].get(format_name)
        if want is None:
            failures.append(f"the entry has no '--- {format_name}' block")
            continue
        if output != want:
            failures.append(f"{format_name}: output differs:\n--- got\n{output}--- expected\n{want}")
        if status != expected_status(entry, want):
            failures.append(f"{format_name}: exit status {status}, expected {expected_status(entry, want)}")
    return failures


def write_table(text, entries):
    """The table with the entries' blocks as they are now."""
    head = text[:text.index("\n## ") + 1] if "\n## " in text else ""
    out = [head]
    for name, entry in entries.items():
        out.append(f"## {name}\n")
        for key, value in entry["keys"].items():
            out.append(f"{key}: {value}\n")
        for block in entry["order"]:
            out.append(f"--- {block}\n{entry['blocks'][block]}")
        out.append("\n")
    return "".join(out).rstrip("\n") + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ravlin", required=True)
    parser.add_argument("--windows", action="store_true", help="the program is a Windows build under Wine")
    parser.add_argument("--refresh", action="store_true")
    parser.add_argument("entries", nargs="*")
    opts = parser.parse_args()
    text = open(TABLE).read()
    entries = parse(text)
    defaults = entries["defaults"]
    names = opts.entries or [name for name in entries if name != "defaults"]
    failed = 0
    for name in names:
        if name not in entries:
            sys.exit(f"no entry '{name}' in {TABLE}")
        failures = check(os.path.abspath(opts.ravlin), entries[name], defaults, opts.refresh, opts.windows)
        if failures:
            failed += 1
            print(f"FAILED {name}")
            for failure in failures:
                print("  " + failure.replace("\n", "\n  "))
    if opts.refresh:
        with open(TABLE, "w") as f:
            f.write(write_table(text, entries))
    print(f"{len(names)} entries, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
