#!/usr/bin/env python3
"""The commit: every output and map is put in place, or none is.

- Outputs nothing may write (append-only, immutable) are refused at start-up,
  with the cause; such a map is only a warning.
- A rename that fails during the commit puts back every output replaced
  before it; a map that cannot be replaced keeps the old map.
- Existing outputs that a rename cannot replace but that may be written (a
  bind mount, another user's file in a sticky folder, a file in a folder
  that takes no new file) are written in place.
- Standard output refusing the success line puts every output back.
- Temporaries are private (0600) until complete; a replaced file's ACL
  entries and extended attributes stay; a new file gets what a plain create
  gives, a folder's default ACL included.
- Two runs that write the same outputs at once leave one run's whole set.

    commit_outputs.py <ravlin>

Cases that need root or a file system with the append-only attribute are
skipped, and said to be, where they cannot run.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from process_support import (CHECKS, NOBODY, attributes_folder, copy_example_sources, is_root, open_to_nobody,
                             outputs_in, run, run_paused, set_attribute, snapshot, snapshot_changes, temp_files)

ARGS = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
        "-header", "seq.h", "-vheader", "seq.v", "-DREFRESH=1", "-DLEVEL=2", "-DADDR_FIELD=8",
        "-DMR0_BITS=1_0_0_1"]
OUTPUTS = ["ac.hex", "inst.hex", "seq.h", "seq.v", "ac.seq.map", "inst.seq.map"]


def reference(ravlin):
    """The outputs of a plain run of ARGS."""
    with tempfile.TemporaryDirectory(prefix="ravlin-reference-") as work:
        copy_example_sources(work)
        proc = run(ravlin, ARGS, work)
        if proc.returncode != 0:
            sys.exit("the reference run failed:\n" + proc.stdout)
        return outputs_in(work, OUTPUTS)


def prepared(work, ravlin):
    """`work` with the example sources and the outputs of an earlier run of
    other macros, so that a new run changes every file."""
    copy_example_sources(work)
    earlier = [a if a != "-DLEVEL=2" else "-DLEVEL=1" for a in ARGS]
    proc = run(ravlin, earlier, work)
    if proc.returncode != 0:
        sys.exit("the earlier run failed:\n" + proc.stdout)


def left_as_it_was(proc, before, work, status, last_line):
    problems = []
    lines = proc.stdout.splitlines()
    if proc.returncode != status or lines[-1:] != [last_line]:
        problems.append(f"status {proc.returncode}, last line {lines[-1:]}, expected {status} and {last_line!r}")
    problems += snapshot_changes(before, snapshot(work))
    problems += [f"left behind: {name}" for name in temp_files(work)]
    return problems


def check_attributes(checks, ravlin, new):
    """Append-only and immutable files, and a rename that fails mid-commit."""
    what = "append-only and immutable files"
    if not is_root():
        checks.skip(what, "setting the attributes needs root")
        return
    with attributes_folder() as (folder, why):
        if folder is None:
            checks.skip(what, why)
            return
        for flag, cause in (("a", "it is append-only"), ("i", "it is immutable")):
            work = tempfile.mkdtemp(dir=folder)
            prepared(work, ravlin)
            set_attribute(os.path.join(work, "seq.v"), flag)
            before = snapshot(work)
            proc = run(ravlin, ARGS, work)
            problems = left_as_it_was(proc, before, work, 1, f'Error: Cannot open "seq.v" for writing: {cause}')
            if "Info: Reading" in proc.stdout:
                problems.append("refused only after the sources were read")
            checks.add(f"seq.v with chattr +{flag}", problems)

            # A map is a listing: the warning, the old map, and a run that goes on.
            work = tempfile.mkdtemp(dir=folder)
            prepared(work, ravlin)
            set_attribute(os.path.join(work, "ac.seq.map"), flag)
            old_map = open(os.path.join(work, "ac.seq.map"), "rb").read()
            proc = run(ravlin, ARGS, work)
            warning = f'Warning: Cannot open "ac.seq.map" for writing: {cause}'
            lines = proc.stdout.splitlines()
            problems = []
            if proc.returncode != 0 or warning not in lines or lines.index(warning) + 1 >= len(lines) \
                    or lines[lines.index(warning) + 1] != "Info: Writing ac.hex ...":
                problems.append(f"status {proc.returncode}, output {lines[2:]}")
            got = outputs_in(work, OUTPUTS)
            problems += [f"{name} is not the new one" for name in OUTPUTS if name != "ac.seq.map" and got[name] != new[name]]
            if got["ac.seq.map"] != old_map:
                problems.append("the old map changed")
            problems += [f"left behind: {name}" for name in temp_files(work)]
            checks.add(f"ac.seq.map with chattr +{flag}", problems)

        # The attribute arrives while the run compiles: seq.v's rename fails
        # after ac.hex, inst.hex and seq.h were replaced, and they go back.
        work = tempfile.mkdtemp(dir=folder)
        prepared(work, ravlin)
        before = snapshot(work)
        proc = run_paused(ravlin, work, ARGS, lambda proc: set_attribute(os.path.join(work, "seq.v"), "i"))
        checks.add("seq.v made immutable during the run",
                   left_as_it_was(proc, before, work, 1, 'Error: Cannot write "seq.v": operation not permitted'))

        work = tempfile.mkdtemp(dir=folder)
        prepared(work, ravlin)
        old_map = open(os.path.join(work, "inst.seq.map"), "rb").read()
        proc = run_paused(ravlin, work, ARGS, lambda proc: set_attribute(os.path.join(work, "inst.seq.map"), "i"))
        problems = []
        if proc.returncode != 0 or 'Warning: Cannot write "inst.seq.map": operation not permitted' not in proc.stdout:
            problems.append(f"status {proc.returncode}, output {proc.stdout.splitlines()[2:]}")
        got = outputs_in(work, OUTPUTS)
        problems += [f"{name} is not the new one" for name in OUTPUTS if name != "inst.seq.map" and got[name] != new[name]]
        if got["inst.seq.map"] != old_map:
            problems.append("the old map changed")
        problems += [f"left behind: {name}" for name in temp_files(work)]
        checks.add("inst.seq.map made immutable during the run", problems)


def is_mount_point(path):
    """Whether `path` is mounted on (a bind-mounted file too, which
    os.path.ismount does not see)."""
    with open("/proc/self/mountinfo") as mounts:
        return any(line.split()[4] == path for line in mounts)


def written_in_place(checks, what, proc, work, name, new, inode):
    problems = []
    if proc.returncode != 0:
        problems.append(f"status {proc.returncode}: {proc.stdout.splitlines()[2:]}")
    elif open(os.path.join(work, name), "rb").read() != new[name]:
        problems.append(f"{name} does not hold the new output")
    if os.stat(os.path.join(work, name)).st_ino != inode:
        problems.append(f"{name} is another file now")
    problems += [f"left behind: {n}" for n in temp_files(work)]
    checks.add(what, problems)


def check_in_place(checks, ravlin, new):
    """Existing outputs a rename cannot replace, but the shell's ">" can write."""
    if not is_root():
        checks.skip("outputs written in place", "bind mounts and another user need root")
        return
    # A bind-mounted file, as a container's single-file volume.
    with tempfile.TemporaryDirectory(prefix="ravlin-bind-") as work:
        prepared(work, ravlin)
        volume = os.path.join(work, "volume.v")
        shutil.copy(os.path.join(work, "seq.v"), volume)
        target = os.path.join(work, "seq.v")
        if subprocess.run(["mount", "--bind", volume, target], capture_output=True).returncode != 0:
            checks.skip("a bind-mounted output", "mount --bind is not allowed here")
        else:
            try:
                inode = os.stat(target).st_ino
                proc = run(ravlin, ARGS, work)
                written_in_place(checks, "a bind-mounted output", proc, work, "seq.v", new, inode)
                if not is_mount_point(target):
                    checks.add("a bind-mounted output", ["it is no longer a mount point"])
            finally:
                subprocess.run(["umount", target], capture_output=True)

    # Root's mode-666 file in a sticky folder, and a writable file in a folder
    # that takes no new file, both written by nobody.
    for what, folder_mode, into in (("root's mode-666 output in a sticky folder, run as nobody", 0o1777, ""),
                                    ("a mode-666 output in a read-only folder, run as nobody", 0o777, "ro")):
        with tempfile.TemporaryDirectory(prefix="ravlin-in-place-") as work:
            open_to_nobody(work)
            os.chmod(work, folder_mode)
            copy_example_sources(work)
            args = list(ARGS)
            if into:
                os.mkdir(os.path.join(work, into))
                args[args.index("-vheader") + 1] = os.path.join(into, "seq.v")
            target = os.path.join(work, into, "seq.v")
            with open(target, "w") as f:
                f.write("old\n")
            os.chmod(target, 0o666)
            if into:
                os.chmod(os.path.join(work, into), 0o555)
            inode = os.stat(target).st_ino
            proc = subprocess.run(NOBODY + [ravlin] + args, cwd=work, capture_output=True, text=True, timeout=60)
            written_in_place(checks, what, proc, os.path.join(work, into), "seq.v", new, inode)
            if os.stat(target).st_uid != 0:
                checks.add(what, ["seq.v changed owner"])


