#!/usr/bin/env python3
"""Benchmarks of ravlin and the Tcl extension, side by side with their
floors and peers in one run; writes the results to docs/performance.md.

    bench/run_benchmarks.py [--quick]

1. A typical full run (the examples) against the process floor (/bin/true)
   and against cat copying the two sources into as many files as ravlin
   writes: ratios of wall and CPU time (hyperfine, median of many runs).
2. Large AC sources of 10 thousand to 1 million lines against `wc -w` and
   `cat` on the same file: time ratios, time per line (linear growth), and
   peak memory as a multiple of the file size (median of several runs).
3. Calls per second of each Tcl command through corvex_brandle against a
   pure-Tcl peer, in one tclsh8.6 run (bench/tcl_commands.tcl).

Benchmarks build their own Release tree (build-release/) and never run in
the test suite.
"""
import argparse
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BUILD = os.path.join(ROOT, "build-release")
RAVLIN = os.path.join(BUILD, "ravlin")
DOC = os.path.join(ROOT, "docs", "performance.md")
SMALL_INST = ("NUMBER OF ADDRESS BITS 7\nCLASS jump 2\nDEFINE jump NEXT 00 DEFAULT\n"
              "TEMPLATE jump.ac\nLABEL START AC_FIRST\nLABEL RUN AC_SECOND\n")


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DBRANDLE_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count())], check=True, stdout=subprocess.DEVNULL)


