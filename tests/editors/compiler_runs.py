"""Real runs of the compiler for the editors' message tests: sources with
mistakes and with warnings, compiled in both message formats, and the
entries an editor should take from each run's output.

An entry is (file, line, column, type, texts): `file` as the compiler prints
it (None for a message without a location), `column` None where the format
gives none, `type` "E", "W" or "N" (error, warning, note), and `texts` the
message's lines: a plain-format message that continues on further lines of
the same location (the syntax reminder, the expected keyword, ...) is one
entry with every line."""

import os
import subprocess

MISTAKES = {
    # A folder with a blank in its name: file names are matched whole.
    "src dir/ac.seq": """\
# AC program with mistakes.
NUMBER OF ADDRESS BITS 6
CLASS cmd 3
DEFINE cmd NOP 111 DEFAULT
DEFINE cmd ACT 011
DEFINE cnd RD  101
CLASS bank 2
DEFINE bank B0 00 DEFAULT
DEFINE\tbank\tB1\t01
DEFINE bank B1 10
TEMPLATE cmd.bank
LABEL AC_NOP    NOP
LABEL AC_ACT_B0 ACT B0
""",
    "inst.seq": """\
# Instruction program with mistakes.
NUMBER OF ADDRESS BITS 7
CLASS jump 3
DEFINE jump NEXT 000 DEFAULT
DEFINE jump WAIT 110
CLAS count 2
DEFINE count CNT_NONE 00 DEFAULT
DEFINE count CNT0     01
CLASS rden 1
DEFINE rden RD_OFF 0 DEFAULT
DEFINE rden RD_EN  10
TEMPLATE jump.count.rden.ac
LABEL INIT   AC_NOP WAIT
LABEL ACT0   AC_ACT_BO WAIT
LABEL READ0  AC_NOP RD_EN CNT0
`if 0
LABEL SKIPPED AC_NOP
""",
}

WARNINGS = {
    "ac.seq": """\
NUMBER OF ADDRESS BITS 6
CLASS cmd 3
DEFINE cmd NOP 111 DEFAULT
DEFINE cmd ACT 011
TEMPLATE cmd
LABEL AC_NOP NOP
LABEL AC-ACT ACT
""",
    "inst.seq": """\
NUMBER OF ADDRESS BITS 7
CLASS jump 34
DEFINE jump NEXT 0000000000000000000000000000000000 DEFAULT
TEMPLATE jump.ac
LABEL START  AC_NOP
LABEL AC_NOP AC_NOP
""",
    # A folder where the instruction map would go: the run warns, without a
    # location, and goes on.
    "inst.seq.map/": None,
}

SMALL_INST = """\
NUMBER OF ADDRESS BITS 7
CLASS jump 2
DEFINE jump NEXT 00 DEFAULT
TEMPLATE jump
LABEL START NEXT
"""

TWO_DEFAULTS = {
    "ac.seq": """\
NUMBER OF ADDRESS BITS 6
CLASS cmd 3
DEFINE cmd NOP 111 DEFAULT
DEFINE cmd ACT 011 DEFAULT

# another class
CLASS bank 2
DEFINE bank B0 00 DEFAULT
TEMPLATE cmd.bank
LABEL AC_NOP NOP
""",
    "inst.seq": SMALL_INST,
}

# More errors than the GNU format shows.
MANY_ERRORS = {
    "ac.seq": "NUMBER OF ADDRESS BITS 6\nCLASS cmd 3\nDEFINE cmd NOP 111 DEFAULT\nTEMPLATE cmd\n"
              + "".join("LABEL L%d QQQ%d\n" % (i, i) for i in range(22)),
    "inst.seq": SMALL_INST,
}

DEFAULT_ARGS = ["-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom", "inst.hex",
                "-header", "seq.h", "-vheader", "seq.v"]
MISTAKES_ARGS = ["-ac_code", "src dir/ac.seq"] + DEFAULT_ARGS[2:]
WARNINGS_ARGS = DEFAULT_ARGS + ["-inst_rom_init", "inst_init.c"]

DEFINE_SYNTAX = "Syntax: DEFINE <class_name> <signal_name> <signal_value> [<DEFAULT>]"
LABEL_SYNTAX = "Syntax: LABEL <label_name> <signal_name>[ | <signal_name>]..."
AC = "src dir/ac.seq"

WIDE_WORDS = ('The words are 40 bits wide, but the ROM-init source "inst_init.c" stores them in 32-bit elements, '
              'which keep only the low 32 bits of each word')
NOT_A_C_NAME = 'Label "AC-ACT" makes the macro name "__RW_MGR_AC-ACT", which is not a C identifier'
IN_BOTH = ('Label "AC_NOP" is also a label of the AC program: the C header defines "__RW_MGR_AC_NOP" and '
           '"__RW_MGR_CONTENT_AC_NOP" twice')


class RUN:
    """A run in one format ("plain", the default, or "gnu") of the sources
    {name: text} (a name ending in "/" is a folder), with the arguments
    given, its exit status and the entries its output makes."""

    def __init__(self, name, format, sources, args, status, entries):
        self.name = "%s-%s" % (name, format)
        self.format = format
        self.sources = sources
        self.args = args + (["-diagnostics", "gnu"] if format == "gnu" else [])
        self.status = status
        self.entries = entries


