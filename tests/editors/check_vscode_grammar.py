#!/usr/bin/env python3
"""The VS Code extension's grammar, run in the TextMate engine VS Code uses
(vscode-textmate with vscode-oniguruma, the extension's pinned development
dependencies), gives every character of the examples and of
highlighting.seq the scope its token should have: keywords, directives,
class, signal and label names, bit strings, decimal numbers, macros and
comments, and nothing on delimiters and other tokens.

    check_vscode_grammar.py <extension folder>

Exits 77 (skipped) when Node.js or the installed packages are missing."""

import json
import os
import shutil
import subprocess
import sys

import highlighting

HEADER_WORDS = {"NUMBER", "OF", "ADDRESS", "BITS"}
SCOPES = {
    "class": "entity.name.type.class.ravlin",
    "signal": "entity.name.constant.signal.ravlin",
    "label": "entity.name.function.label.ravlin",
    "bits": "constant.numeric.binary.ravlin",
    "decimal": "constant.numeric.decimal.ravlin",
    "macro": "variable.other.constant.macro.ravlin",
    "comment": "comment.line.number-sign.ravlin",
}


def scope_of(kind):
    group, _, word = kind.partition(":")
    if group == "keyword":
        return "keyword.control.%s.ravlin" % ("header" if word in HEADER_WORDS else word.lower())
    if group == "directive":
        return "keyword.control.directive.%s.ravlin" % word
    return SCOPES[kind]


def innermost(scopes):
    """The scope a token shows: the innermost one that is not the language's
    own, a meta scope or punctuation inside a keyword or comment."""
    shown = [s for s in scopes if s != "source.ravlin" and not s.startswith(("meta.", "punctuation."))]
    return shown[-1] if shown else None


def main():
    extension = sys.argv[1]
    node = shutil.which("node")
    if node is None or not os.path.isdir(os.path.join(extension, "node_modules", "vscode-textmate")):
        print("skipped: needs node and the extension's packages (npm ci in %s)" % extension)
        return 77
    here = os.path.dirname(os.path.abspath(__file__))
    done = subprocess.run([node, os.path.join(here, "tokenize.mjs"), extension] + highlighting.SOURCES,
                          capture_output=True, text=True)
    if done.returncode != 0:
        print(done.stderr)
        return 1
    tokenized = json.loads(done.stdout)
    by_character = {}
    for path, lines in tokenized.items():
        by_character[path] = []
        for tokens in lines:
            shown = []
            for token in tokens:
                shown += [innermost(token["scopes"])] * (token["end"] - token["start"])
            by_character[path].append(shown)
    problems = highlighting.check_sources(by_character, scope_of)
    for problem in problems:
        print(problem)
    print("%d lines tokenised, %s" % (sum(len(lines) for lines in tokenized.values()),
                                      "%d wrong" % len(problems) if problems else "all as expected"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
