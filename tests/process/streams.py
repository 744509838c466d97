#!/usr/bin/env python3
"""The caller's descriptors, standard output, and sources and outputs that
are streams.

- A name that leads to one of the process's descriptors (/dev/stdout,
  /dev/fd/N, /proc/self/fd/N) is written through it, at its position, never
  replaced; several outputs may share one; one that is also a source, or is
  not open for writing, is refused.
- Closed standard descriptors are opened on /dev/null, so no output takes
  their number; standard output that does not take a message (a full
  device, a reader gone) ends the run with status 1 and changes nothing,
  also when the message is a GNU-format one, printed late.
- One FIFO named as both sources gives the AC program the whole stream.
- A replaced output is written with one write(); a FIFO gets one per line.

    streams.py <ravlin>
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

from process_support import (CHECKS, copy_example_sources, outputs_in, run, run_paused, snapshot,
                             snapshot_changes, temp_files)

ARGS = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
        "-header", "seq.h", "-vheader", "seq.v", "-DREFRESH=1", "-DLEVEL=2", "-DADDR_FIELD=8",
        "-DMR0_BITS=1_0_0_1"]
OUTPUTS = ["ac.hex", "inst.hex", "seq.h", "seq.v", "ac.seq.map", "inst.seq.map"]


def with_options(**values):
    args = list(ARGS)
    for option, value in values.items():
        args[args.index("-" + option) + 1] = value
    return args


def shell(ravlin, command, work, args):
    """Runs `command` in sh with the compiler as "$0" and its arguments as "$@"."""
    return subprocess.run(["sh", "-c", command, ravlin] + args, cwd=work, capture_output=True, text=True,
                          timeout=60)


class REFERENCE:
    """A plain run: what it prints and writes."""

    def __init__(self, ravlin):
        with tempfile.TemporaryDirectory(prefix="ravlin-reference-") as work:
            copy_example_sources(work)
            proc = run(ravlin, ARGS, work)
            if proc.returncode != 0:
                sys.exit("the reference run failed:\n" + proc.stdout)
            self.stdout = proc.stdout
            self.files = outputs_in(work, OUTPUTS)

    def printed_with(self, option, name):
        return self.stdout.replace(f"Info: Writing {ARGS[ARGS.index(option) + 1]} ...", f"Info: Writing {name} ...")

    def header_sections(self):
        """The AC and the instruction section of the C header: each opens with its licence block."""
        text = self.files["seq.h"].decode()
        second = text.index("/*\n", 1)
        return text[:second], text[second:]


def check_descriptors(checks, ravlin, ref):
    with tempfile.TemporaryDirectory(prefix="ravlin-descriptors-") as work:
        copy_example_sources(work)
        expected_files = {"ac.seq", "inst.seq", "ac.hex", "inst.hex", "seq.v", "ac.seq.map", "inst.seq.map"}

        # Messages and header lines interleave in the caller's file, and what
        # the shell writes afterwards follows them.
        proc = shell(ravlin, '{ "$0" "$@"; echo AFTER; } > all.txt', work, with_options(header="/dev/stdout"))
        ac_section, inst_section = ref.header_sections()
        printed = ref.printed_with("-header", "/dev/stdout")
        first = printed.index("Info: Writing /dev/stdout ...\n") + len("Info: Writing /dev/stdout ...\n")
        second = printed.index("Info: Writing /dev/stdout ...\n", first) + len("Info: Writing /dev/stdout ...\n")
        wanted = printed[:first] + ac_section + printed[first:second] + inst_section + printed[second:] + "AFTER\n"
        got = open(os.path.join(work, "all.txt")).read()
        problems = [] if proc.returncode == 0 and got == wanted else [f"status {proc.returncode}, all.txt:\n{got[-400:]}"]
        problems += [f"unexpected file {name}" for name in set(os.listdir(work)) - expected_files - {"all.txt"}]
        checks.add("-header /dev/stdout into the caller's file", problems)

        for what, command, args, wanted in (
                ("/dev/fd/3 on the caller's file", '"$0" "$@" 3> log', with_options(header="/dev/fd/3"),
                 ref.files["seq.h"]),
                ("/proc/self/fd/3 appending to the caller's file", 'echo before > log; "$0" "$@" 3>> log',
                 with_options(header="/proc/self/fd/3"), b"before\n" + ref.files["seq.h"]),
                ("two outputs through one descriptor", '"$0" "$@" 3> log',
                 with_options(header="/dev/fd/3", vheader="/dev/fd/3"), ref.files["seq.h"] + ref.files["seq.v"])):
            for name in os.listdir(work):
                if name not in ("ac.seq", "inst.seq"):
                    os.remove(os.path.join(work, name))
            proc = shell(ravlin, command, work, args)
            got = open(os.path.join(work, "log"), "rb").read()
            problems = [] if proc.returncode == 0 and got == wanted else [f"status {proc.returncode}, log {got[:80]!r}"]
            problems += [f"unexpected file {name}" for name in set(os.listdir(work)) - expected_files - {"log", "seq.h"}]
            checks.add(what, problems)

        for what, command, args, error in (
                ("a descriptor that is also a source", '"$0" "$@" 0<> ac.seq',
                 with_options(ac_code="/dev/stdin", vheader="/dev/fd/0"),
                 'Error: Cannot open "/dev/fd/0" for writing: it is the same file as "/dev/stdin"'),
                ("a descriptor open only for reading", 'echo x > other.txt; "$0" "$@" < other.txt',
                 with_options(vheader="/dev/fd/0"), 'Error: Cannot open "/dev/fd/0" for writing')):
            before = snapshot(work)
            proc = shell(ravlin, command, work, args)
            lines = proc.stdout.splitlines()
            problems = [] if proc.returncode == 1 and lines[-1:] == [error] else [f"status {proc.returncode}, {lines[-1:]}"]
            problems += [c for c in snapshot_changes(before, snapshot(work)) if not c.startswith("other.txt")]
            checks.add(what, problems)


def check_standard_output(checks, ravlin, ref):
    # Closed descriptors: the messages go nowhere, but never into an output.
    for closed in (">&-", "<&- >&- 2>&-"):
        with tempfile.TemporaryDirectory(prefix="ravlin-closed-") as work:
            copy_example_sources(work)
            proc = shell(ravlin, f'"$0" "$@" {closed}', work, ARGS)
            got = outputs_in(work, OUTPUTS)
            problems = [] if proc.returncode == 0 else [f"status {proc.returncode}"]
            problems += [f"{name} differs" for name in OUTPUTS if got[name] != ref.files[name]]
            checks.add(f"standard descriptors closed ({closed})", problems)

    # Messages that cannot be written: over earlier outputs, and into an empty folder.
    def close_our_end(proc):
        proc.stdout.close()  # the reader goes away, as head does
    # A quiet GNU-format run whose one message is a warning prints nothing
    # until the recorded messages come out, after both sources are checked.
    quiet_gnu_warned = with_options(inst_code="warned.seq") + ["-quiet", "-diagnostics", "gnu"]
    for what, start in (("/dev/full as standard output",
                         lambda work: shell(ravlin, '"$0" "$@" > /dev/full', work, ARGS)),
                        ("/dev/full as standard output of a quiet run with a GNU-format warning",
                         lambda work: shell(ravlin, '"$0" "$@" > /dev/full', work, quiet_gnu_warned)),
                        ("standard output's reader gone while the sources are read",
                         lambda work: run_paused(ravlin, work, ARGS, close_our_end))):
        for earlier in (True, False):
            with tempfile.TemporaryDirectory(prefix="ravlin-stdout-") as work:
                copy_example_sources(work)
                with open(os.path.join(work, "inst.seq")) as f:
                    warned = f.read() + "LABEL I-BAD AC_IDLE\n"  # not a C identifier: a warning
                with open(os.path.join(work, "warned.seq"), "w") as f:
                    f.write(warned)
                if earlier:
                    run(ravlin, with_options(ac_rom="ac.hex"), work)
                    for name in OUTPUTS:
                        os.utime(os.path.join(work, name), ns=(10**18, 10**18))
                before = snapshot(work)
                proc = start(work)
                problems = [] if proc.returncode == 1 else [f"status {proc.returncode}"]
                if proc.stderr:
                    problems.append(f"standard error: {proc.stderr[:200]!r}")
                problems += snapshot_changes(before, snapshot(work))
                problems += [f"left behind: {name}" for name in temp_files(work)]
                checks.add(f"{what}, {'over earlier outputs' if earlier else 'into an empty folder'}", problems)


def check_one_fifo_as_both_sources(checks, ravlin):
    with tempfile.TemporaryDirectory(prefix="ravlin-fifo-") as work:
        copy_example_sources(work)
        open(os.path.join(work, "empty.txt"), "w").close()
        expected = run(ravlin, with_options(inst_code="empty.txt"), work)
        wanted = outputs_in(work, ["ac.hex", "inst.hex", "seq.h", "seq.v"])
        os.mkfifo(os.path.join(work, "s.fifo"))
        source = open(os.path.join(work, "ac.seq"), "rb").read()
        # The stream starts once the run has opened it twice (it says so with
        # its first line after the banner), so that no open waits for a writer
        # that has come and gone.
        proc = subprocess.Popen(["ravlin"] + with_options(ac_code="s.fifo", inst_code="s.fifo"), executable=ravlin,
                                cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        with open(os.path.join(work, "s.fifo"), "wb") as fifo:
            printed = [proc.stdout.readline() for _ in range(3)]
            fifo.write(source)
        printed.append(proc.stdout.read())
        proc.wait(timeout=60)
        problems = []
        if expected.returncode != 0 or proc.returncode != 0:
            problems.append(f"status {proc.returncode}: {''.join(printed).splitlines()[2:]}")
        got = outputs_in(work, wanted)
        problems += [f"{name} is not the AC source's with an empty instruction source" for name in wanted
                     if got[name] != wanted[name]]
        checks.add("one FIFO as both sources", problems)


def check_write_calls(checks, ravlin, ref):
    what = "write() calls per output"
    if not shutil.which("strace"):
        checks.skip(what, "strace is not installed")
        return
    with tempfile.TemporaryDirectory(prefix="ravlin-writes-") as work:
        copy_example_sources(work)
        os.mkfifo(os.path.join(work, "seq.v"))
        lines = []

        def drain():
            with open(os.path.join(work, "seq.v"), "rb") as fifo:
                lines.extend(fifo.read().splitlines())
        reader = threading.Thread(target=drain)
        reader.start()
        trace = os.path.join(work, "trace")
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        proc = subprocess.run(["strace", "-f", "-qq", "-y", "-o", trace, "-e", "trace=write,pwrite64", ravlin] + ARGS,
                              cwd=work, capture_output=True, text=True, timeout=60, env=env)
        reader.join()
        counts = {}
        for line in open(trace):
            found = re.search(r"write(?:64)?\(\d+<([^>]*)>", line)
            if found:
                name = os.path.basename(found.group(1))
                name = re.sub(r"^\.(.*)\.ravlin-[A-Za-z0-9]{6}$", r"\1", name)
                counts[name] = counts.get(name, 0) + 1
        problems = [] if proc.returncode == 0 else [f"status {proc.returncode}"]
        problems += [f"{name}: {counts.get(name, 0)} writes, expected 1" for name in OUTPUTS
                     if name != "seq.v" and counts.get(name, 0) != 1]
        if counts.get("seq.v", 0) != len(ref.files["seq.v"].splitlines()) or len(lines) != counts.get("seq.v", 0):
            problems.append(f"the FIFO got {counts.get('seq.v', 0)} writes for {len(lines)} lines")
        checks.add(what, problems)


def main():
    ravlin = os.path.abspath(sys.argv[1])
    checks = CHECKS()
    ref = REFERENCE(ravlin)
    check_descriptors(checks, ravlin, ref)
    check_standard_output(checks, ravlin, ref)
    check_one_fifo_as_both_sources(checks, ravlin)
    check_write_calls(checks, ravlin, ref)
    checks.finish("descriptors are written through, standard output is checked, streams are read whole")


if __name__ == "__main__":
    main()
