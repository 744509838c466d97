#!/usr/bin/env python3
"""Links are followed only where the kernel would follow them.

- fs.protected_symlinks: another user's link in a sticky folder everybody may
  write is refused, as the shell's ">" refuses it (root included).
- fs.protected_regular: another user's file in such a folder, which an output
  could only be written over in place, is refused as ">" refuses it.
- A chain of relative links whose joined path passes PATH_MAX is followed to
  its file, which is replaced at the commit and never cut short before.
- A link loop is refused.

Each kernel setting is tested at 0 and at 1 where the test may set it (and
set back); where it may not, the current value is tested and the output
says so.

    link_rules.py <ravlin>
"""
import os
import subprocess
import sys
import tempfile

from process_support import (CHECKS, NOBODY, copy_example_sources, is_root, kernel_setting, kernel_value,
                             open_to_nobody, run, snapshot, snapshot_changes, temp_files)

ARGS = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
        "-header", "seq.h", "-vheader", "seq.v", "-DREFRESH=1", "-DLEVEL=2", "-DADDR_FIELD=8",
        "-DMR0_BITS=1_0_0_1"]
NOBODY_ID = 65534
DAEMON_ID = 1


def with_option(option, value):
    args = list(ARGS)
    args[args.index(option) + 1] = value
    return args


def reference_header(ravlin, option):
    with tempfile.TemporaryDirectory(prefix="ravlin-reference-") as work:
        copy_example_sources(work)
        run(ravlin, ARGS, work)
        return open(os.path.join(work, ARGS[ARGS.index(option) + 1]), "rb").read()


def shell_writes(path, as_user=()):
    """Whether the shell's ">" may open `path`."""
    return subprocess.run(list(as_user) + ["sh", "-c", ': > "$0"', path], capture_output=True).returncode == 0


def each_setting(checks, name, what, check):
    """Runs `check(value)` at 0 and 1 where the setting can be set, else at
    its current value only."""
    current = kernel_value(name)
    if current is None:
        checks.skip(what, f"fs.{name} is not there")
        return
    for value in (0, 1):
        with kernel_setting(name, value) as is_set:
            if is_set:
                checks.add(f"{what} with fs.{name}={value}", check(value))
            elif value == current:
                print(f"fs.{name} cannot be set here; tested at its current value {current} only", flush=True)
                checks.add(f"{what} with fs.{name}={value} (current)", check(value))


def protected_symlinks(checks, ravlin, header):
    """Root follows nobody's link in a sticky shared folder to root's file."""
    def check(value):
        with tempfile.TemporaryDirectory(prefix="ravlin-symlinks-") as work:
            copy_example_sources(work)
            shared = os.path.join(work, "shared")
            os.mkdir(shared)
            os.chmod(shared, 0o1777)
            with open(os.path.join(work, "victim.h"), "w") as f:
                f.write("root's own\n")
            link = os.path.join(shared, "seq.h")
            os.symlink("../victim.h", link)
            os.lchown(link, NOBODY_ID, NOBODY_ID)
            refused = value == 1
            if shell_writes(link) == refused:
                return [f"the shell's > {'follows' if refused else 'refuses'} the link, against the setting"]
            before = snapshot(work)
            proc = run(ravlin, with_option("-header", "shared/seq.h"), work)
            problems = []
            if refused:
                lines = proc.stdout.splitlines()
                if proc.returncode != 1 or lines[-1:] != ['Error: Cannot open "shared/seq.h" for writing']:
                    problems.append(f"status {proc.returncode}, last line {lines[-1:]}")
                problems += snapshot_changes(before, snapshot(work))
            else:
                if proc.returncode != 0 or open(os.path.join(work, "victim.h"), "rb").read() != header:
                    problems.append(f"status {proc.returncode}: the link's file does not hold the header")
                if not os.path.islink(link):
                    problems.append("the link is gone")
            return problems + [f"left behind: {name}" for name in temp_files(work)]
    each_setting(checks, "protected_symlinks", "another user's link in a sticky folder", check)


