#!/usr/bin/env python3
"""Runs one end-to-end case of ravlin and compares what it prints and leaves.

A case is a folder (see tests/README.md):
  ac.txt, inst.txt   the sources; a missing one comes from cases/defaults/,
                     unless the case has an include file
  args               extra arguments for the default command line, one per line
  cmdline            the whole argument list instead, one per line; a single
                     line "@<path>" reads the list from that file instead
                     (relative to the case folder)
  include            files from elsewhere in the tree to copy in, one path
                     (relative to the case folder) per line
  other files        copied into the run directory as they are
  expected/stdout    the whole standard output
  expected/status    the exit status (default 1 with an error mark, else 0)
  expected/files     every file left in the run directory, one name per line
  expected/<name>    compared byte for byte with the file <name> left behind
A source line may carry the mark "# error: <text>": the first line printed
that starts with "Error" must then be "Error: <source>(<line>): <text>".

After a successful run every ROM image (-ac_rom, -inst_rom) is read back by
srecord's srec_info and checked record by record (see check_rom_image).

With --refresh the expected files that exist (and stdout/status) are
rewritten from the actual run; read the diff before keeping it.

With --windows the program is a Windows build run under Wine
(ravlin-under-wine): every line it prints or writes must end in CR LF, and
is compared with the expectations as LF; expected/<name>.windows, where
there is one, is what a Windows build prints or writes instead. A case
that names a Linux path such as /dev/full, which Wine opens and Windows
would not, shows nothing of Windows: it is skipped (status 77).
"""
import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

from rom_image import check_rom_image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "windows"))
from wine_run import WINE_ONLY_PATHS  # noqa: E402

DEFAULT_ARGS = ["-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex",
                "-inst_rom", "inst.hex", "-header", "seq.h", "-vheader", "seq.v"]
RESERVED = {"args", "cmdline", "include", "expected", "README"}
SOURCES = ("ac.txt", "inst.txt")
# A "#" that starts a token, then a word and a colon: an annotation.
MARK = re.compile(rb"(?:^|[ \t.|])#\s*([A-Za-z_-]+)\s*:\s?(.*)$")


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.rstrip("\n") != ""]


