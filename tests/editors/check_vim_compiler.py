#!/usr/bin/env python3
"""The Vim compiler plugin (`:compiler ravlin`) in headless Vim reads the
output of real compiler runs in both formats (compiler_runs.py) into the
quickfix list: exactly one entry per message, with file, line, column, type
and text; a plain message continued on further lines is one entry with all
of them; banner, progress, usage, source and caret lines make no entry; and
every file an entry names is the source, found from the run's folder.

    check_vim_compiler.py <ravlin> <plugin folder>

Exits 77 (skipped) when there is no vim."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

import compiler_runs


def expected_entries(run):
    return [{"file": file, "readable": int(file is not None), "line": line or 0, "column": column or 0,
             "type": kind, "valid": 1, "text": "\n".join(texts)}
            for file, line, column, kind, texts in run.entries]


def main():
    ravlin, plugin = sys.argv[1], os.path.abspath(sys.argv[2])
    vim = shutil.which("vim")
    if vim is None:
        print("skipped: needs vim")
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        runs = compiler_runs.make_outputs(ravlin, folder)
        out = os.path.join(folder, "quickfix.json")
        done = subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-Es", "--cmd", "set rtp^=" + plugin,
                               "-S", os.path.join(here, "read_quickfix.vim")] + [output for _, _, output in runs],
                              env=dict(os.environ, OUT=out), capture_output=True, text=True, timeout=120)
        if done.returncode != 0 or not os.path.exists(out):
            print("vim failed (%d): %s%s" % (done.returncode, done.stdout, done.stderr))
            return 1
        with open(out, encoding="utf-8") as result:
            lists = json.load(result)
    for (run, _, _), found in zip(runs, lists):
        expected = expected_entries(run)
        if found != expected:
            problems.append("%s:\n  found    %s\n  expected %s" % (
                run.name, "\n           ".join(map(json.dumps, found)), "\n           ".join(map(json.dumps, expected))))
        else:
            print("%s: %d entries as expected" % (run.name, len(found)))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
