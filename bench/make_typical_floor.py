#!/usr/bin/env python3
"""Writes the C source of the floor for a typical run: a program that makes
the system calls a run of ravlin cannot avoid, with the run's output built in.

    make_typical_floor.py <folder of a finished run> <stdout of that run> <output file>...

The program it writes (to standard output) prints the run's standard output
line by line (each message must reach a reader at once), reads the two
sources (ac.seq and inst.seq) to their ends, writes every output with one
write() into a new file beside it, and renames those files over the outputs
at the end: the least a run must do, without any compiling. Built
statically, it is what a run would cost if compiling took no time at all.
"""
import sys


def c_string(data):
    return '"' + "".join(f"\\x{byte:02x}" for byte in data) + '"'


def main():
    folder, stdout_path, outputs = sys.argv[1], sys.argv[2], sys.argv[3:]
    print("#include <fcntl.h>\n#include <stdio.h>\n#include <unistd.h>\n")
    print("struct line { const char* text; unsigned length; };")
    print("struct output { const char* name; const char* temp; const struct line* lines; unsigned count; };\n")
    stdout_lines = open(stdout_path, "rb").read().splitlines(keepends=True)
    print("static const struct line STDOUT_LINES[] = {")
    for line in stdout_lines:
        print(f"    {{{c_string(line)}, {len(line)}}},")
    print("};")
    for index, name in enumerate(outputs):
        content = open(f"{folder}/{name}", "rb").read()
        print(f"static const struct line LINES_{index}[] = {{")
        print(f"    {{{c_string(content)}, {len(content)}}},")
        print("};")
    print("static const struct output OUTPUTS[] = {")
    for index, name in enumerate(outputs):
        print(f'    {{"{name}", ".{name}.floor-XXXXXX", LINES_{index}, sizeof LINES_{index} / sizeof LINES_{index}[0]}},')
    print("};")
    print("""
int main(void)
{
    static char buffer[1 << 17];
    int fds[sizeof OUTPUTS / sizeof OUTPUTS[0]];
    for (unsigned i = 0; i < sizeof STDOUT_LINES / sizeof STDOUT_LINES[0]; ++i) {
        if (write(1, STDOUT_LINES[i].text, STDOUT_LINES[i].length) < 0) return 1;
    }
    const char* sources[] = {"ac.seq", "inst.seq"};
    for (int s = 0; s < 2; ++s) {
        int fd = open(sources[s], O_RDONLY);
        if (fd < 0) return 1;
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }
    for (unsigned o = 0; o < sizeof OUTPUTS / sizeof OUTPUTS[0]; ++o) {
        fds[o] = open(OUTPUTS[o].temp, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fds[o] < 0) return 1;
        for (unsigned l = 0; l < OUTPUTS[o].count; ++l) {
            if (write(fds[o], OUTPUTS[o].lines[l].text, OUTPUTS[o].lines[l].length) < 0) return 1;
        }
        close(fds[o]);
    }
    for (unsigned o = 0; o < sizeof OUTPUTS / sizeof OUTPUTS[0]; ++o) {
        if (rename(OUTPUTS[o].temp, OUTPUTS[o].name) != 0) return 1;
    }
    return 0;
}""")


if __name__ == "__main__":
    main()
