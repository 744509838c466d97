#!/usr/bin/env python3
"""The HTML report (-report) in a real browser: headless Chromium opens it
and the checks read it through the DOM.

  check_report.py --ravlin <ravlin> example [--screenshots DIR] [--docs-screenshots DIR]
  check_report.py --ravlin <ravlin> fixture <folder> [--screenshots DIR]
  check_report.py --ravlin <ravlin> warnings

"example" compiles the example with the command line in examples/ravlin.args
(with -report, which it holds); "fixture" compiles the sources of a folder (ac.seq, inst.seq and
an optional file args, one extra argument a line); "warnings" compiles the
example with its AC map blocked and an instruction label that makes no C
identifier, so that the run prints a file warning and a source warning, and
checks that the page lists exactly what the run printed.

The page must: load with no console message and no request but its own;
pass tidy; have a title in every SVG and header cells in every table; show
the command line (it must split back into the run's arguments), the macros
and the warnings; and show for each ROM what its map, its ROM image and its
source say (see expectations.py): the geometry, every field in the diagram
with its bits and pad bits, every class with its signals' encodings and its
default, every label linked to its word, and every word at its address with
each field decoded to the right signal, defaults marked, its source line, and
for the AC ROM the instruction words that use it. Then, in a narrow and a
wide window and printed on A4 landscape, nothing may be wider than the page
but the contents tables, which scroll; the screenshots of both windows must
be as wide as the window, and the diagrams' text at least 9 pixels high.
"""
import argparse
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile

from cdp import Browser, find_chromium
from expectations import macros, option, run_model

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
NARROW = (720, 900)
WIDE = (1600, 900)
# A4 landscape less 10 mm margins: 277 mm at 96 pixels to the inch.
A4_LANDSCAPE_WIDTH = 1047
MIN_TEXT_PIXELS = 9

COLLECT = r"""
(() => {
  const text = e => e ? e.textContent : null;
  const ids = new Set([...document.querySelectorAll('[id]')].map(e => e.id));
  const page = {
    title: document.title,
    scripts: document.querySelectorAll('script').length,
    svgsWithoutTitle: [...document.querySelectorAll('svg')].filter(s =>
        !s.firstElementChild || s.firstElementChild.tagName !== 'title' || !s.firstElementChild.textContent.trim()).length,
    tablesWithoutHeaders: [...document.querySelectorAll('table')].filter(t => !t.querySelector('th')).length,
    headersWithoutScope: [...document.querySelectorAll('th')].filter(th => !th.closest('thead') && !th.hasAttribute('scope')).length,
    outsideLinks: [...document.querySelectorAll('[href], [src]')].map(e => e.getAttribute('href') || e.getAttribute('src'))
        .filter(h => !h.startsWith('#')),
    brokenLinks: [...document.querySelectorAll('a[href^="#"]')].map(a => a.getAttribute('href').slice(1)).filter(id => !ids.has(id)),
    command: text(document.querySelector('#run pre.command')),
    macros: [...document.querySelectorAll('#run table.macros tbody tr')].map(tr => [text(tr.cells[0]), text(tr.cells[1])]),
    warnings: [...document.querySelectorAll('#run ul.warnings li')].map(text),
    noWarnings: !!document.querySelector('#run .no-warnings'),
    roms: {},
  };
  const link = a => a ? {text: a.textContent, href: a.getAttribute('href'),
                          target: (document.getElementById(a.getAttribute('href').slice(1)) || {}).id || null} : null;
  for (const id of ['ac', 'inst']) {
    const section = document.getElementById(id);
    const rom = {};
    rom.facts = Object.fromEntries([...section.querySelectorAll('table.facts tr')].map(tr => [text(tr.cells[0]), text(tr.cells[1])]));
    const svg = section.querySelector('svg.fields');
    if (svg) {
      const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
      const px = e => parseFloat(getComputedStyle(e).fontSize) * scale;
      const sum = (g, sel) => [...g.querySelectorAll(sel)].reduce((s, r) => s + r.width.baseVal.value, 0);
      rom.diagram = {
        bitNumbers: [...svg.querySelectorAll('.bitno text')].map(text),
        smallestText: Math.min(...[...svg.querySelectorAll('text')].map(px)),
        fields: [...svg.querySelectorAll('g.field')].map(g => ({
          cls: g.dataset.class, high: +g.dataset.high, low: +g.dataset.low,
          title: text(g.querySelector('title')),
          boxWidth: sum(g, 'rect.box'), padWidth: sum(g, 'rect.pad'),
          names: [...g.querySelectorAll('text.name')].map(text),
          ranges: [...g.querySelectorAll('text.range')].map(text)})),
      };
    }
    rom.classes = [...section.querySelectorAll('table.classes tbody.class')].map(tbody => ({
      cls: tbody.dataset.class,
      header: text(tbody.querySelector('th')),
      bits: text(tbody.rows[0].cells[1]),
      signals: [...tbody.querySelectorAll('td.sig')].map(td => {
        const tr = td.parentElement;
        return {name: text(td), href: link(td.querySelector('a')),
                binary: text(tr.querySelector('td.bin')), hex: text(tr.querySelector('td.hex')),
                isDefault: !!tr.querySelector('strong') && text(tr.querySelector('strong')) === 'default'};
      })}));
    rom.labelIndex = [...section.querySelectorAll('ul.label-index a')].map(link);
    const table = section.querySelector('table.contents');
    rom.contents = table ? {
      scrolls: table.parentElement.classList.contains('scroll'),
      header: [...table.tHead.rows[0].cells].map(th => th.innerText.replace(/\s+/g, ' ').trim()),
      rows: [...table.tBodies[0].rows].map(tr => ({
        id: tr.id, address: text(tr.cells[0]), rowHeader: tr.cells[0].tagName === 'TH',
        label: text(tr.querySelector('td.label')), word: text(tr.querySelector('td.word')),
        fields: [...tr.cells].slice(3, tr.cells.length - (id === 'ac' ? 2 : 1)).map(td => ({
          signal: text(td.querySelector('.sig')), byDefault: td.classList.contains('dflt'),
          marked: !!td.querySelector('abbr.mark'), link: link(td.querySelector('.sig a'))})),
        source: text(tr.querySelector('td.source')), line: tr.querySelector('td.source').title,
        uses: [...tr.querySelectorAll('td.uses a')].map(link)})),
    } : null;
    page.roms[id] = rom;
  }
  return page;
})()
"""