def check_success_line_refused(checks, ravlin):
    """Standard output that fails on the success line: the outputs were in
    place, and go back."""
    what = "standard output refusing the success line"
    if not shutil.which("strace"):
        checks.skip(what, "strace is not installed")
        return
    with tempfile.TemporaryDirectory(prefix="ravlin-stdout-") as work:
        copy_example_sources(work)
        lines_before = len(run(ravlin, ARGS, work).stdout.splitlines())
    with tempfile.TemporaryDirectory(prefix="ravlin-stdout-") as work:
        prepared(work, ravlin)
        log = os.path.join(work, "stdout.log")
        # One write per message line: the last one is the success line.
        before = snapshot(work)
        tracer = ["strace", "-f", "-qq", "-o", "/dev/null", "-P", log, "-e", "trace=write",
                  "-e", f"inject=write:error=ENOSPC:when={lines_before}"]
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        with open(log, "w") as out:
            proc = subprocess.run(tracer + [ravlin] + ARGS, cwd=work, stdout=out, stderr=subprocess.PIPE, text=True,
                                  timeout=60, env=env)
        printed = open(log).read().splitlines()
        after = snapshot(work)
        problems = [] if proc.returncode == 1 else [f"status {proc.returncode}"]
        if len(printed) != lines_before - 1:
            problems.append(f"{len(printed)} lines printed, expected all {lines_before - 1} before the success line")
        problems += [c for c in snapshot_changes(before, after) if not c.startswith("stdout.log")]
        problems += [f"left behind: {name}" for name in temp_files(work)]
        checks.add(what, problems)