def find_marks(run_dir):
    marks = []
    for name in SOURCES:
        path = os.path.join(run_dir, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            for number, line in enumerate(f.read().split(b"\n"), start=1):
                m = MARK.search(line.rstrip(b"\r"))
                if not m:
                    continue
                word = m.group(1).decode()
                if word != "error":
                    sys.exit(f"{name}:{number}: unknown mark '# {word}:' (only '# error:' is known)")
                marks.append((name, number, m.group(2).decode("utf-8", "replace")))
    if len(marks) > 1:
        sys.exit(f"more than one '# error:' mark: {marks}")
    return marks[0] if marks else None


def list_files(run_dir):
    names = []
    for root, _, files in os.walk(run_dir):
        for f in files:
            names.append(os.path.relpath(os.path.join(root, f), run_dir))
    return sorted(names)


def option_value(args, name):
    """The value of the last occurrence of a file option, as the program reads it."""
    value = None
    for i, arg in enumerate(args[:-1]):
        if arg == name:
            value = args[i + 1]
    return value


def from_windows(text):
    """Text a Windows build wrote, with LF line ends; None when a line of it
    does not end in CR LF."""
    if text.count(b"\n") != text.count(b"\r\n"):
        return None
    return text.replace(b"\r\n", b"\n")


def expected_path(expected, rel, windows):
    """expected/<rel>, or for a Windows build expected/<rel>.windows where there is one."""
    path = os.path.join(expected, rel)
    return path + ".windows" if windows and os.path.exists(path + ".windows") else path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ravlin", required=True)
    parser.add_argument("--refresh", action="store_true")
    parser.add_argument("--windows", action="store_true", help="the program is a Windows build under Wine")
    parser.add_argument("case")
    opts = parser.parse_args()

    case = os.path.abspath(opts.case)
    defaults = os.path.join(os.path.dirname(os.path.dirname(case)), "defaults")
    expected = os.path.join(case, "expected")
    failures = []

    with tempfile.TemporaryDirectory(prefix="ravlin-case-") as run_dir:
        include = os.path.join(case, "include")
        # A case that includes files brings its own sources.
        for name in SOURCES if not os.path.exists(include) else ():
            if not os.path.exists(os.path.join(case, name)) and os.path.exists(os.path.join(defaults, name)):
                shutil.copy(os.path.join(defaults, name), run_dir)
        if os.path.exists(include):
            for rel in read_lines(include):
                shutil.copy(os.path.normpath(os.path.join(case, rel)), run_dir)
        for name in os.listdir(case):
            if name in RESERVED:
                continue
            src = os.path.join(case, name)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(run_dir, name))
            else:
                shutil.copy(src, run_dir)

        if os.path.exists(os.path.join(case, "cmdline")):
            args = read_lines(os.path.join(case, "cmdline"))
            if len(args) == 1 and args[0].startswith("@"):
                args = read_lines(os.path.normpath(os.path.join(case, args[0][1:])))
        else:
            args = DEFAULT_ARGS + (read_lines(os.path.join(case, "args"))
                                   if os.path.exists(os.path.join(case, "args")) else [])
        mark = find_marks(run_dir)
        if opts.windows:
            linux_only = [arg for arg in args if arg in WINE_ONLY_PATHS]
            if linux_only:
                print(f"SKIPPED: {' '.join(linux_only)} is a Linux path, which Wine opens and Windows would not")
                return 77

        # argv[0] is "ravlin", as a user on the PATH would run it: the usage
        # line shows it.
        proc = subprocess.run(["ravlin"] + args, executable=os.path.abspath(opts.ravlin), cwd=run_dir,
                              capture_output=True, timeout=120)
        printed = proc.stdout
        if opts.windows:
            printed = from_windows(printed)
            if printed is None:
                failures.append("standard output has a line that does not end in CR LF")
                printed = proc.stdout
        stdout = printed.decode("utf-8", "replace")
        if proc.stderr:
            failures.append("standard error is not empty:\n" + proc.stderr.decode("utf-8", "replace"))

        status_file = os.path.join(expected, "status")
        want_status = 1 if mark else 0
        if os.path.exists(status_file):
            want_status = int(open(status_file).read().strip())
        if opts.refresh:
            os.makedirs(expected, exist_ok=True)
            if proc.returncode != (1 if mark else 0) or os.path.exists(status_file):
                open(status_file, "w").write(f"{proc.returncode}\n")
        elif proc.returncode != want_status:
            failures.append(f"exit status {proc.returncode}, expected {want_status}")

        if mark:
            name, number, text = mark
            want = f"Error: {name}({number}): {text}"
            got = next((l for l in stdout.splitlines() if l.startswith("Error")), None)
            if got != want:
                failures.append(f"first error line:\n  got:      {got}\n  expected: {want}")

        if proc.returncode == 0:
            for option in ("-ac_rom", "-inst_rom"):
                rom = option_value(args, option)
                if rom and os.path.isfile(os.path.join(run_dir, rom)):
                    failures.extend(check_rom_image(os.path.join(run_dir, rom)))

        checked = bool(mark)
        stdout_file = expected_path(expected, "stdout", opts.windows)
        if opts.refresh and (os.path.exists(stdout_file) or not mark):
            open(stdout_file, "w", newline="").write(stdout)
        if os.path.exists(stdout_file):
            checked = True
            want = open(stdout_file, newline="").read()
            if stdout != want:
                failures.append("standard output differs:\n--- got\n" + stdout + "--- expected\n" + want)

        files_file = os.path.join(expected, "files")
        if os.path.exists(files_file):
            checked = True
            got_files = list_files(run_dir)
            if opts.refresh:
                open(files_file, "w").write("".join(f + "\n" for f in got_files))
            elif got_files != read_lines(files_file):
                failures.append(f"files left: {got_files}, expected {read_lines(files_file)}")

        if os.path.isdir(expected):
            for rel in list_files(expected):
                if rel in ("stdout", "status", "files") or rel.endswith(".windows"):
                    continue
                checked = True
                got_path = os.path.join(run_dir, rel)
                want_path = expected_path(expected, rel, opts.windows)
                if not os.path.exists(got_path):
                    failures.append(f"{rel} was not written")
                    continue
                got = open(got_path, "rb").read()
                if opts.windows and got != open(want_path, "rb").read():
                    # A file the run wrote, with CR LF (one it left alone is compared as it is).
                    got = from_windows(got)
                    if got is None:
                        failures.append(f"{rel} has a line that does not end in CR LF")
                        continue
                if opts.refresh:
                    open(want_path, "wb").write(got)
                elif got != open(want_path, "rb").read():
                    diff = difflib.unified_diff(
                        open(want_path, "rb").read().decode("utf-8", "replace").splitlines(),
                        got.decode("utf-8", "replace").splitlines(), "expected/" + rel, "actual", lineterm="")
                    failures.append(f"{rel} differs:\n" + "\n".join(list(diff)[:80]))
        if not checked and not opts.refresh:
            failures.append("the case checks nothing: add expected/ files or an '# error:' mark")

    print(" ".join(["ravlin"] + args))
    print(stdout, end="")
    if failures:
        print("\nFAILED " + os.path.relpath(case))
        for f in failures:
            print("  " + f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
