#!/usr/bin/env python3
"""Runs of ravlin.exe under Wine in what only Windows has: an output held
open by another Windows program, the read-only attribute, Ctrl-C and a
killed run, names longer than 260 characters and Unicode names, the
reserved device names, the forms of a Windows path, named pipes as
sources, file identity, and concurrent runs. Every failed run must leave
the earlier outputs byte for byte and no temporary file.

  windows_runs.py --prefix <Wine prefix> <ravlin.exe> <launcher_probe.exe>

What Wine cannot show (a read-only file refused to root, Windows' own
rename rules) is listed in docs/windows-notes.md as checked by reading.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import wine_run

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULTS = os.path.join(HERE, "..", "cases", "defaults")
COMMAND = ["-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
           "-header", "seq.h", "-vheader", "seq.v"]
# One more instruction: every output of a run with it differs from one without.
EXTRA_LABEL = "LABEL MORE AC_ACT LOOP\n"


class Checks:
    def __init__(self):
        self.failures = []
        self.passed = 0

    def equal(self, name, actual, expected):
        if actual == expected:
            self.passed += 1
        else:
            self.failures.append(f"{name}: got {actual!r}, expected {expected!r}")

    def true(self, name, condition, detail=""):
        if condition:
            self.passed += 1
        else:
            self.failures.append(f"{name}: {detail}")


def snapshot(folder):
    """Every file under `folder` and its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def temporaries(folder):
    return [os.path.relpath(os.path.join(root, name), folder)
            for root, _, names in os.walk(folder) for name in names if ".ravlin-" in name]


