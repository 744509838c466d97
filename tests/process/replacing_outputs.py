#!/usr/bin/env python3
"""How outputs are put in place: through symbolic links, with which mode, and
which names the same-file guard refuses because they would write one file.

    replacing_outputs.py <ravlin>
"""
import os
import shutil
import subprocess
import sys
import tempfile

from process_support import copy_example_sources, run, snapshot, snapshot_changes, temp_files

BASE = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
        "-header", "seq.h", "-vheader", "seq.v", "-DREFRESH=1", "-DLEVEL=2", "-DADDR_FIELD=8",
        "-DMR0_BITS=1_0_0_1"]
GUARD = 'Error: Cannot open "{}" for writing: it is the same file as "{}"'


def with_options(**values):
    args = list(BASE)
    for option, value in values.items():
        args[args.index("-" + option) + 1] = value
    return args


def reference_outputs(ravlin):
    """The outputs of a plain run, by option."""
    with tempfile.TemporaryDirectory(prefix="ravlin-reference-") as work:
        copy_example_sources(work)
        proc = run(ravlin, BASE, work)
        if proc.returncode != 0:
            sys.exit("the reference run failed:\n" + proc.stdout)
        return {option: open(os.path.join(work, BASE[BASE.index(option) + 1]), "rb").read()
                for option in ("-ac_rom", "-inst_rom", "-header", "-vheader")}


# The guard: each case prepares the folder and names the clashing outputs.
def dangling_link_to_another_output(work):
    os.symlink("r.hex", os.path.join(work, "l.hex"))
    return with_options(ac_rom="r.hex", inst_rom="l.hex"), GUARD.format("l.hex", "r.hex")


def link_into_a_folder_to_another_output(work):
    os.mkdir(os.path.join(work, "sub"))
    os.symlink("sub/new.h", os.path.join(work, "l.h"))
    return with_options(header="l.h", vheader="sub/new.h"), GUARD.format("sub/new.h", "l.h")


def link_into_a_missing_folder(work):
    os.symlink("nowhere/../sub/new.h", os.path.join(work, "l.h"))
    return with_options(header="l.h", vheader="./sub/new.h"), GUARD.format("./sub/new.h", "l.h")


def link_to_a_map_not_written_yet(work):
    os.symlink("ac.seq.map", os.path.join(work, "hdr.h"))
    return with_options(header="hdr.h"), GUARD.format("ac.seq.map", "hdr.h")


def chain_of_links_to_a_source(work):
    os.symlink("link2", os.path.join(work, "link1"))
    os.symlink("./inst.seq", os.path.join(work, "link2"))
    return with_options(vheader="link1"), GUARD.format("link1", "inst.seq")


def fifo_as_source_and_output(work):
    os.remove(os.path.join(work, "ac.seq"))
    os.mkfifo(os.path.join(work, "ac.seq"))
    return with_options(header="ac.seq"), GUARD.format("ac.seq", "ac.seq")


GUARD_CASES = [dangling_link_to_another_output, link_into_a_folder_to_another_output, link_into_a_missing_folder,
               link_to_a_map_not_written_yet, chain_of_links_to_a_source, fifo_as_source_and_output]


def check_guard(ravlin):
    problems = []
    for case in GUARD_CASES:
        with tempfile.TemporaryDirectory(prefix="ravlin-guard-") as work:
            copy_example_sources(work)
            args, error = case(work)
            before = snapshot(work)
            proc = run(ravlin, args, work)
            errors = [line for line in proc.stdout.splitlines() if line.startswith("Error")]
            if proc.returncode != 1 or errors != [error]:
                problems.append(f"{case.__name__}: status {proc.returncode}, errors {errors}, expected [{error}]")
            problems += [f"{case.__name__}: {change}" for change in snapshot_changes(before, snapshot(work))]
    return problems


