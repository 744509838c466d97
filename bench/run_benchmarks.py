#!/usr/bin/env python3
"""Benchmarks of ravlin and the Tcl extension, side by side with their floors
and peers in one run; writes the results to docs/performance.md.

    bench/run_benchmarks.py [--quick] [--typical]

1. A typical run (the examples), on tmpfs and on the disk's file system,
   against /bin/true and against a static C program that makes the calls a
   run cannot avoid, one write() per output, with the output built in
   (make_typical_floor.py); and the instructions each takes (callgrind),
   which the load of a shared machine does not move.
2. Large sources of two shapes (make_large_source.py), 100 thousand to 3
   million lines, against the floor program (floor.c: read, split, skip,
   enter every name in a hash table) and `wc -w`: time ratios, time per line,
   peak memory against the file size.
3. One line of 50 million tokens (100 MB): peak memory.
4. Hash flooding: names that share one value of the name table's fixed hash
   (make_flooding_sources.py) against random names of the same length.
5. Calls per second of each Tcl command through corvex_brandle against a
   pure-Tcl peer (bench/tcl_commands.tcl).

Times are hyperfine medians (`-N`, no shell); peak memory is GNU time's
maximum resident set, the median of three runs. Benchmarks build their own
Release tree (build-release/) and never run in the test suite.
"""
import argparse
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BENCH = os.path.join(ROOT, "bench")
BUILD = os.path.join(ROOT, "build-release")
RAVLIN = os.path.join(BUILD, "ravlin")
FLOOR = os.path.join(BUILD, "bench-floor")
DOC = os.path.join(ROOT, "docs", "performance.md")
# A small instruction program that names the AC labels every large source defines.
SMALL_INST = ("NUMBER OF ADDRESS BITS 7\nCLASS jump 2\nDEFINE jump NEXT 00 DEFAULT\n"
              "TEMPLATE jump.ac\nLABEL START AC_FIRST\nLABEL RUN AC_SECOND\n")
# The targets the results are held against.
TYPICAL_VS_TRUE = 1.5
TYPICAL_VS_FLOOR = 1.4
LARGE_VS_PEERS = 1.5
LARGE_GROWTH = 1.3
LARGE_MEMORY = 1.0
ANY_SHAPE_MEMORY = 2.0
LONG_LINE_MEMORY = 1.5
FLOODING = 2.0
TCL_VS_PEER = 3.0


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DBRANDLE_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count())], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["gcc", "-O2", "-o", FLOOR, os.path.join(BENCH, "floor.c")], check=True)