def protected_regular(checks, ravlin, vheader):
    """nobody writes over daemon's mode-666 file in root's sticky folder:
    only in place, and only where the setting lets the shell."""
    def check(value):
        with tempfile.TemporaryDirectory(prefix="ravlin-regular-") as work:
            open_to_nobody(work)
            os.chmod(work, 0o777)
            copy_example_sources(work)
            shared = os.path.join(work, "shared")
            os.mkdir(shared)
            os.chmod(shared, 0o1777)
            target = os.path.join(shared, "seq.v")
            with open(target, "w") as f:
                f.write("daemon's own\n")
            os.chown(target, DAEMON_ID, DAEMON_ID)
            os.chmod(target, 0o666)
            refused = value == 1
            if shell_writes(target, NOBODY) == refused:
                return [f"the shell's > {'writes' if refused else 'refuses'} the file, against the setting"]
            before = snapshot(work)
            proc = subprocess.run(NOBODY + [ravlin] + with_option("-vheader", "shared/seq.v"), cwd=work,
                                  capture_output=True, text=True, timeout=60)
            problems = []
            if refused:
                lines = proc.stdout.splitlines()
                if proc.returncode != 1 or lines[-1:] != ['Error: Cannot open "shared/seq.v" for writing']:
                    problems.append(f"status {proc.returncode}, last line {lines[-1:]}")
                problems += snapshot_changes(before, snapshot(work))
            elif proc.returncode != 0 or open(target, "rb").read() != vheader or os.stat(target).st_uid != DAEMON_ID:
                problems.append(f"status {proc.returncode}: not written in place")
            return problems + [f"left behind: {name}" for name in temp_files(work)]
    each_setting(checks, "protected_regular", "another user's file in a sticky folder", check)


def long_chain(checks, ravlin, header):
    """30 relative links, each up and down a deep folder, 10 KB joined."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="ravlin-chain-") as work:
        copy_example_sources(work)
        deep = os.path.join(*[f"folder_{i:02d}_" + "x" * 40 for i in range(8)])
        up = os.path.join(*[".."] * 8)
        os.makedirs(os.path.join(work, deep))
        real = os.path.join(work, "real.h")
        with open(real, "w") as f:
            f.write("the real file\n")
        for i in range(30):
            following = os.path.join(up, deep, f"link{i + 1}") if i < 29 else os.path.join(up, "real.h")
            os.symlink(following, os.path.join(work, deep, f"link{i}"))
        name = os.path.join(deep, "link0")
        # A run that fails later leaves the file as it was, not cut to nothing.
        with open(os.path.join(work, "bad.txt"), "w") as f:
            f.write("NUMBER\nCLASS c 65\n")
        failed = run(ravlin, with_option("-header", name)[:1] + ["bad.txt"] + with_option("-header", name)[2:], work)
        if failed.returncode != 1 or open(real).read() != "the real file\n":
            problems.append(f"a failed run: status {failed.returncode}, real.h now {open(real).read()[:40]!r}")
        proc = run(ravlin, with_option("-header", name), work)
        if proc.returncode != 0 or open(real, "rb").read() != header:
            problems.append(f"status {proc.returncode}: real.h does not hold the header {proc.stdout[-200:]}")
        if not os.path.islink(os.path.join(work, name)):
            problems.append("the chain lost its first link")
        problems += [f"left behind: {n}" for n in temp_files(work)]
    checks.add("a chain of 30 links longer than PATH_MAX joined", problems)


def link_loop(checks, ravlin):
    with tempfile.TemporaryDirectory(prefix="ravlin-loop-") as work:
        copy_example_sources(work)
        os.symlink("loop_b.h", os.path.join(work, "loop_a.h"))
        os.symlink("loop_a.h", os.path.join(work, "loop_b.h"))
        before = snapshot(work)
        proc = run(ravlin, with_option("-header", "loop_a.h"), work)
        lines = proc.stdout.splitlines()
        problems = [] if proc.returncode == 1 and lines[-1:] == ['Error: Cannot open "loop_a.h" for writing'] \
            else [f"status {proc.returncode}, last line {lines[-1:]}"]
        checks.add("a link loop", problems + snapshot_changes(before, snapshot(work)))


def main():
    ravlin = os.path.abspath(sys.argv[1])
    checks = CHECKS()
    header, vheader = reference_header(ravlin, "-header"), reference_header(ravlin, "-vheader")
    if is_root():
        protected_symlinks(checks, ravlin, header)
        protected_regular(checks, ravlin, vheader)
    else:
        checks.skip("the kernel's link rules", "another user's links and files need root to set up")
    long_chain(checks, ravlin, header)
    link_loop(checks, ravlin)
    checks.finish("links are followed only where the kernel follows them")


if __name__ == "__main__":
    main()