def check_links(ravlin, reference):
    """Links stay links; the files they finally name get the new content,
    including one that does not exist yet."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="ravlin-links-") as work:
        copy_example_sources(work)
        os.mkdir(os.path.join(work, "sub"))
        with open(os.path.join(work, "sub", "real.h"), "w") as f:
            f.write("old header\n")
        os.symlink("link2", os.path.join(work, "link1"))
        os.symlink("sub/real.h", os.path.join(work, "link2"))
        os.symlink(os.path.join(work, "sub", "new.v"), os.path.join(work, "dangling.v"))
        proc = run(ravlin, with_options(header="link1", vheader="dangling.v"), work)
        if proc.returncode != 0:
            return ["run through links failed:\n" + proc.stdout]
        for link, target in (("link1", "link2"), ("link2", "sub/real.h"),
                             ("dangling.v", os.path.join(work, "sub", "new.v"))):
            if not os.path.islink(os.path.join(work, link)) or os.readlink(os.path.join(work, link)) != target:
                problems.append(f"{link} is no longer a link to {target}")
        for path, option in (("sub/real.h", "-header"), ("sub/new.v", "-vheader")):
            if open(os.path.join(work, path), "rb").read() != reference[option]:
                problems.append(f"{path} does not hold the new {option} output")
        problems += [f"left behind: {name}" for name in temp_files(work)]
    return problems


def check_modes(ravlin):
    """New outputs get the mode a plain create gives; existing ones keep theirs."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="ravlin-modes-") as work:
        copy_example_sources(work)
        for name, mode in (("seq.h", 0o604), ("seq.v", 0o400)):
            with open(os.path.join(work, name), "w") as f:
                f.write("old\n")
            os.chmod(os.path.join(work, name), mode)
        old_umask = os.umask(0o027)
        try:
            args = BASE if os.geteuid() == 0 else with_options(vheader="other.v")
            proc = run(ravlin, args, work)
        finally:
            os.umask(old_umask)
        if proc.returncode != 0:
            return ["run failed:\n" + proc.stdout]
        wanted = {"ac.hex": 0o640, "inst.hex": 0o640, "ac.seq.map": 0o640, "seq.h": 0o604}
        if os.geteuid() == 0:
            wanted["seq.v"] = 0o400  # root may replace a read-only file, and it stays read-only
        for name, mode in wanted.items():
            got = os.stat(os.path.join(work, name)).st_mode & 0o7777
            if got != mode:
                problems.append(f"{name} has mode {got:o}, expected {mode:o}")
    return problems


def check_unwritable(ravlin):
    """An output this user may not write, or a new one in a folder that takes
    no new file, is refused at start-up, before any source is read. (An
    existing file there that this user may write is written in place: see
    commit_outputs.py.)"""
    problems = []
    as_user = []
    if os.geteuid() == 0:
        if not shutil.which("setpriv"):
            return []
        as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
    for what, prepare, name in (
            ("a read-only output", lambda work: os.chmod(os.path.join(work, "seq.h"), 0o444), "seq.h"),
            ("a new output in a read-only folder", lambda work: os.chmod(os.path.join(work, "ro"), 0o555),
             "ro/new.v")):
        with tempfile.TemporaryDirectory(prefix="ravlin-unwritable-") as work:
            os.chmod(work, 0o777)
            copy_example_sources(work)
            os.mkdir(os.path.join(work, "ro"))
            with open(os.path.join(work, "seq.h"), "w") as f:
                f.write("old\n")
            os.chmod(os.path.join(work, "seq.h"), 0o666)
            prepare(work)
            args = with_options(vheader="ro/new.v")
            before = snapshot(work)
            proc = subprocess.run(as_user + [ravlin] + args, cwd=work, capture_output=True, text=True, timeout=60)
            want = f'Error: Cannot open "{name}" for writing'
            lines = proc.stdout.splitlines()
            if proc.returncode != 1 or lines[-1:] != [want] or any(l.startswith("Info: Reading") for l in lines):
                problems.append(f"{what}: status {proc.returncode}, output {lines[2:]}, expected [{want!r}]")
            problems += [f"{what}: {change}" for change in snapshot_changes(before, snapshot(work))]
    return problems


def main():
    ravlin = sys.argv[1]
    problems = check_guard(ravlin) + check_links(ravlin, reference_outputs(ravlin)) + check_modes(ravlin)
    problems += check_unwritable(ravlin)
    if problems:
        sys.exit("\n".join(problems))
    print("outputs are replaced through links with the right modes; clashing names are refused")


if __name__ == "__main__":
    main()
