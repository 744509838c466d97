#!/usr/bin/env python3
"""The VS Code extension's problem matchers on real compiler output:
`$ravlin-gnu` on the runs in the GNU format and `$ravlin-plain` on the runs
in the plain format (compiler_runs.py) each find exactly the problems the
run reported with a location, with file, line, column, severity and message;
source lines, carets, the lines that continue a plain message and the
messages without a location give none.

    check_vscode_matchers.py <ravlin> <extension folder>

Exits 77 (skipped) when there is no Node.js."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

import compiler_runs

SEVERITIES = {"E": "error", "W": "warning", "N": "info"}


def expected_problems(run):
    return [{"file": file, "line": line, "columns": "line" if column is None else [column, column],
             "severity": SEVERITIES[kind], "message": texts[0]}
            for file, line, column, kind, texts in run.entries if file is not None]


def main():
    ravlin, extension = sys.argv[1], sys.argv[2]
    node = shutil.which("node")
    if node is None:
        print("skipped: needs node")
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        runs = compiler_runs.make_outputs(ravlin, folder)
        for format in ("gnu", "plain"):
            matcher = "ravlin-" + format
            chosen = [(run, output) for run, _, output in runs if run.format == format]
            done = subprocess.run([node, os.path.join(here, "apply_matchers.mjs"), extension, matcher]
                                  + [output for _, output in chosen], capture_output=True, text=True)
            if done.returncode != 0:
                print(done.stderr)
                return 1
            for (run, _), found in zip(chosen, json.loads(done.stdout)):
                expected = expected_problems(run)
                if found != expected:
                    problems.append("$%s on %s:\n  found    %s\n  expected %s" % (
                        matcher, run.name, "\n           ".join(map(json.dumps, found)),
                        "\n           ".join(map(json.dumps, expected))))
                else:
                    print("$%s on %s: %d problems as expected" % (matcher, run.name, len(found)))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