def check_private_temporaries(checks, ravlin):
    """0600 while being written; the final mode, ACL entries and extended
    attributes once in place."""
    with tempfile.TemporaryDirectory(prefix="ravlin-private-") as work:
        prepared(work, ravlin)
        os.chmod(os.path.join(work, "seq.h"), 0o640)
        modes = {}
        run_paused(ravlin, work, ARGS, lambda proc: modes.update(
            {name: os.stat(os.path.join(work, name)).st_mode & 0o7777 for name in temp_files(work)}))
        problems = [f"{name} has mode {mode:o} while being written" for name, mode in modes.items() if mode != 0o600]
        if not modes:
            problems.append("no temporary while the run was paused")
        if os.stat(os.path.join(work, "seq.h")).st_mode & 0o7777 != 0o640:
            problems.append("seq.h did not keep its mode")
        checks.add("temporaries", problems)

    what = "ACL entries and extended attributes"
    if not shutil.which("setfacl"):
        checks.skip(what, "setfacl is not installed")
        return
    with tempfile.TemporaryDirectory(prefix="ravlin-acl-") as work:
        prepared(work, ravlin)
        header = os.path.join(work, "seq.h")
        try:
            os.setxattr(header, "user.note", b"kept")
        except OSError as error:
            checks.skip(what, f"the file system takes no extended attribute ({error.strerror})")
            return
        if subprocess.run(["setfacl", "-m", "u:daemon:rw", header], capture_output=True).returncode != 0:
            checks.skip(what, "the file system takes no ACL")
            return
        acl_before = subprocess.run(["getfacl", "-cp", header], capture_output=True, text=True).stdout
        # A new output in a folder with a default ACL gets what ">" gives a new file.
        os.mkdir(os.path.join(work, "shared"))
        subprocess.run(["setfacl", "-d", "-m", "u:daemon:rw,m::rwx", os.path.join(work, "shared")], check=True)
        args = ARGS[:ARGS.index("-vheader") + 1] + ["shared/seq.v"] + ARGS[ARGS.index("-vheader") + 2:]
        proc = run(ravlin, args, work)
        subprocess.run(["sh", "-c", "umask 077; : > shared/by_shell"], cwd=work, check=True)
        problems = [] if proc.returncode == 0 else [f"status {proc.returncode}"]
        if subprocess.run(["getfacl", "-cp", header], capture_output=True, text=True).stdout != acl_before:
            problems.append("seq.h lost its ACL entries")
        try:
            kept = os.getxattr(header, "user.note") == b"kept"
        except OSError:
            kept = False
        if not kept:
            problems.append("seq.h lost its extended attribute")
        shared = [subprocess.run(["getfacl", "-cp", os.path.join(work, "shared", name)], capture_output=True,
                                 text=True).stdout for name in ("seq.v", "by_shell")]
        if shared[0] != shared[1].replace("by_shell", "seq.v"):
            problems.append(f"a new file in a folder with a default ACL got\n{shared[0]}instead of\n{shared[1]}")
        checks.add(what, problems)


