#!/usr/bin/env python3
"""Runs Windows programs under Wine for the tests, quickly and quietly.

As a command (also CMake's CMAKE_CROSSCOMPILING_EMULATOR, set by
cmake/mingw-w64-x86_64.cmake):

  wine_run.py --prefix DIR [--cwd DIR] [--stdin FILE] PROGRAM.exe [ARG...]
      runs PROGRAM with ARGs; its standard output and error come through as
      the bytes it wrote (CR LF from text mode included), its exit status is
      this command's. Standard input is FILE, or empty.
  wine_run.py --prefix DIR --start    prepares the prefix and starts Wine
  wine_run.py --prefix DIR --stop     ends Wine and what runs in the prefix

As a module: start(prefix), run(prefix, program, args, cwd=..., input=...)
returning a subprocess.CompletedProcess with bytes, command(prefix, program,
args) for a caller's own Popen, stop(prefix).

Every run uses the Wine prefix DIR only (never ~/.wine) and needs no start
first: the first run prepares a new prefix (about 4 s), and every run keeps
one wineserver running for PERSIST_SECONDS after the last program ended, so
that a run takes about 0.1 s instead of 0.5 s. Runs in parallel are safe.

What Wine lets a program do that Windows would not (Linux paths such as
/dev/full, exit statuses cut to 8 bits, ...) is listed in
docs/windows-notes.md; WINE_ONLY_PATHS holds the paths.
"""
import fcntl
import os
import re
import subprocess
import sys
import tempfile

# The 64-bit loader itself: /usr/bin/wine is a wrapper that warns on every
# run that the 32-bit Wine is missing.
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
PERSIST_SECONDS = 60
# Paths that a program under Wine opens because Wine takes any name that
# starts with "/" for a Linux path. On Windows they name nothing: a test
# that passes only through them shows nothing about Windows.
WINE_ONLY_PATHS = ("/dev/full", "/dev/null", "/dev/stdout", "/dev/stderr", "/proc/self/mem",
                   "/proc/self/fd/1")
# Lines Wine itself writes to standard error, whatever WINEDEBUG says: the
# notes on creating or updating a prefix, and the note on an unhandled
# exception (the exit status tells of that, as on Windows).
WINE_NOISE = re.compile(rb"^(wine: |wine client error:|\w+:(err|fixme|warn):)")


def environment(prefix):
    """The environment of every Wine process: this prefix only, no debug
    channels, no desktop menus, no .NET or Gecko installers, no debugger on a
    crash, no display, and a UTF-8 locale (without it Wine decodes
    non-ASCII arguments and file names as ASCII)."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all", WINEARCH="win64",
               WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d",
               LC_ALL="C.UTF-8")
    return env


def _prefix_lock(prefix):
    """An exclusive lock beside the prefix, held while the returned file is open."""
    prefix = os.path.abspath(prefix)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    lock = open(prefix + ".lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


def start(prefix):
    """Prepares the prefix when it is new and makes sure its wineserver runs,
    persisting; a server started here is warmed up by one run (it starts
    Wine's own services, about 0.5 s), so that the first test pays nothing.
    Returns True when it started a server. Nothing here captures output:
    the server and Wine's services live on and would hold a pipe open."""
    env = environment(prefix)
    quiet = {"env": env, "stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    with _prefix_lock(prefix):
        ready = os.path.join(prefix, ".wine-run-ready")
        if not os.path.exists(ready):
            subprocess.run([WINE, "wineboot", "--init"], check=True, timeout=300, **quiet)
            # The server that set the prefix up would stay a few seconds
            # and then go: it makes way for a persistent one.
            subprocess.run([WINESERVER, "--kill"], timeout=60, **quiet)
            subprocess.run([WINESERVER, "--wait"], timeout=60, **quiet)
            open(ready, "w").close()
        # Exits with 2 at once when the prefix's server already runs.
        started = subprocess.run([WINESERVER, f"-p{PERSIST_SECONDS}"], **quiet).returncode == 0
        if started:
            subprocess.run([WINE, "cmd", "/c", "exit"], timeout=120, **quiet)
        return started


def stop(prefix):
    """Ends the prefix's wineserver and every Windows process in the prefix."""
    if os.path.isdir(prefix):
        subprocess.run([WINESERVER, "-k"], env=environment(prefix), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def without_noise(stderr):
    return b"".join(line for line in stderr.splitlines(keepends=True) if not WINE_NOISE.match(line))


def command(prefix, program, args=()):
    """The command line and environment that run a Windows program, for
    callers that start it themselves (subprocess.Popen): call start() first."""
    return [WINE, os.path.abspath(program)] + [str(a) for a in args], environment(prefix)


def run(prefix, program, args=(), cwd=None, input=None, stdin=None, timeout=None):
    """Runs a Windows program; returns the CompletedProcess (bytes) with
    Wine's own lines taken out of standard error. Standard input is the
    bytes `input`, else the open file `stdin`, else empty.

    All three streams are files, not pipes: Tcl's shell reads nothing from a
    pipe under Wine, and a program that uses USER32 (Tcl's does) makes Wine
    start its desktop process, which inherits pipes and holds them open for
    about a second after the program has ended."""
    start(prefix)
    argv, env = command(prefix, program, args)
    with tempfile.TemporaryFile() as input_file, tempfile.TemporaryFile() as output, \
            tempfile.TemporaryFile() as errors:
        if input is not None:
            input_file.write(input)
            input_file.seek(0)
            stdin = input_file
        completed = subprocess.run(argv, cwd=cwd, env=env,
                                   stdin=stdin if stdin is not None else subprocess.DEVNULL,
                                   stdout=output, stderr=errors, timeout=timeout)
        output.seek(0)
        errors.seek(0)
        result = subprocess.CompletedProcess([program] + list(args), completed.returncode,
                                             output.read(), errors.read())
    if os.environ.get("WINE_RUN_VERBOSE") != "1":
        result.stderr = without_noise(result.stderr)
    return result


def main(argv):
    options = {"--prefix": None, "--cwd": None, "--stdin": None}
    action = None
    i = 0
    while i < len(argv) and argv[i].startswith("--"):
        if argv[i] in ("--start", "--stop"):
            action = argv[i]
            i += 1
        elif argv[i] in options and i + 1 < len(argv):
            options[argv[i]] = argv[i + 1]
            i += 2
        elif argv[i] == "--":
            i += 1
            break
        else:
            break
    prefix = options["--prefix"] or os.environ.get("WINEPREFIX")
    if not prefix or (action is None and i >= len(argv)):
        sys.stderr.write(__doc__)
        return 2
    if action == "--start":
        start(prefix)
        return 0
    if action == "--stop":
        stop(prefix)
        return 0
    stdin = open(options["--stdin"], "rb") if options["--stdin"] else None
    result = run(prefix, argv[i], argv[i + 1:], cwd=options["--cwd"], stdin=stdin)
    sys.stdout.buffer.write(result.stdout)
    sys.stdout.buffer.flush()
    sys.stderr.buffer.write(result.stderr)
    sys.stderr.buffer.flush()
    return result.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