def hyperfine(commands, cwd, runs):
    """Median wall time and mean CPU time (user + system) of each command, in ms."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "-N", "--warmup", "3", "--runs", str(runs), "--export-json", out.name,
                        "--style", "none"] + commands, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        results = json.load(open(out.name))["results"]
    return [(r["median"] * 1e3, (r["user"] + r["system"]) * 1e3) for r in results]


def peak_rss(argv, cwd):
    """Peak RSS (bytes) of a command as GNU time reports it (a child forked
    from this Python process would report Python's own pages as its peak),
    the median of three runs."""
    samples = []
    for _ in range(3):
        proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if proc.returncode != 0:
            sys.exit(f"{argv[0]} failed: {proc.stderr}")
        samples.append(int(proc.stderr.split()[-1]) * 1024)
    return statistics.median(samples)


def typical_run(runs):
    with tempfile.TemporaryDirectory(prefix="bench-typical-") as work:
        for name in ("ac.txt", "inst.txt"):
            shutil.copy(os.path.join(ROOT, "examples", name), work)
        args = [line.rstrip("\n") for line in open(os.path.join(ROOT, "examples", "ravlin.args")) if line.strip()]
        outputs = 10  # two ROM images, two maps, two ROM-init sources, two headers
        copies = "; ".join(f"cat {'ac.txt' if i % 2 == 0 else 'inst.txt'} > copy{i}" for i in range(outputs))
        ravlin = " ".join([RAVLIN] + args)
        results = hyperfine([ravlin, "/bin/true", f"/bin/sh -c '{copies}'"], work, runs)
    (r_wall, r_cpu), (t_wall, t_cpu), (c_wall, c_cpu) = results
    rows = [("ravlin, full example run", r_wall, r_cpu, 1.0, 1.0),
            ("/bin/true (process floor)", t_wall, t_cpu, r_wall / t_wall, r_cpu / t_cpu),
            (f"sh + {outputs} x cat copying the sources", c_wall, c_cpu, r_wall / c_wall, r_cpu / c_cpu)]
    lines = ["| Command | Wall, median (ms) | CPU, mean (ms) | ravlin / this, wall | ravlin / this, CPU |",
             "|---|---|---|---|---|"]
    lines += [f"| {name} | {w:.2f} | {c:.2f} | {rw:.2f} | {rc:.2f} |" for name, w, c, rw, rc in rows]
    return lines, r_wall / t_wall


def large_sources(sizes, runs):
    lines = ["| Lines | File (MB) | ravlin (s) | wc -w (s) | cat (s) | ravlin / wc -w | ravlin / cat "
             "| ravlin per line (ns) | ravlin peak RSS (MB) | RSS / file size |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    worst = {"time": 0.0, "memory": 0.0}
    with tempfile.TemporaryDirectory(prefix="bench-large-") as work:
        open(os.path.join(work, "inst.txt"), "w").write(SMALL_INST)
        for count in sizes:
            source = os.path.join(work, "large.txt")
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_large_source.py"), str(count), source],
                           check=True)
            size = os.path.getsize(source)
            ravlin_argv = [RAVLIN, "-ac_code", "large.txt", "-inst_code", "inst.txt", "-ac_rom", "ac.hex",
                           "-inst_rom", "inst.hex", "-header", "seq.h", "-vheader", "seq.v"]
            times = hyperfine([" ".join(ravlin_argv), "wc -w large.txt", "cat large.txt"], work, runs)
            ravlin = (times[0][0] / 1e3, times[0][1] / 1e3, peak_rss(ravlin_argv, work))
            wc = (times[1][0] / 1e3,)
            cat = (times[2][0] / 1e3,)
            per_line = ravlin[0] / count * 1e9
            lines.append(f"| {count:,} | {size / 1e6:.1f} | {ravlin[0]:.3f} | {wc[0]:.3f} | {cat[0]:.3f} "
                         f"| {ravlin[0] / wc[0]:.2f} | {ravlin[0] / cat[0]:.1f} | {per_line:.0f} "
                         f"| {ravlin[2] / 1e6:.1f} | {ravlin[2] / size:.2f} |")
            if count >= 100000:
                worst["time"] = max(worst["time"], ravlin[0] / wc[0])
                worst["memory"] = max(worst["memory"], ravlin[2] / size)
    return lines, worst


def tcl_commands():
    script = os.path.join(ROOT, "bench", "tcl_commands.tcl")
    if not os.path.exists(script):
        return ["(The Tcl benchmark script is missing.)"], None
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
    opts = parser.parse_args()
    build()
    typical_lines, typical_ratio = typical_run(50 if opts.quick else 300)
    sizes = [10000, 100000] if opts.quick else [10000, 100000, 300000, 1000000]
    large_lines, worst = large_sources(sizes, 5 if opts.quick else 15)
    tcl_lines, tcl_ratio = tcl_commands()

    def verdict(ok):
        return "met" if ok else "missed"

    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    doc = [
        "# Performance",
        "",
        "Measured by `bench/run_benchmarks.py` (Release build, " + datetime.date.today().isoformat() +
        f", {cpu}, {os.cpu_count()} cores, Linux {platform.release()}). Every table comes from one run of the",
        "script; rerun it to refresh this page. Times are medians of repeated runs.",
        "",
        "## Targets",
        "",
        "| Target | Result | |",
        "|---|---|---|",
        f"| A typical run within 3x of `/bin/true` | {typical_ratio:.2f}x | {verdict(typical_ratio <= 3)} |",
        f"| Large-source time within 3x of `wc -w` | {worst['time']:.2f}x at worst | {verdict(worst['time'] <= 3)} |",
        f"| Peak memory at most 4x the source size | {worst['memory']:.2f}x at worst | {verdict(worst['memory'] <= 4)} |",
    ]
    if tcl_ratio is not None:
        doc.append(f"| Tcl commands at least 2x faster than the pure-Tcl peer | {tcl_ratio:.2f}x at worst "
                   f"| {verdict(tcl_ratio >= 2)} |")
    doc += ["", "## 1. A typical run", "",
            "The example microcode (`examples/`, command line `examples/ravlin.args`): two sources of about 100",
            "and 160 lines in, ten files out.", ""] + typical_lines
    doc += ["", "## 2. Large sources", "",
            "Generated AC sources (`bench/make_large_source.py`): class blocks of 200 DEFINE statements, runs of",
            "long comment lines and blank lines, excluded `` `if 0 `` regions nested 16 deep with long lines, then",
            "a template and two labels. The peers read the same file; `cat` writes to /dev/null. Times are",
            "hyperfine medians; peak RSS is GNU time's, the median of three runs. Below 100,000 lines the",
            "process's own few megabytes dominate the RSS ratio.", ""] + large_lines
    doc += ["", "## 3. Tcl commands", "",
            "Calls per second in one `tclsh8.6` run (`bench/tcl_commands.tcl`, median of 7 rounds of 100,000",
            "calls): each command with all its options given as their shortest unique abbreviations, forwarded",
            "to an `_internal` procedure that returns at once. The peer is a Tcl procedure that resolves the",
            "same options with `::tcl::prefix match` and forwards them with list quoting; calling the",
            "`_internal` procedure directly is the limit.", ""] + tcl_lines
    notes = os.path.join(ROOT, "bench", "performance_notes.md")
    if os.path.exists(notes):
        doc += ["", open(notes).read().rstrip()]
    open(DOC, "w").write("\n".join(doc) + "\n")
    print("\n".join(doc))


if __name__ == "__main__":
    main()