# Elements reaching past the right edge of a page `limit` pixels wide, but
# for what lies inside the contents tables' scrolling boxes when `scrolling`.
OVERFLOW = r"""
((limit, scrolling) => {
  const out = [];
  for (const e of document.body.querySelectorAll('*')) {
    if (scrolling && e.closest('.scroll') && !e.classList.contains('scroll')) continue;
    const r = e.getBoundingClientRect();
    if (r.width > 0 && r.right > limit + 0.5) out.push(e.tagName + (e.className && e.className.baseVal === undefined ? '.' + e.className : '') + ' ' + Math.round(r.right));
  }
  return {scrollWidth: document.documentElement.scrollWidth, elements: out.slice(0, 10)};
})
"""


class Problems(list):
    def check(self, condition, message):
        if not condition:
            self.append(message)

    def equal(self, got, want, what):
        if got != want:
            self.append(f"{what}: the page shows {got!r}, expected {want!r}")


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    return struct.unpack(">II", header[16:24])


def run_ravlin(ravlin, folder, args):
    """Runs `args` (the program name first) with the program `ravlin`."""
    run = subprocess.run(args, executable=ravlin, cwd=folder, capture_output=True, text=True, errors="replace")
    if run.returncode != 0:
        sys.exit(f"ravlin failed ({run.returncode}):\n{run.stdout}{run.stderr}")
    return run.stdout


def check_tidy(path, problems):
    run = subprocess.run(["tidy", "-errors", "-q", path], capture_output=True, text=True)
    problems.check(run.returncode == 0 and not run.stderr.strip(),
                   f"tidy finds problems (status {run.returncode}):\n{run.stderr}")


def check_run_section(page, args, stdout, problems):
    problems.equal(shlex.split(page["command"] or ""), args[:], "the command line, split as a shell would")
    problems.equal([tuple(m) for m in page["macros"]],
                   [(name, value if value else "(empty)") for name, value in macros(args[1:])], "the macros")
    warnings = [line for line in stdout.splitlines() if line.startswith("Warning: ")]
    problems.equal(page["warnings"], warnings, "the warnings")
    problems.equal(page["noWarnings"], not warnings, "'No warnings.' shown")


