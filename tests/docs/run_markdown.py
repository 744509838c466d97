#!/usr/bin/env python3
"""Runs the examples of a documentation page, so that the page cannot go
stale.

A fenced block whose info string holds `file=<name>` (for example
```` ```text file=ac.seq ````) is a file of the example; a block of the
language `console` is a shell session: each line that starts with "$ " is a
command, and the lines up to the next command are exactly what it prints
(standard output and standard error). Every other block is only shown.

  run_markdown.py --ravlin <ravlin> [--final-files <folder>] [--refresh] <page>
      writes the files and runs the sessions, in page order, in a fresh
      folder with `ravlin` first on PATH; `echo $?` sees the status of the
      command before it. With --final-files, each file the page wrote that
      <folder> holds as well must end up the same as there (a project that
      starts where the page ends). --refresh rewrites the sessions' output in
      the page from the actual run instead of comparing: read the diff before
      keeping it.
  run_markdown.py --files <folder> <page>
      compares each file block with the file of that name in <folder>, where
      the page quotes files that live in the tree; sessions are not run.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(`{3,})(.*)$")


class BLOCK:
    def __init__(self, info, start, lines):
        self.info = info.strip()
        self.start = start  # index of the first line inside the fence
        self.lines = lines
        words = self.info.split()
        self.language = words[0] if words else ""
        attributes = dict(word.split("=", 1) for word in words[1:] if "=" in word)
        self.file = attributes.get("file")


def blocks(lines):
    """Every top-level fenced block of the page."""
    found = []
    at = 0
    while at < len(lines):
        opening = FENCE.match(lines[at])
        if not opening:
            at += 1
            continue
        fence = opening.group(1)
        end = at + 1
        while end < len(lines) and lines[end].rstrip() != fence:
            end += 1
        if end == len(lines):
            sys.exit(f"line {at + 1}: the block is never closed")
        found.append(BLOCK(opening.group(2), at + 1, lines[at + 1:end]))
        at = end + 1
    return found


def sessions(block):
    """[(command, [expected lines])] of a console block."""
    steps = []
    for line in block.lines:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif not steps:
            sys.exit(f"line {block.start + 1}: a console block must start with a command")
        else:
            steps[-1][1].append(line)
    return steps


def compare_final(page, work, written, folder):
    """Each file the page wrote that `folder` holds too, as the page left it."""
    failures = []
    shared = sorted(name for name in written if os.path.isfile(os.path.join(folder, name)))
    if not shared:
        failures.append(f"{page} writes no file that {folder} holds")
    for name in shared:
        wanted = open(os.path.join(folder, name)).read().splitlines()
        actual = open(os.path.join(work, name)).read().splitlines()
        if actual != wanted:
            diff = "\n".join(difflib.unified_diff(wanted, actual, os.path.join(folder, name), "the page's", lineterm=""))
            failures.append(f"{page} leaves {name} other than {folder} holds it:\n{diff}")
    return failures


def run_page(page, lines, ravlin, refresh, final_files):
    environment = dict(os.environ, LC_ALL="C",
                       PATH=os.path.dirname(os.path.abspath(ravlin)) + os.pathsep + os.environ["PATH"])
    failures = []
    replacements = []
    with tempfile.TemporaryDirectory(prefix="ravlin-doc-") as work:
        status = 0
        written = set()
        for block in blocks(lines):
            if block.file:
                written.add(block.file)
                path = os.path.join(work, block.file)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write("\n".join(block.lines) + "\n")
                continue
            if block.language != "console":
                continue
            actual_block = []
            for command, expected in sessions(block):
                run = subprocess.run(["bash", "-c", f"(exit {status}); {command}"], cwd=work, env=environment,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
                status = run.returncode
                actual = run.stdout.splitlines()
                actual_block += ["$ " + command] + actual
                if actual != expected:
                    diff = "\n".join(difflib.unified_diff(expected, actual, "documented", "actual", lineterm=""))
                    failures.append(f"{page}, the block at line {block.start}: $ {command}\n{diff}")
            replacements.append((block, actual_block))
        if final_files:
            failures += compare_final(page, work, written, final_files)
    if refresh:
        for block, actual_block in reversed(replacements):
            lines[block.start:block.start + len(block.lines)] = actual_block
        with open(page, "w") as f:
            f.write("\n".join(lines) + "\n")
        return []
    return failures


def compare_files(page, lines, folder):
    failures = []
    quoted = 0
    for block in blocks(lines):
        if not block.file:
            continue
        quoted += 1
        path = os.path.join(folder, block.file)
        if not os.path.isfile(path):
            failures.append(f"{page} quotes {block.file}, which {folder} does not hold")
            continue
        actual = open(path).read().splitlines()
        if actual != block.lines:
            diff = "\n".join(difflib.unified_diff(block.lines, actual, "quoted", path, lineterm=""))
            failures.append(f"{page}, the block at line {block.start} differs from {path}:\n{diff}")
    if quoted == 0:
        failures.append(f"{page} quotes no file")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ravlin")
    parser.add_argument("--files")
    parser.add_argument("--final-files")
    parser.add_argument("--refresh", action="store_true")
    parser.add_argument("page")
    options = parser.parse_args()
    lines = open(options.page).read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if options.files:
        failures = compare_files(options.page, lines, options.files)
    elif options.ravlin:
        failures = run_page(options.page, lines, options.ravlin, options.refresh, options.final_files)
    else:
        sys.exit("give --ravlin or --files")
    if failures:
        sys.exit("\n\n".join(failures))
    print(f"{options.page}: every example holds")


if __name__ == "__main__":
    main()
