#!/usr/bin/env python3
"""A failed run changes nothing.

Every kind of failure is run twice on the example: once over the outputs and
maps of an earlier successful run (aged and with an unusual mode), which must
keep their bytes, mode and modification time; and once in a folder without
outputs, where none may appear. No temporary file may be left behind, and
standard error stays empty.

    failed_runs.py <ravlin> [--sanitized]

--sanitized skips the memory-exhaustion cases: the sanitizers reserve more
address space than the limits used there.
"""
import argparse
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile

from process_support import (copy_example_sources, example_args, run, run_paused, snapshot, snapshot_changes,
                             temp_files)

# One faulty source per kind of source error; the other source stays valid.
SOURCE_ERRORS = {
    "directive": "NUMBER\n`if 1 extra\n",
    "unclosed region": "NUMBER\n`if 0\nCLASS c 1\n",
    "statement order": "CLASS c 1\n",
    "class": "NUMBER\nCLASS c 65\n",
    "define": "NUMBER\nCLASS c 2\nDEFINE c s 1\n",
    "second default": "NUMBER\nCLASS c 1\nDEFINE c a 1 DEFAULT\nDEFINE c b 0 DEFAULT\n",
    "template": "NUMBER\nCLASS a 40\nCLASS b 30\nTEMPLATE a b\n",
    "label": "NUMBER\nCLASS c 1\nDEFINE c s 1\nTEMPLATE c\nLABEL a nope\n",
    "capacity": "NUMBER\nCLASS c 1\nDEFINE c s 1\nTEMPLATE c\n" + "LABEL __NL s\n" * 129,
}

AGED = 1_000_000_000_000_000_000  # 2001-09-09, in nanoseconds
AGED_MODE = 0o640


def with_option(args, option, value):
    args = list(args)
    args[args.index(option) + 1] = value
    return args


def write(work, name, text):
    with open(os.path.join(work, name), "w") as f:
        f.write(text)


def limit_file_size():
    # A full disk, as far as the compiler can tell: writes past 1,000 bytes
    # fail. SIGXFSZ keeps its default, which would end the process: the
    # compiler ignores it and reports the failed write instead.
    resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))


def read_error_part_way(work, args):
    """The instruction source opens with 200 KB of comments, more than one
    read() takes; strace makes the read after the first fail with EIO, as a
    failing disk would. A reader that took the error for the end of the file
    would compile an empty program."""
    path = os.path.join(work, "inst.seq")
    program = open(path).read()
    with open(path, "w") as f:
        f.write("# padding\n" * 20_000 + program)
    tracer = ["strace", "-f", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=read",
              "-e", "inject=read:error=EIO:when=2"]
    return tracer, args


# The leak checker cannot run under ptrace; the other runs check leaks.
TRACED_ENV = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")


def terminated_as_a_temporary_is_created(ravlin):
    """SIGTERM the moment the first temporary file has been created (strace
    delivers it as that openat returns), before the run could list it for
    clean-up, were the signal not held then. A first traced run finds which
    openat that is."""
    def prepare(work, args):
        with tempfile.TemporaryDirectory(prefix="ravlin-count-") as counting:
            copy_example_sources(counting)
            trace = os.path.join(counting, "trace")
            subprocess.run(["strace", "-f", "-qq", "-o", trace, "-e", "trace=openat", ravlin] + args, cwd=counting,
                           capture_output=True, env=TRACED_ENV, timeout=60)
            calls = [line for line in open(trace) if "openat(" in line]
        first = next(i for i, line in enumerate(calls) if ".ravlin-" in line) + 1
        return ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=openat",
                "-e", f"inject=openat:signal=SIGTERM:when={first}"], args
    return prepare


def limit_address_space(megabytes):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
    return limit


class FAILURE:
    """One way for a run to fail. `prepare(work, args)` may change the
    folder and returns (args, extra subprocess options)."""

    def __init__(self, what, prepare, error, status=1, signal_number=None):
        self.what = what
        self.prepare = prepare
        self.error = re.compile(error) if error is not None else None
        self.status = status
        self.signal_number = signal_number


