#!/usr/bin/env python3
"""The Vim plugin in headless Vim: a source ending in .seq (also a new one)
gets the file type `ravlin`, with '#' as its comment string, and the syntax
file gives every character of the examples and of highlighting.seq the
group its token should have: keywords, directives, class, signal and label
names, bit strings, decimal numbers, macros and comments, and no group on
delimiters and other tokens.

    check_vim_syntax.py <plugin folder>

Exits 77 (skipped) when there is no vim."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

import highlighting

GROUPS = {
    "class": "ravlinClass",
    "signal": "ravlinSignal",
    "label": "ravlinLabel",
    "bits": "ravlinBits",
    "decimal": "ravlinNumber",
    "macro": "ravlinMacro",
    "comment": "ravlinComment",
}


def group_of(kind):
    group, _, word = kind.partition(":")
    if group == "keyword":
        return {"NUMBER": "ravlinHeader", "OF": "ravlinHeader", "ADDRESS": "ravlinHeader", "BITS": "ravlinHeader",
                "DEFAULT": "ravlinDefault"}.get(word, "ravlinStatement")
    if group == "directive":
        return "ravlinDirective"
    return GROUPS[kind]


def main():
    plugin = os.path.abspath(sys.argv[1])
    vim = shutil.which("vim")
    if vim is None:
        print("skipped: needs vim")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        new_source = os.path.join(folder, "new.seq")
        sources = [os.path.abspath(path) for path in highlighting.SOURCES] + [new_source]
        out = os.path.join(folder, "syntax.json")
        here = os.path.dirname(os.path.abspath(__file__))
        done = subprocess.run([vim, "-Nu", "NONE", "-i", "NONE", "-Es", "--cmd", "set rtp^=" + plugin,
                               "-S", os.path.join(here, "read_syntax.vim")] + sources,
                              env=dict(os.environ, OUT=out), capture_output=True, text=True, timeout=120)
        if done.returncode != 0 or not os.path.exists(out):
            print("vim failed (%d): %s%s" % (done.returncode, done.stdout, done.stderr))
            return 1
        with open(out, encoding="utf-8") as result:
            read = json.load(result)
    problems = []
    for path in sources:
        if (read[path]["filetype"], read[path]["commentstring"]) != ("ravlin", "# %s"):
            problems.append("%s: file type %r, comment string %r" % (path, read[path]["filetype"],
                                                                    read[path]["commentstring"]))
    # A TODO inside a comment is still the comment.
    by_character = {path: [[None if not group else "ravlinComment" if group == "ravlinTodo" else group
                            for group in line] for line in read[os.path.abspath(path)]["groups"]]
                    for path in highlighting.SOURCES}
    problems += highlighting.check_sources(by_character, group_of)
    for problem in problems:
        print(problem)
    print("%s" % ("%d wrong" % len(problems) if problems else "all as expected"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