def check_diagram(name, rom, shown, problems):
    if rom.width == 0:
        problems.check(shown.get("diagram") is None, f"{name}: a diagram without a template")
        return
    diagram = shown["diagram"]
    problems.equal(sorted(diagram["bitNumbers"], key=int), [str(b) for b in range(rom.width)],
                   f"{name}: the diagram's bit numbers")
    problems.check(diagram["smallestText"] >= MIN_TEXT_PIXELS,
                   f"{name}: diagram text {diagram['smallestText']:.1f} pixels high")
    fields = diagram["fields"]
    problems.equal([(f["cls"], f["high"], f["low"]) for f in fields], rom.fields, f"{name}: the diagram's fields")
    bit_width = fields[0]["boxWidth"] / (fields[0]["high"] - fields[0]["low"] + 1) if fields else 0
    for field in fields:
        what = f"{name}: field {field['cls']} in the diagram"
        bits = field["high"] - field["low"] + 1
        problems.check(abs(field["boxWidth"] - bits * bit_width) < 0.01, f"{what}: its boxes are not {bits} bits wide")
        pad_bits, _ = rom.pads[field["cls"]]
        problems.check(abs(field["padWidth"] - pad_bits * bit_width) < 0.01, f"{what}: not {pad_bits} pad bits shaded")
        want_range = f"{field['high']}:{field['low']}" if bits > 1 else str(field["high"])
        problems.check(field["ranges"] and all(r == want_range for r in field["ranges"]),
                       f"{what}: bit range {field['ranges']}, expected {want_range}")
        for shown_name in field["names"]:
            problems.check(shown_name == field["cls"] or
                           (shown_name.endswith("\u2026") and field["cls"].startswith(shown_name[:-1])),
                           f"{what}: labelled {shown_name!r}")
        problems.check(field["title"].startswith(field["cls"] + ": bit"), f"{what}: title {field['title']!r}")


def check_classes(name, rom, shown, problems):
    problems.equal([c["cls"] for c in shown["classes"]], [f[0] for f in rom.fields], f"{name}: the classes")
    for (cls, high, low), table in zip(rom.fields, shown["classes"]):
        what = f"{name}: class {cls}"
        width = high - low + 1
        problems.check(table["bits"].startswith(f"{high}:{low}" if width > 1 else str(high)), f"{what}: bits {table['bits']!r}")
        signals = rom.signals.get(cls, {})
        problems.equal(sorted(s["name"] for s in table["signals"]), sorted(signals), f"{what}: signals")
        for row in table["signals"]:
            signal = signals.get(row["name"])
            if signal is None:
                continue
            problems.equal(row["binary"], format(signal.value, f"0{width}b"), f"{what}: {signal.name} in binary")
            problems.equal(int(row["hex"], 16), signal.value, f"{what}: {signal.name} in hexadecimal")
            problems.equal(row["isDefault"], signal.is_default, f"{what}: {signal.name} marked default")


