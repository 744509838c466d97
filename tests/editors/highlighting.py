"""What each token of a microcode source is, for the editors' highlighting
tests: the language's own reading of a line (tokens split at blanks, tabs,
'.' and '|'; the first token says what the line is; an operand's place says
what it is), written as plainly as possible so that each editor's grammar can
be checked against it character by character."""

import os
import re

DELIMITERS = " \t.|"
HEADER_WORDS = ("NUMBER", "OF", "ADDRESS", "BITS")


def tokens(line):
    """(start, end, text) of every token of `line`."""
    return [(m.start(), m.end(), m.group()) for m in re.finditer(r"[^ \t.|]+", line)]


def _decimal_or_macro(text):
    if re.fullmatch(r"[0-9]+", text):
        return "decimal"
    return "macro" if text[0].isupper() and text[0].isascii() else None


def _bits_or_macro(text):
    if re.fullmatch(r"_*[01][01_]*", text):
        return "bits"
    return "macro" if text[0].isupper() and text[0].isascii() else None


def _operand_kind(first, place, text):
    """The kind of the operand at `place` (1 = right after the first token)."""
    if first == "`if":
        return _decimal_or_macro(text) if place == 1 else None
    if first == "NUMBER":
        if text in HEADER_WORDS[1:]:
            return "keyword:" + text
        return "decimal" if re.fullmatch(r"[0-9]+", text) else None
    if first == "CLASS":
        return {1: "class",
                2: _decimal_or_macro(text),
                3: _decimal_or_macro(text),
                4: _bits_or_macro(text)}.get(place)
    if first == "DEFINE":
        return {1: "class",
                2: "signal",
                3: _bits_or_macro(text),
                4: "keyword:DEFAULT" if text == "DEFAULT" else None}.get(place)
    if first == "TEMPLATE":
        return "class"
    if first == "LABEL":
        return "label" if place == 1 else "signal"
    return None


def classify(line):
    """[(start, end, kind)] for `line`: every token with its kind (None for a
    token that is nothing in particular), and the comment, if any, as one
    span to the end of the line. Kinds: "keyword:<word>", "directive:<word>",
    "class", "signal", "label", "bits", "decimal", "macro", "comment"."""
    spans = []
    first = None
    for place, (start, end, text) in enumerate(tokens(line)):
        if text.startswith("#"):
            spans.append((start, len(line), "comment"))
            break
        if place == 0:
            first = text
            if text in ("`if", "`else", "`endif"):
                kind = "directive:" + text[1:]
            elif text in ("NUMBER", "CLASS", "DEFINE", "TEMPLATE", "LABEL"):
                kind = "keyword:" + text
            else:
                kind = None
        else:
            kind = _operand_kind(first, place, text)
        spans.append((start, end, kind))
    return spans


def kinds_by_character(line):
    """The kind at every character of `line` (None on delimiters)."""
    result = [None] * len(line)
    for start, end, kind in classify(line):
        result[start:end] = [kind] * (end - start)
    return result


# The sources the highlighting tests read: the examples, and the lines the
# examples lack.
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = [os.path.join(HERE, "..", "..", "examples", "ac.seq"),
           os.path.join(HERE, "..", "..", "examples", "inst.seq"),
           os.path.join(HERE, "highlighting.seq")]
KINDS = {"keyword", "directive", "class", "signal", "label", "bits", "decimal", "macro", "comment"}


def check_sources(editor_kinds, name_of):
    """Compares an editor's highlighting of SOURCES with the kinds above,
    character by character. `editor_kinds[path][line][column]` is what the
    editor made of a character (None for nothing); `name_of(kind)` what it
    should have made of a character of that kind. Returns the mismatches, one
    message per line, and fails when the sources lack a kind, which would
    leave it untested."""
    problems = []
    seen = set()
    for path in SOURCES:
        with open(path, encoding="utf-8") as source:
            lines = source.read().split("\n")
        for number, line in enumerate(lines, 1):
            expected = [None if kind is None else name_of(kind) for kind in kinds_by_character(line)]
            seen.update(kind.split(":")[0] for kind in kinds_by_character(line) if kind)
            actual = editor_kinds[path][number - 1][:len(line)] if number <= len(editor_kinds[path]) else []
            actual += [None] * (len(line) - len(actual))
            if actual != expected:
                column = next(i for i in range(len(line)) if actual[i] != expected[i])
                problems.append("%s:%d:%d: %r: %r, expected %r" % (os.path.relpath(path), number, column + 1,
                                                                  line, actual[column], expected[column]))
    missing = KINDS - seen
    if missing:
        problems.append("the sources have no token of kind %s" % ", ".join(sorted(missing)))
    return problems
