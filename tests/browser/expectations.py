"""What a report must show, worked out without the compiler's code: from the
map files (each field's bits, each word's source line), the ROM images (the
words), the sources' CLASS and DEFINE lines (the signals' values and
defaults, read here in a few lines) and the command line.

The sources are read without evaluating `if lines: a DEFINE the run left
out is known here too, but only the signals the report lists are looked up.
"""
import os
import re

DELIMITERS = re.compile(r"[ \t.|]+")


def tokens(line):
    """The tokens of a source line, up to a comment."""
    words = []
    for word in DELIMITERS.split(line.strip()):
        if word.startswith("#"):
            break
        if word:
            words.append(word)
    return words


def option(args, name):
    """The value of the last occurrence of a file option."""
    values = [args[i + 1] for i in range(len(args) - 1) if args[i] == name]
    return values[-1] if values else None


def macros(args):
    """[(name, value)] of the -D arguments: each name where it was first
    defined, with its last value."""
    found = {}
    for argument in args:
        if argument.startswith("-D"):
            name, _, value = argument[2:].partition("=")
            found[name] = value
    return list(found.items())


def decode(raw):
    """Bytes of a source as the report shows them: UTF-8, each invalid byte
    and control character (but tab) a replacement character."""
    text = raw.decode("utf-8", "replace")
    return "".join("\ufffd" if (ord(c) < 0x20 and c != "\t") or 0x7F <= ord(c) <= 0x9F else c for c in text)


def read_rom_image(path):
    """The words of an object-record ROM image, address 0 first."""
    words = []
    for line in open(path).read().split():
        raw = bytes.fromhex(line[1:])
        if raw[3] == 0:
            words.append(int.from_bytes(raw[4:4 + raw[0]], "big"))
    return words


class Signal:
    def __init__(self, name, value, is_default):
        self.name, self.value, self.is_default = name, value, is_default


class Rom:
    """One ROM as its map, image and source describe it.

    fields: [(class, high, low)] from the most significant; words: [(source
    line, word)] for the words the source defines; depth: the ROM's words;
    signals: class -> {name: Signal}; pads: class -> (pad bits, pad bit);
    lines: the one-based source line of each word."""

    def __init__(self, folder, source, map_name, image, macro_values):
        self.source = source
        map_lines = open(os.path.join(folder, map_name), "rb").read().split(b"\n")
        self.width = int(re.match(rb"Info: Memory width: (\d+) bits", map_lines[0]).group(1))
        self.fields = []
        at = 3
        while map_lines[at].startswith(b"\tInfo: "):
            name, high, low = re.match(rb"\tInfo: (.+) -> \[ (\d+) : (\d+) \]$", map_lines[at]).groups()
            self.fields.insert(0, (decode(name), int(high), int(low)))
            at += 1
        self.words = []
        texts = []
        self.depth = 0
        for start in range(at + 1, len(map_lines) - 3, 3):
            text = map_lines[start + 1][1:]
            if text == b"__EOF":
                break
            self.depth += 1
            record = bytes.fromhex(map_lines[start + 2][2:].decode())
            if text != b"__EMPTY":
                texts.append(text)
                self.words.append((decode(text), int.from_bytes(record[4:4 + record[0]], "big")))
        image_words = read_rom_image(os.path.join(folder, image))
        if image_words[:len(self.words)] != [word for _, word in self.words] or len(image_words) != self.depth:
            raise AssertionError(f"{image} and {map_name} disagree")

        source_lines = open(os.path.join(folder, source), "rb").read().split(b"\n")
        # Each word's line: the map lists them in source order.
        self.lines = []
        at = 0
        for text in texts:
            while source_lines[at].rstrip(b"\r") != text:
                at += 1
            self.lines.append(at + 1)
            at += 1
        self.signals, self.pads = self._declarations(source_lines, macro_values)

    @staticmethod
    def _declarations(source_lines, macro_values):
        def expand(token):
            return macro_values.get(token, token)

        signals, pads, widths = {}, {}, {}
        for raw in source_lines:
            words = [decode(w.encode("utf-8", "surrogateescape")) for w in tokens(raw.decode("utf-8", "surrogateescape"))]
            if len(words) >= 3 and words[0] == "CLASS":
                width = int(expand(words[2]))
                expanded = int(expand(words[3])) if len(words) > 3 else width
                pad_bit = int(expand(words[4]).replace("_", "")) if len(words) > 4 else 0
                widths[words[1]] = (width, expanded, pad_bit)
                pads[words[1]] = (expanded - width, pad_bit)
                signals.setdefault(words[1], {})
            elif len(words) >= 4 and words[0] == "DEFINE":
                width, expanded, pad_bit = widths[words[1]]
                value = int(expand(words[3]).replace("_", ""), 2)
                if pad_bit:
                    value |= ((1 << (expanded - width)) - 1) << width
                signals[words[1]][words[2]] = Signal(words[2], value, words[4:5] == ["DEFAULT"])
        return signals, pads

    def labels(self):
        """The label of each word ("__NL" for none)."""
        return [tokens(text)[1] for text, _ in self.words]

    def named_signals(self, index):
        """The signals the source line of word `index` names."""
        return tokens(self.words[index][0])[2:]

    def class_of(self, signal):
        for name, members in self.signals.items():
            if signal in members:
                return name
        raise KeyError(signal)

    def default(self, class_name):
        return next((s for s in self.signals.get(class_name, {}).values() if s.is_default), None)


def run_model(folder, args):
    """Both ROMs of a run in `folder` with the arguments `args`. The maps are
    beside their sources unless named."""
    macro_values = dict(macros(args))
    roms = {}
    for rom, code, image, map_option in (("ac", "-ac_code", "-ac_rom", "-ac_map"),
                                         ("inst", "-inst_code", "-inst_rom", "-inst_map")):
        source = option(args, code)
        map_name = option(args, map_option) or source + ".map"
        roms[rom] = Rom(folder, source, map_name, option(args, image), macro_values)
    # The AC labels are the signals of the instruction ROM's class "ac", valued
    # with their addresses.
    ac_labels = {label: address for address, label in enumerate(roms["ac"].labels()) if label != "__NL"}
    roms["inst"].signals["ac"] = {label: Signal(label, address, False) for label, address in ac_labels.items()}
    roms["inst"].pads["ac"] = (0, 0)
    return roms