def hyperfine(commands, cwd, runs, warmup=3):
    """Median wall time and mean CPU time (user + system) of each command, in ms."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "-N", "--warmup", str(warmup), "--runs", str(runs), "--export-json", out.name,
                        "--style", "none"] + commands, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        results = json.load(open(out.name))["results"]
    return [(r["median"] * 1e3, (r["user"] + r["system"]) * 1e3) for r in results]


def timed_runs(argvs, cwd, runs):
    """Median wall time (ms) of each argument list, run directly: for command
    lines too long for hyperfine, which takes each command as one argument."""
    medians = []
    for argv in argvs:
        samples = []
        for _ in range(runs + 1):
            started = time.perf_counter()
            subprocess.run(argv, cwd=cwd, check=False, stdout=subprocess.DEVNULL)
            samples.append((time.perf_counter() - started) * 1e3)
        medians.append(statistics.median(samples[1:]))
    return medians


def peak_rss(argv, cwd):
    """Peak RSS (bytes) of a command as GNU time reports it (a child forked
    from this Python process would report Python's own pages as its peak),
    the median of three runs."""
    samples = []
    for _ in range(3):
        proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        samples.append(int(proc.stderr.split()[-1]) * 1024)
    return statistics.median(samples)


def command(argv):
    return " ".join(argv)


# --- 1. A typical run ---------------------------------------------------------------

OUTPUT_OPTIONS = ("-ac_rom", "-inst_rom", "-ac_rom_init", "-inst_rom_init", "-header", "-vheader", "-ac_rom_mem",
                  "-inst_rom_mem")


def typical_run(runs):
    """The examples' command line, and the same without the two $readmemh
    images (the run the targets were first measured on), on tmpfs and on the
    disk's file system."""
    example = [line.rstrip("\n") for line in open(os.path.join(ROOT, "examples", "ravlin.args")) if line.strip()]
    # The examples' field layouts and report came after the targets: the runs measured stay those of twelve outputs.
    later = ("-fields_header", "-sv_package", "-report")
    example = [a for i, a in enumerate(example) if a not in later and example[i - 1] not in later]
    without_mem = [a for i, a in enumerate(example)
                   if a not in ("-ac_rom_mem", "-inst_rom_mem") and example[i - 1] not in ("-ac_rom_mem", "-inst_rom_mem")]
    rows, worst = [], {"true": 0.0, "floor": 0.0}
    for outputs_label, args in (("10 (no $readmemh images)", without_mem), ("12 (the examples' command line)", example)):
        outputs = [args[i + 1] for i, a in enumerate(args) if a in OUTPUT_OPTIONS] + ["ac.seq.map", "inst.seq.map"]
        for label, base in (("tmpfs", "/dev/shm"), ("ext4", BUILD)):
            with tempfile.TemporaryDirectory(prefix="bench-typical-", dir=base) as work:
                for name in ("ac.seq", "inst.seq"):
                    shutil.copy(os.path.join(ROOT, "examples", name), work)
                stdout = os.path.join(work, "stdout.txt")
                with open(stdout, "w") as out:
                    subprocess.run([RAVLIN] + args, cwd=work, check=True, stdout=out)
                source = os.path.join(work, "typical_floor.c")
                with open(source, "w") as out:
                    subprocess.run([sys.executable, os.path.join(BENCH, "make_typical_floor.py"), work, stdout]
                                   + outputs, check=True, stdout=out)
                floor = os.path.join(work, "typical_floor")
                subprocess.run(["gcc", "-O2", "-static", "-o", floor, source], check=True)
                (r_wall, r_cpu), (t_wall, _), (f_wall, _) = interleaved(
                    [command([RAVLIN] + args), "/bin/true", floor], work, runs)
                counts = [instructions([RAVLIN] + args, work), instructions(["/bin/true"], work),
                          instructions([floor], work)]
            rows.append(f"| {outputs_label} | {label} | {r_wall:.2f} | {r_cpu:.2f} | {t_wall:.2f} | {f_wall:.2f} "
                        f"| {r_wall / t_wall:.2f} | {r_wall / f_wall:.2f} | "
                        + " | ".join(f"{count / 1e3:,.0f}" for count in counts) + " |")
            if label == "tmpfs" and args is without_mem:
                worst["true"] = r_wall / t_wall
            worst["floor"] = max(worst["floor"], r_wall / f_wall)
    lines = ["| Outputs | File system | ravlin, wall (ms) | ravlin, CPU (ms) | /bin/true (ms) "
             "| one write per output, static C (ms) | ravlin / true | ravlin / one write per output "
             "| ravlin (k instr.) | /bin/true (k instr.) | static C (k instr.) |",
             "|---|---|---|---|---|---|---|---|---|---|---|"] + rows
    return lines, worst


ROUNDS = 9


def interleaved(commands, cwd, runs, least_per_round=10, warmup=10):
    """hyperfine() in ROUNDS short rounds, so that the load of a shared
    machine, which drifts over seconds, falls on every command alike: for
    each command the median of its rounds' medians (and of their CPU times);
    the ratios of the page are taken of these."""
    rounds = [hyperfine(commands, cwd, max(runs // ROUNDS, least_per_round), warmup=warmup) for _ in range(ROUNDS)]
    return [(statistics.median(r[i][0] for r in rounds), statistics.median(r[i][1] for r in rounds))
            for i in range(len(commands))]


def instructions(argv, cwd):
    """User-space instructions a command runs, from loading to exit (callgrind)."""
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(re.search(r"Collected : (\d+)", proc.stderr).group(1))


# --- 2. and 3. Large sources and one long line --------------------------------------

def ravlin_argv(source, inst="inst.txt"):
    return [RAVLIN, "-ac_code", source, "-inst_code", inst, "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
            "-header", "seq.h", "-vheader", "seq.v"]


def large_sources(sizes, runs):
    lines = ["| Shape | Lines | File (MB) | ravlin (s) | floor (s) | wc -w (s) | ravlin / floor | ravlin / wc -w "
             "| ravlin per line (ns) | peak RSS (MB) | RSS / file size |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    worst = {"floor": 0.0, "wc": 0.0, "growth": 0.0, "memory": 0.0, "memory_any": 0.0}
    with tempfile.TemporaryDirectory(prefix="bench-large-", dir=BUILD) as work:
        with open(os.path.join(work, "inst.txt"), "w") as f:
            f.write(SMALL_INST)
        for shape in ("blocks", "quarter"):
            per_line = {}
            for count in sizes:
                source = os.path.join(work, "large.txt")
                subprocess.run([sys.executable, os.path.join(BENCH, "make_large_source.py"), str(count), source,
                                shape], check=True)
                size = os.path.getsize(source)
                # Interleaved like the typical run, so that the three
                # commands share whatever load the machine has meanwhile.
                times = interleaved([command(ravlin_argv("large.txt")), f"{FLOOR} large.txt", "wc -w large.txt"],
                                    work, runs * ROUNDS, least_per_round=1, warmup=1)
                ravlin, floor, wc = (t[0] / 1e3 for t in times)
                rss = peak_rss(ravlin_argv("large.txt"), work)
                per_line[count] = ravlin / count * 1e9
                lines.append(f"| {shape} | {count:,} | {size / 1e6:.1f} | {ravlin:.3f} | {floor:.3f} | {wc:.3f} "
                             f"| {ravlin / floor:.2f} | {ravlin / wc:.2f} | {per_line[count]:.0f} "
                             f"| {rss / 1e6:.1f} | {rss / size:.2f} |")
                worst["floor"] = max(worst["floor"], ravlin / floor)
                worst["wc"] = max(worst["wc"], ravlin / wc)
                if count >= 1_000_000:
                    worst["memory"] = max(worst["memory"], rss / size)
                worst["memory_any"] = max(worst["memory_any"], rss / size)
            worst["growth"] = max(worst["growth"], per_line[max(sizes)] / per_line[min(sizes)])
    return lines, worst


def long_line(tokens):
    with tempfile.TemporaryDirectory(prefix="bench-long-", dir=BUILD) as work:
        with open(os.path.join(work, "inst.txt"), "w") as f:
            f.write("NUMBER\n")
        source = os.path.join(work, "long.txt")
        subprocess.run([sys.executable, os.path.join(BENCH, "make_large_source.py"), str(tokens), source,
                        "long-line"], check=True)
        size = os.path.getsize(source)
        argv = ravlin_argv("long.txt")
        (wall, _), = hyperfine([command(argv)], work, 3, warmup=1)
        rss = peak_rss(argv, work)
    lines = ["| Tokens | File (MB) | ravlin (s) | peak RSS (MB) | RSS / file size |", "|---|---|---|---|---|",
             f"| {tokens:,} | {size / 1e6:.1f} | {wall / 1e3:.3f} | {rss / 1e6:.1f} | {rss / size:.2f} |"]
    return lines, rss / size


# --- 4. Hash flooding ------------------------------------------------------------

def flooding(runs):
    lines = ["| Names | Count | colliding (ms) | random (ms) | colliding / random |", "|---|---|---|---|---|"]
    worst = 0.0
    with tempfile.TemporaryDirectory(prefix="bench-flood-", dir=BUILD) as work:
        subprocess.run([sys.executable, os.path.join(BENCH, "make_flooding_sources.py"), work], check=True)
        with open(os.path.join(work, "empty.txt"), "w") as f:
            f.write("NUMBER\n")
        for kind, count in (("DEFINE", 1 << 16), ("CLASS", 1 << 15), ("-D", 1 << 14)):
            argvs = []
            for variant in ("colliding", "random"):
                if kind == "-D":
                    macros = open(os.path.join(work, f"macros-{variant}.args")).read().split()
                    argvs.append(ravlin_argv("empty.txt", "empty.txt") + macros)
                else:
                    name = "defines" if kind == "DEFINE" else "classes"
                    argvs.append(ravlin_argv(f"{name}-{variant}.txt", "empty.txt"))
            colliding, random_names = timed_runs(argvs, work, runs)
            lines.append(f"| {kind} | {count:,} | {colliding:.1f} | {random_names:.1f} | {colliding / random_names:.2f} |")
            worst = max(worst, colliding / random_names)
    return lines, worst


# --- 5. Tcl commands ---------------------------------------------------------------

def tcl_commands():
    script = os.path.join(BENCH, "tcl_commands.tcl")
    proc = subprocess.run(["tclsh8.6", script, BUILD], capture_output=True, text=True, check=True)
    rows = [line.split("\t") for line in proc.stdout.splitlines() if line.count("\t") == 4]
    lines = ["| Command | corvex_brandle (calls/s) | pure-Tcl peer (calls/s) | brandle / peer "
             "| `_internal` called directly (calls/s) |", "|---|---|---|---|---|"]
    lines += [f"| `{c}` | {float(a):,.0f} | {float(b):,.0f} | {float(r):.2f} | {float(d):,.0f} |"
              for c, a, b, r, d in rows]
    return lines, min(float(r[3]) for r in rows) if rows else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="fewer runs and sizes, for a smoke test")
    parser.add_argument("--typical", action="store_true",
                        help="only the typical run: print its table, leave docs/performance.md as it is")
    opts = parser.parse_args()
    build()
    if opts.typical:
        typical_lines, typical = typical_run(50 if opts.quick else 400)
        print("\n".join(typical_lines))
        print(f"ravlin / true on tmpfs {typical['true']:.3f}, ravlin / one write per output, worst {typical['floor']:.3f}")
        return
    typical_lines, typical = typical_run(50 if opts.quick else 400)
    sizes = [100_000, 300_000] if opts.quick else [100_000, 300_000, 1_000_000, 3_000_000]
    large_lines, large = large_sources(sizes, 1 if opts.quick else 3)
    long_lines, long_memory = long_line(5_000_000 if opts.quick else 50_000_000)
    flood_lines, flood = flooding(3 if opts.quick else 10)
    tcl_lines, tcl = tcl_commands()

    def row(what, value, target, at_most=True):
        met = value <= target if at_most else value >= target
        return f"| {what} | {'≤' if at_most else '≥'} {target} | {value:.3f} | {'met' if met else 'missed'} |"

    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    doc = [
        "# Performance",
        "",
        "Measured by `bench/run_benchmarks.py` (Release build, " + datetime.date.today().isoformat() +
        f", {cpu}, {os.cpu_count()} cores, Linux {platform.release()}). Every table comes from one run of the",
        "script; rerun it to refresh this page.",
        "",
        "## Targets",
        "",
        "| What | Target | Result | |",
        "|---|---|---|---|",
        row("Typical run (10 outputs), ravlin / `/bin/true` on tmpfs", typical["true"], TYPICAL_VS_TRUE),
        row("Typical run, ravlin / static C making one write per output, worst file system", typical["floor"],
            TYPICAL_VS_FLOOR),
        row("Large sources, ravlin / floor program, worst", large["floor"], LARGE_VS_PEERS),
        row("Large sources, ravlin / `wc -w`, worst", large["wc"], LARGE_VS_PEERS),
        row(f"Large sources, time per line at {max(sizes):,} / at {min(sizes):,} lines, worst shape",
            large["growth"], LARGE_GROWTH),
        row("Peak RSS / source size, 1 million lines and more, worst", large["memory"], LARGE_MEMORY),
        row("Peak RSS / source size, one line of 50 million tokens", long_memory, LONG_LINE_MEMORY),
        row("Peak RSS / source size, every shape and size above, worst", max(large["memory_any"], long_memory),
            ANY_SHAPE_MEMORY),
        row("Hash flooding, colliding / random names, worst", flood, FLOODING),
    ]
    if tcl is not None:
        doc.append(row("Tcl commands, brandle / pure-Tcl peer, worst", tcl, TCL_VS_PEER, at_most=False))
    doc += ["", "## 1. A typical run", "",
            "The example microcode (`examples/`): two sources of about 100 and 160 lines in, each output",
            "written with one `write()`, each message with one. The examples' command line",
            "(`examples/ravlin.args`) also asks for the two `$readmemh` images; the run without them, ten files",
            "out, is the one the targets were set on. The static C program prints the same messages, reads the",
            "sources, and writes each output with one `write()` into a new file that it renames over the",
            "output, its content built in (`bench/make_typical_floor.py`): what the run would cost if compiling",
            "took no time. Times are hyperfine medians; the instruction counts (callgrind, user space, from",
            "loading to exit) do not move with the load of the machine.",
            ""] + typical_lines
    doc += ["", "## 2. Large sources", "",
            "Generated AC sources (`bench/make_large_source.py`). *blocks*: class blocks of 200 DEFINE",
            "statements, runs of long comment lines and blank lines, excluded `` `if 0 `` regions nested 16 deep",
            "with long lines. *quarter*: a DEFINE on every fourth line, names with tails of 1 to 20 characters,",
            "comments, blank lines and excluded regions between. The floor (`bench/floor.c`) reads the file,",
            "splits its lines, skips what the compiler skips and enters every name in a hash table; `wc -w`",
            "reads and splits. Time per line should not grow with the size. Times are medians of nine",
            "interleaved rounds of three runs of each command, as for the typical run.", ""] + large_lines
    doc += ["", "## 3. One long line", "",
            "A header statement followed by 50 million one-letter words on one line of 100 MB.", ""] + long_lines
    doc += ["", "## 4. Hash flooding", "",
            "Names built so that all share one value of the name table's fixed string hash",
            "(`bench/make_flooding_sources.py`), against random names of the same length: DEFINE names in one",
            "class, CLASS names, and `-D` macro names on the command line. Medians of runs started from",
            "Python (the `-D` command lines are too long for hyperfine).", ""] + flood_lines
    doc += ["", "## 5. Tcl commands", "",
            "Calls per second in one `tclsh8.6` run (`bench/tcl_commands.tcl`): each command with all its",
            "options given as their shortest unique abbreviations, forwarded to an `_internal` procedure that",
            "returns at once. The peer is a Tcl procedure that resolves the same options with",
            "`::tcl::prefix match` and forwards them with list quoting; calling the `_internal` procedure",
            "directly is the limit. Each of 9 rounds times 100,000 calls of the three back to back; calls per",
            "second are medians over the rounds, brandle / peer is the median of the rounds' own ratios.",
            ""] + tcl_lines
    notes = os.path.join(BENCH, "performance_notes.md")
    if os.path.exists(notes):
        doc += ["", open(notes).read().rstrip()]
    open(DOC, "w").write("\n".join(doc) + "\n")
    print("\n".join(doc))


if __name__ == "__main__":
    main()