def temporaries_once_let_go(folder):
    """The temporaries left once a killed holder's handles are closed. The
    replaced seq.v was held with delete sharing: its deletion is pending
    until the holder's handle goes, which Wine's server does a moment after
    the holder's process has been reaped."""
    deadline = time.monotonic() + 5
    while temporaries(folder) and time.monotonic() < deadline:
        time.sleep(0.05)
    return temporaries(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("ravlin")
    parser.add_argument("probe")
    options = parser.parse_args()
    checks = Checks()
    wine_run.start(options.prefix)

    def run(args, cwd, timeout=120):
        result = wine_run.run(options.prefix, options.ravlin, args, cwd=cwd, timeout=timeout)
        checks.equal(f"standard error of {args}", result.stderr, b"")
        return result.returncode, result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")

    def start(program, args, cwd):
        argv, env = wine_run.command(options.prefix, program, args)
        return subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def start_probe(args, cwd):
        probe = start(options.probe, args, cwd)
        ready = probe.stdout.readline()  # "held", "serving"
        checks.true(f"launcher_probe {' '.join(args)}", ready.strip() in (b"held", b"serving"), ready)
        return probe

    def fresh_folder(work, name, extra=""):
        folder = os.path.join(work, name)
        os.makedirs(folder)
        shutil.copy(os.path.join(DEFAULTS, "ac.txt"), folder)
        with open(os.path.join(DEFAULTS, "inst.txt")) as source, open(os.path.join(folder, "inst.txt"), "w") as f:
            f.write(source.read() + extra)
        return folder

    def failed_run_changes_nothing(what, folder, args, message, status=1):
        """A run that must fail: its status and message, and every file as it was."""
        before = snapshot(folder)
        got_status, printed = run(args, folder)
        checks.equal(f"{what}: status", got_status, status)
        checks.true(f"{what}: message", message in printed, f"{message!r} not in {printed!r}")
        checks.equal(f"{what}: files", snapshot(folder), before)

    with tempfile.TemporaryDirectory(prefix="ravlin-windows-") as work:
        # --- An output another program holds open --------------------------------------------
        folder = fresh_folder(work, "held")
        checks.equal("first run", run(COMMAND, folder)[0], 0)
        with open(os.path.join(folder, "inst.txt"), "a") as f:
            f.write(EXTRA_LABEL)
        # seq.v is the last output: every other one would be replaced before it.
        holder = start_probe(["hold", "seq.v", "60000"], folder)
        failed_run_changes_nothing("held without delete sharing", folder, COMMAND,
                                   'Error: Cannot write "seq.v": it is open in another program\n')
        holder.kill()
        holder.wait()
        # Let go within the wait: the run waits for it, then succeeds.
        before = snapshot(folder)
        holder = start_probe(["hold", "seq.v", "300"], folder)
        checks.equal("held for a moment: status", run(COMMAND, folder)[0], 0)
        holder.wait()
        after = snapshot(folder)
        checks.equal("held for a moment: the new outputs", sorted(name for name in before if before[name] != after[name]),
                     ["inst.hex", "inst.txt.map", "seq.h", "seq.v"])
        # A reader that lets others delete (and rename) is no obstacle.
        with open(os.path.join(folder, "inst.txt"), "a") as f:
            f.write("LABEL EVEN_MORE AC_NOP\n")
        holder = start_probe(["hold", "seq.v", "60000", "delete"], folder)
        checks.equal("held with delete sharing: status", run(COMMAND, folder)[0], 0)
        checks.true("held with delete sharing: replaced", b"EVEN_MORE" in snapshot(folder)["seq.v"])
        holder.kill()
        holder.wait()
        checks.equal("held: no temporary left", temporaries_once_let_go(folder), [])

        # --- The read-only attribute ---------------------------------------------------------
        # Wine gives a file without write permission the attribute, and lets
        # root write it anyway: what is checked is that the compiler refuses.
        folder = fresh_folder(work, "read-only")
        checks.equal("read-only: first run", run(COMMAND, folder)[0], 0)
        with open(os.path.join(folder, "inst.txt"), "a") as f:
            f.write(EXTRA_LABEL)
        os.chmod(os.path.join(folder, "seq.h"), 0o444)
        failed_run_changes_nothing("read-only output", folder, COMMAND,
                                   'Error: Cannot open "seq.h" for writing: it is read-only\n')
        os.chmod(os.path.join(folder, "seq.h"), 0o644)

        # --- Ctrl-C and a killed run, while the AC source (a named pipe) is read -------------
        for name, way in (("ctrl-c", signal.SIGINT), ("killed", signal.SIGKILL)):
            folder = fresh_folder(work, name)
            checks.equal(f"{name}: first run", run(COMMAND, folder)[0], 0)
            before = snapshot(folder)
            pipe = f"ravlin-{name}-{os.getpid()}"
            server = start_probe(["serve", pipe, "ac.txt", "60000"], folder)
            args = ["-ac_code", f"\\\\.\\pipe\\{pipe}"] + COMMAND[2:]
            compiler = start(options.ravlin, args, folder)
            # The temporaries are made before the sources are read: wait for them.
            deadline = time.monotonic() + 30
            while not temporaries(folder) and time.monotonic() < deadline:
                time.sleep(0.05)
            checks.equal(f"{name}: temporaries while it waits", len(temporaries(folder)), 4)
            compiler.send_signal(way)
            compiler.wait(timeout=60)
            server.kill()
            server.wait()
            if way == signal.SIGINT:
                checks.equal("Ctrl-C: status", compiler.returncode, 1)
            # A kill cannot be caught: the temporaries went because they were
            # marked for deletion at their close (Wine closes a killed
            # program's handles as Windows does).
            deadline = time.monotonic() + 10
            while temporaries(folder) and time.monotonic() < deadline:
                time.sleep(0.05)
            checks.equal(f"{name}: files", snapshot(folder), before)

        # A named pipe read to its end is a source like any other.
        folder = fresh_folder(work, "pipe")
        pipe = f"ravlin-source-{os.getpid()}"
        server = start_probe(["serve", pipe, "ac.txt", "0"], folder)
        checks.equal("a named pipe as source", run(["-ac_code", f"\\\\.\\pipe\\{pipe}"] + COMMAND[2:], folder)[0], 0)
        server.wait()

        # --- Long and Unicode names ----------------------------------------------------------
        folder = fresh_folder(work, "names")
        deep = os.path.join(*["folder with a long name, part %d" % i for i in range(1, 10)])
        os.makedirs(os.path.join(folder, deep))
        checks.true("a name longer than 260 characters", len(os.path.join(folder, deep)) > 300)
        unicode_folder = "ünïcödé Ω 目录"
        os.makedirs(os.path.join(folder, unicode_folder))
        shutil.move(os.path.join(folder, "inst.txt"), os.path.join(folder, unicode_folder, "😀 inst.txt"))
        windows_deep = deep.replace("/", "\\")
        args = ["-ac_code", "ac.txt", "-inst_code", f"{unicode_folder}\\😀 inst.txt",
                "-ac_rom", f"{windows_deep}\\ac.hex", "-inst_rom", f"{windows_deep}\\Ω.hex",
                "-header", f"{unicode_folder}/seq Ω.h", "-vheader", "Ω.v"]
        for round_ in ("new", "replaced"):
            checks.equal(f"long and Unicode names, {round_}: status", run(args, folder)[0], 0)
        files = snapshot(folder)
        for name in (f"{deep}/ac.hex", f"{deep}/Ω.hex", f"{unicode_folder}/seq Ω.h", "Ω.v",
                     f"{unicode_folder}/😀 inst.txt.map"):
            checks.true(f"written: {name}", name in files, sorted(files))
        checks.equal("long and Unicode names: no temporary left", temporaries(folder), [])
        failed_run_changes_nothing("a Unicode name in a message", folder, ["-ac_code", "Ω missing.txt"] + args[2:],
                                   'Error: Cannot open "Ω missing.txt" for reading\n')

        # --- Reserved device names and the forms of a path ----------------------------------
        folder = fresh_folder(work, "devices")
        os.makedirs(os.path.join(folder, "sub"))
        absolute = "Z:" + folder.replace("/", "\\")
        args = ["-ac_code", "ac.txt", "-inst_code", "inst.txt", "-ac_rom", "NUL", "-inst_rom", "nul",
                "-header", "sub\\seq.h", "-vheader", f"\\\\?\\{absolute}\\sub\\seq.v", "-inst_rom_mem",
                f"{absolute}\\inst.mem", "-ac_rom_mem", "Z:ac.mem", "-quiet"]
        checks.equal("devices and paths: status", run(args, folder)[0], 0)
        checks.equal("devices and paths: files", sorted(snapshot(folder)),
                     ["ac.mem", "ac.txt", "ac.txt.map", "inst.mem", "inst.txt", "inst.txt.map", "sub/seq.h",
                      "sub/seq.v"])

        # --- File identity: a second name of the same file --------------------------------
        os.link(os.path.join(folder, "sub", "seq.h"), os.path.join(folder, "hard.h"))
        for other in ("hard.h", "SUB\\SEQ.H", "sub\\..\\sub\\seq.h"):
            failed_run_changes_nothing(f"the same file as {other}", folder,
                                       COMMAND[:8] + ["-header", "sub\\seq.h", "-vheader", other],
                                       f'Error: Cannot open "{other}" for writing: it is the same file as '
                                       f'"sub\\seq.h"\n')

        # --- Concurrent runs into one folder leave one run's whole set ------------------------
        folder = fresh_folder(work, "concurrent")
        shutil.copy(os.path.join(folder, "inst.txt"), os.path.join(folder, "other.txt"))
        with open(os.path.join(folder, "other.txt"), "a") as f:
            f.write(EXTRA_LABEL)
        for round_ in range(int(os.environ.get("ROUNDS", "20"))):
            runs = [start(options.ravlin, COMMAND[:2] + ["-inst_code", source] + COMMAND[4:] + ["-quiet"], folder)
                    for source in ("inst.txt", "other.txt")]
            results = [(process.wait(timeout=120), process.communicate()[0]) for process in runs]
            checks.equal(f"concurrent runs, round {round_}", results, [(0, b""), (0, b"")])
            files = snapshot(folder)
            with_more = [b"MORE" in files[name] for name in ("seq.h", "seq.v")]
            checks.true(f"concurrent runs, round {round_}: one run's set", with_more[0] == with_more[1], with_more)
        checks.equal("concurrent runs: no temporary left", temporaries(folder), [])

    for failure in checks.failures:
        print(failure)
    print(f"{checks.passed} passed, {len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