def check_contents(name, rom, shown, roms, problems):
    contents = shown["contents"]
    if not rom.words:
        problems.check(contents is None, f"{name}: a contents table without words")
        return
    problems.check(contents["scrolls"], f"{name}: the contents table is not in its scrolling box")
    header = ["Address", "Label", "Word"] + [f"{cls} {high}:{low}" if high != low else f"{cls} {high}"
                                             for cls, high, low in rom.fields] + ["Source"]
    problems.equal(contents["header"], header + (["Used by"] if name == "ac" else []), f"{name}: contents header")
    rows = contents["rows"]
    problems.equal(len(rows), len(rom.words), f"{name}: contents rows")
    labels = rom.labels()
    for address, (row, (text, word)) in enumerate(zip(rows, rom.words)):
        what = f"{name} word {address}"
        problems.equal(row["id"], f"{name}-{address}", f"{what}: id")
        problems.check(row["rowHeader"] and int(row["address"], 16) == address, f"{what}: address {row['address']!r}")
        problems.equal(row["label"], labels[address], f"{what}: label")
        problems.equal(int(row["word"], 16), word, f"{what}: word")
        problems.equal(row["source"], f"{rom.source}({rom.lines[address]})", f"{what}: source")
        problems.equal(row["line"], text, f"{what}: source line")
        named = {rom.class_of(signal): signal for signal in rom.named_signals(address)}
        for (cls, high, low), cell in zip(rom.fields, row["fields"]):
            expected = named.get(cls) or (rom.default(cls).name if rom.default(cls) else None)
            problems.equal(cell["signal"], expected, f"{what}: field {cls}")
            problems.check(cell["byDefault"] == cell["marked"] == (cls not in named),
                           f"{what}: field {cls} should {'not ' if cls in named else ''}be marked as taken by default")
            bits = (word >> low) & ((1 << (high - low + 1)) - 1)
            signal = rom.signals.get(cls, {}).get(cell["signal"])
            problems.check(signal is not None and signal.value == bits,
                           f"{what}: field {cls} holds {bits:#x}, which is not {cell['signal']}")
            if name == "inst" and cls == "ac":
                target = f"ac-{roms['ac'].labels().index(cell['signal'])}"
                problems.check(cell["link"] and cell["link"]["target"] == target,
                               f"{what}: field ac does not link to {target}")
        if name == "ac":
            users = [f"#inst-{user}" for user, (_, _) in enumerate(roms["inst"].words)
                     if labels[address] in roms["inst"].named_signals(user)]
            problems.equal([u["href"] for u in row["uses"]], users, f"{what}: used by")


def check_rom(name, rom, shown, roms, problems):
    facts = shown["facts"]
    used = len(rom.words)
    problems.check(facts.get("Depth") == f"{rom.depth} words", f"{name}: depth {facts.get('Depth')!r}")
    problems.check(facts.get("Words used", "").startswith(f"{used} of {rom.depth} "), f"{name}: words used")
    free = rom.depth - used
    problems.check(facts.get("Free words", "").startswith(f"{free}:" if free else "none"), f"{name}: free words")
    problems.check(facts.get("Word width", "").startswith(f"{rom.width} bit"), f"{name}: word width")
    check_diagram(name, rom, shown, problems)
    check_classes(name, rom, shown, problems)
    index = {link["text"]: link["target"] for link in shown["labelIndex"]}
    problems.equal(index, {label: f"{name}-{address}" for address, label in enumerate(rom.labels()) if label != "__NL"},
                   f"{name}: the label index and where it leads")
    check_contents(name, rom, shown, roms, problems)


def check_layout(page, problems, screenshots, tag):
    for width, height in (NARROW, WIDE):
        page.resize(width, height)
        overflow = page.evaluate(OVERFLOW + f"({width}, true)")
        problems.check(overflow["scrollWidth"] <= width and not overflow["elements"],
                       f"{width} pixels wide: the page is {overflow['scrollWidth']} wide; too wide: {overflow['elements']}")
        smallest = page.evaluate("Math.min(...[...document.querySelectorAll('svg.fields text')].map(t => "
                                 "parseFloat(getComputedStyle(t).fontSize) * t.ownerSVGElement.getBoundingClientRect().width"
                                 " / t.ownerSVGElement.viewBox.baseVal.width))")
        problems.check(smallest is None or smallest >= MIN_TEXT_PIXELS,
                       f"{width} pixels wide: diagram text {smallest} pixels high")
        shot = os.path.join(screenshots, f"report-{tag}-{width}.png")
        page.screenshot(shot)
        problems.equal(png_size(shot)[0], width, f"the width of the screenshot at {width} pixels")
    page.resize(A4_LANDSCAPE_WIDTH, 700)
    page.emulate_media("print")
    overflow = page.evaluate(OVERFLOW + f"({A4_LANDSCAPE_WIDTH}, false)")
    problems.check(overflow["scrollWidth"] <= A4_LANDSCAPE_WIDTH and not overflow["elements"],
                   f"printed on A4 landscape: too wide: {overflow['elements']} (page {overflow['scrollWidth']})")
    page.emulate_media("")