# Sources where one macro changes every output: an extra first label in both programs.
EXTRA_AC = ("NUMBER OF ADDRESS BITS 6\nCLASS cmd 3\nDEFINE cmd NOP 111 DEFAULT\nDEFINE cmd ACT 011\nTEMPLATE cmd\n"
            "`if EXTRA\nLABEL AC_EXTRA ACT\n`endif\nLABEL AC_NOP NOP\nLABEL AC_ACT ACT\n")
EXTRA_INST = ("NUMBER OF ADDRESS BITS 7\nCLASS jump 2\nDEFINE jump NEXT 00 DEFAULT\nDEFINE jump LOOP 01\n"
              "TEMPLATE jump.ac\n`if EXTRA\nLABEL EXTRA AC_ACT\n`endif\nLABEL START AC_NOP\nLABEL RUN AC_ACT LOOP\n")
ROUNDS = 40


def check_concurrent_runs(checks, ravlin):
    args = ARGS[:12]
    with tempfile.TemporaryDirectory(prefix="ravlin-concurrent-") as work:
        for name, text in (("ac.seq", EXTRA_AC), ("inst.seq", EXTRA_INST)):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        sets = []
        for extra in ("0", "1"):
            if run(ravlin, args + ["-DEXTRA=" + extra], work).returncode != 0:
                sys.exit("a run of the concurrent sources failed")
            sets.append(outputs_in(work, OUTPUTS))
        if any(sets[0][name] == sets[1][name] for name in OUTPUTS):
            sys.exit("the two settings must differ in every output")
        mixed = []
        for round_number in range(ROUNDS):
            runs = [subprocess.Popen(["ravlin"] + args + ["-DEXTRA=" + extra], executable=ravlin, cwd=work,
                                     stdout=subprocess.DEVNULL) for extra in ("0", "1")]
            if [r.wait(timeout=60) for r in runs] != [0, 0]:
                mixed.append(f"round {round_number}: a run failed")
                continue
            final = outputs_in(work, OUTPUTS)
            owners = {i for name in OUTPUTS for i in (0, 1) if final[name] == sets[i][name]}
            if len(owners) != 1:
                mixed.append(f"round {round_number}: " + ", ".join(
                    f"{name} from {'-DEXTRA=' + str(i) if final[name] == sets[i][name] else 'neither'}"
                    for name in OUTPUTS for i in (0, 1) if final[name] == sets[i][name]))
        mixed += [f"left behind: {name}" for name in temp_files(work)]
        checks.add(f"{ROUNDS} rounds of two concurrent runs", mixed)


def main():
    ravlin = os.path.abspath(sys.argv[1])
    checks = CHECKS()
    new = reference(ravlin)
    check_attributes(checks, ravlin, new)
    check_in_place(checks, ravlin, new)
    check_success_line_refused(checks, ravlin)
    check_private_temporaries(checks, ravlin)
    check_concurrent_runs(checks, ravlin)
    checks.finish("every commit put all outputs in place or none; in-place outputs, modes, ACLs and "
                  "concurrent runs as documented")


if __name__ == "__main__":
    main()