RUNS = [
    # Only the first error, on three lines of one location.
    RUN("mistakes", "plain", MISTAKES, MISTAKES_ARGS, 1, [
        (AC, 6, None, "E", ['Unexpected class name "cnd"', 'Legal class name in this scope is "cmd"',
                            DEFINE_SYNTAX]),
    ]),
    # Every error, each note an entry of its own, some of them elsewhere; a
    # tab before the column; an error one line past the end of a file.
    RUN("mistakes", "gnu", MISTAKES, MISTAKES_ARGS, 1, [
        (AC, 6, 8, "E", ['Unexpected class name "cnd"']),
        (AC, 6, 8, "N", ['Legal class name in this scope is "cmd"']),
        (AC, 6, 8, "N", [DEFINE_SYNTAX]),
        (AC, 10, 13, "E", ['Signal name "B1" is already defined']),
        (AC, 9, 13, "N", ['"B1" is first defined here']),
        (AC, 10, 13, "N", [DEFINE_SYNTAX]),
        ("inst.seq", 6, 1, "E", ['Unexpected syntax "CLAS"']),
        ("inst.seq", 6, 1, "N", ['Expected keyword "CLASS" or "TEMPLATE"']),
        ("inst.seq", 6, 1, "N", ['did you mean "CLASS"?']),
        ("inst.seq", 11, 20, "E", ['Illegal signal value "10"']),
        ("inst.seq", 11, 20, "N", ['class "rden" is 1 bit wide: its values are 1 digit "0" or "1", and "10" has 2']),
        ("inst.seq", 11, 20, "N", [DEFINE_SYNTAX]),
        ("inst.seq", 14, 14, "E", ['Unknown signal "AC_ACT_BO"']),
        ("inst.seq", 14, 14, "N", ['did you mean "AC_ACT_B0"?']),
        ("inst.seq", 14, 14, "N", [LABEL_SYNTAX]),
        ("inst.seq", 18, 1, "E", ["`if/`endif mismatch"]),
        ("inst.seq", 16, 1, "N", ["this `if is not closed by an `endif"]),
    ]),
    # Warnings with a location, and one without (the map), in a run that
    # succeeds.
    RUN("warnings", "plain", WARNINGS, WARNINGS_ARGS, 0, [
        ("ac.seq", 7, None, "W", [NOT_A_C_NAME]),
        ("inst.seq", 4, None, "W", [WIDE_WORDS]),
        ("inst.seq", 6, None, "W", [IN_BOTH]),
        (None, None, None, "W", ['Cannot open "inst.seq.map" for writing']),
    ]),
    RUN("warnings", "gnu", WARNINGS, WARNINGS_ARGS, 0, [
        ("ac.seq", 7, 7, "W", [NOT_A_C_NAME]),
        ("ac.seq", 7, 7, "N", ['label names of letters, digits and "_" alone make valid macro names']),
        ("inst.seq", 4, 1, "W", [WIDE_WORDS]),
        ("inst.seq", 4, 1, "N", ["a template of at most 32 bits fits the array"]),
        ("inst.seq", 6, 7, "W", [IN_BOTH]),
        ("ac.seq", 6, 7, "N", ['the AC program\'s label "AC_NOP" is defined here']),
        (None, None, None, "W", ['Cannot open "inst.seq.map" for writing']),
    ]),
    # -Werror: one-line errors one after another, each its own entry.
    RUN("warnings-as-errors", "plain", WARNINGS, WARNINGS_ARGS + ["-Werror"], 1, [
        ("ac.seq", 7, None, "E", [NOT_A_C_NAME]),
        ("inst.seq", 4, None, "E", [WIDE_WORDS]),
        ("inst.seq", 6, None, "E", [IN_BOTH]),
    ]),
    # Four lines, the first without a blank after "Error:", the others
    # without a location.
    RUN("two-defaults", "plain", TWO_DEFAULTS, DEFAULT_ARGS, 1, [
        ("ac.seq", 7, None, "E", ["Trying to set multiple default signals on Class cmd", "Current signal: ACT",
                                  "Pre-existing Default: NOP",
                                  "A maximum of one default signal is allowed per Class"]),
    ]),
    RUN("many-errors", "gnu", MANY_ERRORS, DEFAULT_ARGS, 1,
        [entry for i in range(20) for entry in (
            ("ac.seq", 5 + i, 10 if i < 10 else 11, "E", ['Unknown signal "QQQ%d"' % i]),
            ("ac.seq", 5 + i, 10 if i < 10 else 11, "N", [LABEL_SYNTAX]))]
        + [(None, None, None, "N", ["2 more errors were suppressed; only the first 20 are shown"])]),
    # Command-line errors: no location, and the usage line is no entry.
    RUN("command-line", "plain", WARNINGS, DEFAULT_ARGS + ["-bogus"], 1, [
        (None, None, None, "E", ['Unexpected argument "-bogus"']),
    ]),
    RUN("command-line", "gnu", WARNINGS, DEFAULT_ARGS + ["-bogus"], 1, [
        (None, None, None, "E", ['Unexpected argument "-bogus"']),
    ]),
]


def make_outputs(ravlin, folder):
    """Runs every run in a folder of its own under `folder` and writes what
    it printed to `<folder>/<run>/output.txt`. Returns [(run, run folder,
    output path)]; fails when a run's status is not the expected one or it
    wrote to standard error."""
    results = []
    for run in RUNS:
        run_folder = os.path.join(folder, run.name)
        os.makedirs(run_folder)
        for name, text in run.sources.items():
            path = os.path.join(run_folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if not name.endswith("/"):
                with open(path, "w", encoding="utf-8") as source:
                    source.write(text)
        done = subprocess.run([os.path.abspath(ravlin)] + run.args, cwd=run_folder, capture_output=True)
        if done.returncode != run.status or done.stderr:
            raise SystemExit("%s: status %d (expected %d), standard error %r" %
                             (run.name, done.returncode, run.status, done.stderr))
        output = os.path.join(run_folder, "output.txt")
        with open(output, "wb") as out:
            out.write(done.stdout)
        results.append((run, run_folder, output))
    return results