def failures(sanitized, ravlin):
    found = [
        FAILURE("an unexpected argument", lambda work, args: (args + ["-bogus"], {}),
                r'Error: Unexpected argument "-bogus"'),
        FAILURE("a missing required option", lambda work, args: (args[:args.index("-vheader")], {}),
                r"Error: <rtl_header_file> not specified"),
        FAILURE("a missing AC source", lambda work, args: (with_option(args, "-ac_code", "missing.txt"), {}),
                r'Error: Cannot open "missing.txt" for reading'),
        FAILURE("an output in a missing folder",
                lambda work, args: (with_option(args, "-vheader", "no/such/dir/seq.v"), {}),
                r'Error: Cannot open "no/such/dir/seq.v" for writing'),
        FAILURE("a write that fails part-way", lambda work, args: (args, {"preexec_fn": limit_file_size}),
                r'Error: Cannot write "'),
        FAILURE("/proc/self/mem as the AC source",
                lambda work, args: (with_option(args, "-ac_code", "/proc/self/mem"), {}),
                r'Error: Cannot read "/proc/self/mem"'),
        FAILURE("an I/O error part-way through inst.seq",
                lambda work, args: (args, {"tracer": read_error_part_way, "env": TRACED_ENV}),
                r'Error: Cannot read "inst.seq"'),
        FAILURE("SIGTERM as the first temporary file is created",
                lambda work, args: (args, {"tracer": terminated_as_a_temporary_is_created(ravlin), "env": TRACED_ENV}),
                None, -signal.SIGTERM),
    ]
    for kind, text in SOURCE_ERRORS.items():
        for source in ("ac.seq", "inst.seq"):
            def prepare(work, args, source=source, text=text):
                write(work, source, text)
                return args, {}
            found.append(FAILURE(f"a {kind} error in {source}", prepare, rf"Error: ?{re.escape(source)}\(\d+\): "))
    def appended_to_inst(text, extra_args):
        def prepare(work, args):
            with open(os.path.join(work, "inst.seq"), "a") as f:
                f.write(text)
            return args + extra_args, {}
        return prepare
    # The GNU format carries on after a source error, and ends the run only
    # once both sources are checked; a warning under -Werror ends it too.
    found.append(FAILURE("source errors in the GNU format",
                         appended_to_inst("LABEL I_BAD nope\nLABEL I_WORSE nada\n", ["-diagnostics", "gnu"]),
                         r"inst\.seq:\d+:\d+: error: Unknown signal"))
    found.append(FAILURE("a warning under -Werror", appended_to_inst("LABEL I-BAD AC_IDLE\n", ["-Werror"]),
                         r'Error: inst\.seq\(\d+\): Label "I-BAD"'))
    for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGXCPU, signal.SIGALRM,
                          signal.SIGVTALRM, signal.SIGPROF, signal.SIGUSR1, signal.SIGUSR2):
        found.append(FAILURE(f"{signal.Signals(signal_number).name} while a source is read", None, "",
                             -signal_number, signal_number))
    if not sanitized:
        found.append(FAILURE("memory running out while /dev/zero is read",
                             lambda work, args: (with_option(args, "-ac_code", "/dev/zero"),
                                                 {"preexec_fn": limit_address_space(200)}),
                             r'Error: Out of memory while reading "/dev/zero"'))

        def many_names(work, args):
            # 700,000 distinct 64-character names: 45 MB of names alone, more
            # than the whole address space the run may use.
            with open(os.path.join(work, "ac.seq"), "w") as f:
                f.write("NUMBER\nCLASS c 1\n")
                f.writelines(f"DEFINE c name_{i:059d} 1\n" for i in range(700_000))
            return args, {"preexec_fn": limit_address_space(40)}
        found.append(FAILURE("memory running out while names are declared", many_names,
                             r'Error: Out of memory( while reading "ac\.seq")?'))
    return found


def traced_run(tracer, ravlin, args, cwd, **options):
    return subprocess.run(tracer + [ravlin] + args, cwd=cwd, capture_output=True, text=True, timeout=120,
                          **options)


def run_interrupted(ravlin, work, args, signal_number):
    """Sends the signal while the run waits for the rest of its AC source,
    once its temporary files exist."""
    def interrupt(proc):
        if not temp_files(work):
            proc.kill()
            sys.exit("no temporary file exists while the source is read")
        proc.send_signal(signal_number)
    return run_paused(ravlin, work, args, interrupt)


def check(ravlin, failure, existing):
    problems = []
    with tempfile.TemporaryDirectory(prefix="ravlin-failed-") as work:
        copy_example_sources(work)
        args = example_args()
        if existing:
            first = run(ravlin, args, work)
            if first.returncode != 0:
                return [f"the first run failed: {first.stdout}"]
            for name in os.listdir(work):
                if not name.endswith(".seq"):
                    os.chmod(os.path.join(work, name), AGED_MODE)
                    os.utime(os.path.join(work, name), ns=(AGED, AGED))
        if failure.signal_number is None:
            args, options = failure.prepare(work, args)
            tracer = []
            if "tracer" in options:
                tracer, args = options.pop("tracer")(work, args)
            before = snapshot(work)
            proc = traced_run(tracer, ravlin, args, work, **options) if tracer else run(ravlin, args, work, **options)
        else:
            before = snapshot(work)
            proc = run_interrupted(ravlin, work, args, failure.signal_number)
        errors = [line for line in proc.stdout.splitlines() if line.startswith("Error") or ": error: " in line]
        if proc.returncode != failure.status:
            problems.append(f"exit status {proc.returncode}, expected {failure.status}")
        if failure.error is not None and failure.signal_number is None and (
                not errors or not failure.error.match(errors[0])):
            problems.append(f"error line {errors[:1]}, expected /{failure.error.pattern}/")
        if proc.stderr:
            problems.append(f"standard error: {proc.stderr[:300]!r}")
        problems += snapshot_changes(before, snapshot(work))
        problems += [f"left behind: {name}" for name in temp_files(work)]
    if problems:
        problems.append("output was:\n" + proc.stdout)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ravlin")
    parser.add_argument("--sanitized", action="store_true")
    opts = parser.parse_args()

    failed = []
    cases = failures(opts.sanitized, os.path.abspath(opts.ravlin))
    for failure in cases:
        for existing in (True, False):
            where = "over earlier outputs" if existing else "without earlier outputs"
            failed += [f"{failure.what}, {where}: {problem}" for problem in check(opts.ravlin, failure, existing)]
    if failed:
        sys.exit("\n".join(failed))
    print(f"{len(cases)} kinds of failure leave earlier outputs as they were and create none")


if __name__ == "__main__":
    main()
