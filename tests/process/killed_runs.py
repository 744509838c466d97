#!/usr/bin/env python3
"""SIGKILL at any moment of a long run leaves every output and map either as
it was before the run or complete with the new content, never cut off. The
only other file it may leave is a recognisable temporary file. SIGTERM at
any moment does the same and leaves no temporary file at all: not even when
it arrives while a temporary is being created. A SIGTERM the caller ignores
stays ignored.

    killed_runs.py <ravlin>

The run compiles a large generated AC source (see bench/make_large_source.py)
over the outputs of an earlier run of other sources. It is killed after each
line it prints and at moments spread over its whole duration; SIGTERM also
comes at many moments of the first milliseconds, while the temporaries are
created.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from process_support import ROOT, TEMP_NAME, copy_example_sources, example_args, run, run_paused, temp_files

ARGS = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
        "-ac_rom_init", "ac_init.c", "-inst_rom_init", "inst_init.c", "-header", "seq.h", "-vheader", "seq.v"]
OLD_AC = "NUMBER\nCLASS cmd 3\nDEFINE cmd NOP 111 DEFAULT\nTEMPLATE cmd\nLABEL AC_FIRST NOP\nLABEL AC_SECOND NOP\n"
INST = ("NUMBER OF ADDRESS BITS 7\nCLASS jump 2\nDEFINE jump NEXT 00 DEFAULT\n"
        "TEMPLATE jump.ac\nLABEL START AC_FIRST\nLABEL RUN AC_SECOND\n")
SOURCE_LINES = 100_000
TIMED_KILLS = 12
EARLY_TERMS = 20
EARLY_SPAN = 0.004  # seconds: start-up, while the temporaries are created


def outputs_of(folder):
    return {name: open(os.path.join(folder, name), "rb").read()
            for name in os.listdir(folder) if not name.endswith(".seq") or name.endswith(".map")}


def ignored_signal_stays_ignored(ravlin):
    """A SIGTERM the caller ignores (nohup, a background job) does not end the run."""
    with tempfile.TemporaryDirectory(prefix="ravlin-ignored-") as work:
        copy_example_sources(work)

        def ignore_terms():
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
        proc = run_paused(ravlin, work, example_args(), lambda victim: victim.send_signal(signal.SIGTERM),
                          preexec_fn=ignore_terms)
        if proc.returncode != 0 or temp_files(work):
            return [f"a SIGTERM the caller ignores: status {proc.returncode}, left {temp_files(work)}"]
    return []


def main():
    ravlin = sys.argv[1]
    problems = ignored_signal_stays_ignored(ravlin)
    with tempfile.TemporaryDirectory(prefix="ravlin-killed-") as work:
        with open(os.path.join(work, "inst.seq"), "w") as f:
            f.write(INST)
        with open(os.path.join(work, "ac.seq"), "w") as f:
            f.write(OLD_AC)
        if run(ravlin, ARGS, work).returncode != 0:
            sys.exit("the run making the old outputs failed")
        old = outputs_of(work)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_large_source.py"), str(SOURCE_LINES),
                        os.path.join(work, "ac.seq")], check=True)

        with tempfile.TemporaryDirectory(prefix="ravlin-complete-") as complete:
            shutil.copy(os.path.join(work, "ac.seq"), complete)
            shutil.copy(os.path.join(work, "inst.seq"), complete)
            started = time.monotonic()
            proc = run(ravlin, ARGS, complete)
            duration = time.monotonic() - started
            if proc.returncode != 0:
                sys.exit("the complete run failed:\n" + proc.stdout)
            new = outputs_of(complete)
            printed = len(proc.stdout.splitlines())

        moments = [("after line", n) for n in range(1, printed + 1)]
        moments += [("after seconds", duration * i / (TIMED_KILLS - 1)) for i in range(TIMED_KILLS)]
        moments = [(signal.SIGKILL, how, when) for how, when in moments] + \
                  [(signal.SIGTERM, how, when) for how, when in moments] + \
                  [(signal.SIGTERM, "after seconds", EARLY_SPAN * i / EARLY_TERMS) for i in range(EARLY_TERMS)]
        for signal_number, how, when in moments:
            victim = subprocess.Popen(["ravlin"] + ARGS, executable=ravlin, cwd=work, stdout=subprocess.PIPE)
            if how == "after line":
                for _ in range(when):
                    victim.stdout.readline()
            else:
                time.sleep(when)
            victim.send_signal(signal_number)
            victim.wait()
            victim.stdout.close()
            how = f"{signal.Signals(signal_number).name} {how}"
            problems += [f"killed {how} {when}: {name} is gone" for name in old
                         if not os.path.exists(os.path.join(work, name))]
            for name in sorted(os.listdir(work)):
                path = os.path.join(work, name)
                if name in ("ac.seq", "inst.seq"):
                    continue
                if TEMP_NAME.match(name):
                    if signal_number != signal.SIGKILL:
                        problems.append(f"killed {how} {when}: left behind {name}")
                    os.remove(path)
                    continue
                content = open(path, "rb").read()
                if name not in old and name not in new:
                    problems.append(f"killed {how} {when}: unexpected file {name}")
                elif content != old.get(name) and content != new.get(name):
                    problems.append(f"killed {how} {when}: {name} is neither its old nor its new content")
                if name in old:
                    with open(path, "wb") as f:
                        f.write(old[name])
                else:
                    os.remove(path)
    if problems:
        sys.exit("\n".join(problems))
    print(f"{len(moments)} kills each left every output old or complete, and SIGTERM no temporary")


if __name__ == "__main__":
    main()
