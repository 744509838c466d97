#!/usr/bin/env python3
"""Checks that wine_run.py hands a Windows program what Windows would, and
hands back what the program did: exit statuses, standard output and error
byte for byte (CR LF from text mode), Unicode arguments and working folders
(also when the caller's locale is plain ASCII), standard input, and no
lines of Wine's own. Every test of the Windows leg relies on these, and on
two things of Wine's that the process tests use: SIGINT to a program
arrives as Ctrl-C (CTRL_C_EVENT), and a file that one Windows program holds
open without sharing cannot be opened or replaced by another.

  check_launcher.py --prefix DIR

builds launcher_probe.cpp with the MinGW-w64 compiler into a temporary
folder and runs it through the launcher's command line, as CTest would.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile

import wine_run

HERE = os.path.dirname(os.path.abspath(__file__))
COMPILER = "x86_64-w64-mingw32-g++-posix"

# Arguments, the exit status a Linux parent sees, and what the program
# prints. Windows exit codes arrive cut to their low 8 bits (a non-zero one
# whose low 8 bits are 0 as 1): an access violation (0xC0000005) as 5, and
# abort() as 3, which Windows itself gives it.
STATUS_CASES = [
    (["status", "0"], 0),
    (["status", "1"], 1),
    (["status", "3"], 3),
    (["status", "255"], 255),
    (["status", "256"], 1),
    (["exit-process", "0xC0000005"], 5),
    (["abort"], 3),
    (["crash"], 5),
]
ARGUMENTS = ["Ω.txt", "a b", "", 'q"uote', "back\\slash\\", "-D NAME=1", "😀"]


def code_points(text):
    """The launcher_probe's `args` line for one argument: UTF-16 code units."""
    units = text.encode("utf-16-le")
    points = "".join(f" U+{int.from_bytes(units[i:i + 2], 'little'):04X}" for i in range(0, len(units), 2))
    return f"{text}{points}\r\n".encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True, help="the Wine prefix to run in")
    options = parser.parse_args()
    failures = []
    passed = 0

    def check(name, actual, expected):
        nonlocal passed
        if actual == expected:
            passed += 1
        else:
            failures.append(f"{name}: got {actual!r}, expected {expected!r}")

    wine_run.start(options.prefix)
    with tempfile.TemporaryDirectory() as work:
        probe = os.path.join(work, "launcher_probe.exe")
        subprocess.run([COMPILER, "-std=c++17", "-Wall", "-Wextra", "-Werror", "-O2", "-municode", "-static",
                        "-o", probe, os.path.join(HERE, "launcher_probe.cpp")], check=True)
        # A caller with a plain ASCII locale, as in `env -i`: the launcher
        # must still pass Unicode through.
        env = {k: v for k, v in os.environ.items() if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
        env["LC_ALL"] = "C"

        def launch(args, launcher_options=()):
            return subprocess.run([sys.executable, os.path.join(HERE, "wine_run.py"), "--prefix", options.prefix,
                                   *launcher_options, probe, *args], env=env, capture_output=True, timeout=120)

        for args, status in STATUS_CASES:
            result = launch(args)
            check(f"status of {' '.join(args)}", result.returncode, status)
            check(f"standard error of {' '.join(args)}", result.stderr, b"")

        result = launch(["lines"])
        check("standard output in text mode", result.stdout, b"out 1\r\nout 2\r\n")
        check("standard error in text mode", result.stderr, b"err\r\n")

        result = launch(["args"] + ARGUMENTS)
        check("arguments", result.stdout, b"".join(code_points(a) for a in ARGUMENTS))

        folder = os.path.join(work, "dïr Ω")
        os.mkdir(folder)
        result = launch(["cwd"], ["--cwd", folder])
        check("working folder", result.stdout, ("Z:" + folder.replace("/", "\\") + "\r\n").encode())

        input_path = os.path.join(work, "input")
        with open(input_path, "wb") as f:
            f.write(b"x" * 70000)
        result = launch(["stdin"], ["--stdin", input_path])
        check("standard input", result.stdout, b"70000 bytes\r\n")
        result = launch(["stdin"])
        check("no standard input", result.stdout, b"0 bytes\r\n")

        def start_probe(args):
            argv, env = wine_run.command(options.prefix, probe, args)
            process = subprocess.Popen(argv, env=env, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
            process.stdout.readline()  # it is ready
            return process

        waiting = start_probe(["ctrl", "60000"])
        waiting.send_signal(signal.SIGINT)
        check("SIGINT as Ctrl-C", (waiting.stdout.read(), waiting.wait()), (b"control event 0\r\n", 1))

        with open(os.path.join(work, "held"), "w") as f:
            f.write("held")
        with open(os.path.join(work, "new"), "w") as f:
            f.write("new")
        holder = start_probe(["hold", "held", "60000"])
        check("opening a held file", launch(["write", "held"], ["--cwd", work]).stdout, b"open: error 32\r\n")
        check("replacing a held file", launch(["replace", "new", "held"], ["--cwd", work]).stdout,
              b"replace: error 5\r\n")
        holder.kill()
        holder.wait()

    for failure in failures:
        print(failure)
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