def check_report(ravlin, folder, args, tag, screenshots, docs=None, warned=False):
    stdout = run_ravlin(ravlin, folder, args)
    report = os.path.join(folder, option(args, "-report"))
    problems = Problems()
    if warned:
        problems.check(re.search(r"^Warning: Cannot open .*\.map", stdout, re.M), "the run printed no map warning")
        problems.check(re.search(r"^Warning: \S+\(\d+\): Label ", stdout, re.M), "the run printed no source warning")
    check_tidy(report, problems)
    with Browser() as browser:
        page = browser.new_page(*WIDE)
        url = "file://" + report
        page.navigate(url)
        shown = page.evaluate(COLLECT)
        problems.equal(page.console_messages(), [], "console messages")
        problems.equal(page.requests(), [url], "requests")
        problems.equal(shown["scripts"], 0, "scripts")
        for key in ("svgsWithoutTitle", "tablesWithoutHeaders", "headersWithoutScope"):
            problems.equal(shown[key], 0, key)
        problems.equal(shown["outsideLinks"], [], "references outside the page")
        problems.equal(shown["brokenLinks"], [], "links to nothing")
        check_run_section(shown, args, stdout, problems)
        if not warned:
            roms = run_model(folder, args[1:])
            for name in ("ac", "inst"):
                check_rom(name, roms[name], shown["roms"][name], roms, problems)
        check_layout(page, problems, screenshots, tag)
        if docs:
            write_docs_screenshots(page, docs)
    return problems


def write_docs_screenshots(page, folder):
    """The screenshots the documentation shows: the top of the page, the
    instruction ROM's diagram and classes, and its first words."""
    page.resize(1280, 860)
    page.evaluate("window.scrollTo(0, 0)")
    page.screenshot(os.path.join(folder, "report-overview.png"), full_page=False)
    page.evaluate("document.getElementById('inst-layout').scrollIntoView()")
    page.screenshot(os.path.join(folder, "report-instruction-rom.png"), full_page=False)
    page.resize(1280, 600)
    page.evaluate("document.getElementById('inst-contents').scrollIntoView()")
    page.screenshot(os.path.join(folder, "report-contents.png"), full_page=False)


def example_args():
    with open(os.path.join(ROOT, "examples", "ravlin.args")) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ravlin", required=True)
    parser.add_argument("--screenshots", help="keep the screenshots in this folder")
    parser.add_argument("--docs-screenshots", help="write the documentation's screenshots of the example here")
    parser.add_argument("what", choices=["example", "fixture", "warnings"])
    parser.add_argument("folder", nargs="?")
    options = parser.parse_args()
    if not find_chromium() or not shutil.which("tidy"):
        sys.exit("chromium and tidy are needed (scripts/test installs them)")
    ravlin = os.path.abspath(options.ravlin)

    with tempfile.TemporaryDirectory(prefix="ravlin-report-") as work:
        screenshots = options.screenshots or work
        os.makedirs(screenshots, exist_ok=True)
        if options.what == "fixture":
            for name in os.listdir(options.folder):
                if name != "args":
                    shutil.copy(os.path.join(options.folder, name), work)
            extra = []
            if os.path.exists(os.path.join(options.folder, "args")):
                extra = [line.rstrip("\n") for line in open(os.path.join(options.folder, "args"), encoding="utf-8") if line.strip()]
            args = ["ravlin", "-ac_code", "ac.seq", "-inst_code", "inst.seq", "-ac_rom", "ac.hex", "-inst_rom",
                    "inst.hex", "-header", "seq.h", "-vheader", "seq.v", "-report", "report.html"] + extra
            tag = os.path.basename(os.path.normpath(options.folder))
        else:
            args = ["ravlin"] + example_args()
            if option(args, "-report") is None:
                args += ["-report", "report.html"]
            for code in ("-ac_code", "-inst_code"):
                shutil.copy(os.path.join(ROOT, "examples", option(args, code)), work)
            tag = options.what
            if options.what == "warnings":
                os.mkdir(os.path.join(work, option(args, "-ac_code") + ".map"))
                with open(os.path.join(work, option(args, "-inst_code")), "a") as f:
                    f.write("LABEL I-WARNED AC_IDLE\n")
        problems = check_report(ravlin, work, args, tag, screenshots, options.docs_screenshots,
                                warned=options.what == "warnings")
    if problems:
        print("\n".join(problems))
        sys.exit(f"{len(problems)} problems with the report")
    print(f"report ({tag}): every check passed")


if __name__ == "__main__":
    main()
