#!/usr/bin/env python3
"""The example firmware project (examples/firmware/) built as its recipe for
one build system says, with the compiler of the build tree and with an
installed copy (`cmake --install` into a scratch prefix):

- the first build compiles the microcode and the firmware, which runs and
  prints what the microcode says; the project's testbench (rom_check.sv)
  loads the $readmemh images with the package the build wrote, in Icarus
  Verilog, and Verilator lints it;
- a second build does nothing: no output and no firmware is written again;
- touching a source compiles the microcode again, and so the firmware;
- a source with an error fails the build with the compiler's message and
  leaves every output and the firmware exactly as they were (bytes and
  modification times), and once the source is mended the next build compiles
  it, since the outputs are older than the source.

For CMake also: two variants of the same sources (-DCHECK=1 and -DCHECK=0),
each with an OUTPUT_DIRECTORY of its own and one with ROM_INIT, get every
output under its own name, their own maps among them.

  check_build_recipes.py make|cmake|meson <cmake> <build dir>"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROJECT = os.path.join(ROOT, "examples", "firmware")
OUTPUTS = ["sequencer.h", "sequencer_fields.h", "sequencer.v", "sequencer_pkg.sv", "sequencer_ac.hex",
           "sequencer_inst.hex", "sequencer_ac.mem", "sequencer_inst.mem", "sequencer_ac.map", "sequencer_inst.map"]
FIRMWARE_PRINTS = """instruction ROM: 128 words of 9 bits
START at 0: AC word 1, then next
WRITE at 1: AC word 2, then loop
READ  at 2: AC word 3, then loop, comparing
DONE  at 3: AC word 4, then halt
"""
ROM_CHECK_PRINTS = """instruction 0: jump 00, AC word 1, command 011
instruction 1: jump 01, AC word 2, command 100
instruction 2: jump 01, AC word 3, command 101
instruction 3: jump 11, AC word 4, command 010
"""
BROKEN_LINE = "LABEL BROKEN AC_NO_SUCH_WORD\n"


class RECIPE:
    """How one build system configures and builds the project in `project`,
    with the compiler of `prefix` (its bin/ravlin, its lib/cmake/ravlin)."""

    def __init__(self, system, cmake, project, prefix, program):
        self.system, self.cmake, self.project, self.prefix = system, cmake, project, prefix
        self.environment = dict(os.environ, PATH=os.path.dirname(program) + os.pathsep + os.environ["PATH"])
        self.build_dir = os.path.join(project, "build") if system == "make" else os.path.join(project, "_build")

    def run(self, command):
        return subprocess.run(command, cwd=self.project, env=self.environment, capture_output=True, text=True,
                              timeout=300)

    def configure(self):
        if self.system == "cmake":
            return self.run([self.cmake, "-S", ".", "-B", self.build_dir, f"-DCMAKE_PREFIX_PATH={self.prefix}"])
        if self.system == "meson":
            return self.run(["meson", "setup", self.build_dir])
        return None

    def build(self):
        if self.system == "cmake":
            return self.run([self.cmake, "--build", self.build_dir])
        if self.system == "meson":
            return self.run(["ninja", "-C", self.build_dir])
        return self.run(["make"])

    def outputs(self):
        return [os.path.join(self.build_dir, name) for name in OUTPUTS]

    def files(self):
        return self.outputs() + [os.path.join(self.build_dir, "firmware")]


def state(paths):
    """Bytes and modification time of each file."""
    return {path: (open(path, "rb").read(), os.stat(path).st_mtime_ns) for path in paths}


def expect_success(result, what, problems):
    if result.returncode != 0:
        problems.append(f"{what}: the build failed (status {result.returncode}):\n{result.stdout}{result.stderr}")
        return False
    return True


def simulate(recipe):
    """The project's testbench, run where the images are."""
    sources = ["sequencer_pkg.sv", os.path.join(recipe.project, "rom_check.sv")]
    steps = [["verilator", "--lint-only", "-Wall"] + sources,
             ["iverilog", "-g2012", "-Wall", "-o", "rom_check.vvp"] + sources,
             ["vvp", "-n", "rom_check.vvp"]]
    for step in steps:
        run = subprocess.run(step, cwd=recipe.build_dir, capture_output=True, text=True)
        if run.returncode != 0:
            return [f"{step[0]} failed with status {run.returncode}:\n{run.stdout}{run.stderr}"]
    if run.stdout != ROM_CHECK_PRINTS:
        return [f"the testbench printed:\n{run.stdout}{run.stderr}"]
    os.remove(os.path.join(recipe.build_dir, "rom_check.vvp"))
    return []


def check(recipe):
    """Runs the steps; returns the problems found."""
    problems = []
    configured = recipe.configure()
    if configured is not None and not expect_success(configured, "configuring", problems):
        return problems
    if recipe.system == "cmake":
        cache = open(os.path.join(recipe.build_dir, "CMakeCache.txt")).read()
        if f"ravlin_DIR:PATH={recipe.prefix}/lib/cmake/ravlin" not in cache:
            problems.append(f"find_package(ravlin) did not find the package under {recipe.prefix}")

    if not expect_success(recipe.build(), "the first build", problems):
        return problems
    firmware = subprocess.run([os.path.join(recipe.build_dir, "firmware")], capture_output=True, text=True)
    if firmware.stdout != FIRMWARE_PRINTS:
        problems.append(f"the firmware printed:\n{firmware.stdout}{firmware.stderr}")

    problems += simulate(recipe)

    before = state(recipe.files())
    expect_success(recipe.build(), "the build of nothing new", problems)
    problems += [f"a build with nothing new wrote {os.path.basename(path)}"
                 for path, old in before.items() if state([path])[path] != old]

    source = os.path.join(recipe.project, "inst.seq")
    os.utime(source)
    expect_success(recipe.build(), "the build after touching inst.seq", problems)
    after = state(recipe.files())
    problems += [f"touching inst.seq did not make the build write {os.path.basename(path)}"
                 for path in recipe.files() if after[path][1] == before[path][1]]

    text = open(source).read()
    with open(source, "a") as f:
        f.write(BROKEN_LINE)
    failed = recipe.build()
    if failed.returncode == 0:
        problems.append("the build succeeded with an error in inst.seq")
    if 'Unknown signal "AC_NO_SUCH_WORD"' not in failed.stdout + failed.stderr:
        problems.append(f"the failed build did not show the compiler's message:\n{failed.stdout}{failed.stderr}")
    problems += [f"the failed build changed {os.path.basename(path)}"
                 for path, old in after.items() if not os.path.exists(path) or state([path])[path] != old]

    with open(source, "w") as f:
        f.write(text)
    expect_success(recipe.build(), "the build after mending inst.seq", problems)
    mended = state(recipe.files())
    problems += [f"the build after mending inst.seq did not write {os.path.basename(path)}"
                 for path in recipe.outputs() if mended[path][1] == after[path][1]]
    return problems


VARIANTS_PROJECT = """cmake_minimum_required(VERSION 3.18)
project(variants LANGUAGES NONE)
find_package(ravlin 1.0 REQUIRED)
ravlin_add_microcode(check AC_SOURCE {sources}/ac.seq INST_SOURCE {sources}/inst.seq
                     OUTPUT_DIRECTORY with-check DEFINES CHECK=1 ROM_INIT)
ravlin_add_microcode(plain AC_SOURCE {sources}/ac.seq INST_SOURCE {sources}/inst.seq
                     OUTPUT_DIRECTORY without-check DEFINES CHECK=0)
add_custom_target(variants ALL)
add_dependencies(variants check plain)
"""
VARIANT_FILES = {
    "with-check": ["check.h", "check.v", "check_ac.hex", "check_inst.hex", "check_ac.map", "check_inst.map",
                   "check_ac_init.c", "check_inst_init.c"],
    "without-check": ["plain.h", "plain.v", "plain_ac.hex", "plain_inst.hex", "plain_ac.map", "plain_inst.map"],
}


def check_cmake_variants(cmake, prefix, program, work):
    """Two variants of one pair of sources in one CMake project."""
    project = os.path.join(work, "variants")
    os.makedirs(project)
    with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
        f.write(VARIANTS_PROJECT.format(sources=PROJECT))
    recipe = RECIPE("cmake", cmake, project, prefix, program)
    problems = []
    if not (expect_success(recipe.configure(), "configuring the variants", problems)
            and expect_success(recipe.build(), "building the variants", problems)):
        return problems
    for folder, names in VARIANT_FILES.items():
        written = sorted(name for name in os.listdir(os.path.join(recipe.build_dir, folder))
                         if not name.startswith("."))
        if written != sorted(names):
            problems.append(f"the variant in {folder} wrote {written}, expected {sorted(names)}")
    widths = [open(os.path.join(recipe.build_dir, folder, f"{name}_inst.map")).readline().strip()
              for folder, name in (("with-check", "check"), ("without-check", "plain"))]
    if widths != ["Info: Memory width: 9 bits (2 bytes)", "Info: Memory width: 8 bits (1 bytes)"]:
        problems.append(f"the variants' maps do not describe their own words: {widths}")
    return problems


def copy_project(destination):
    """The example project, its files dated well in the past, so that every
    file a build writes is newer than every source."""
    shutil.copytree(PROJECT, destination)
    past = os.stat(destination).st_mtime - 100
    for folder, _, names in os.walk(destination):
        for name in names:
            os.utime(os.path.join(folder, name), (past, past))


def main():
    system, cmake, build_dir = sys.argv[1:4]
    build_dir = os.path.abspath(build_dir)
    problems = []
    with tempfile.TemporaryDirectory(prefix=f"ravlin-{system}-") as work:
        prefix = os.path.join(work, "prefix")
        installed = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], capture_output=True,
                                   text=True)
        if installed.returncode != 0:
            sys.exit(f"cmake --install failed:\n{installed.stdout}{installed.stderr}")
        packages = {"the build tree": (build_dir, os.path.join(build_dir, "ravlin")),
                    "the installation": (prefix, os.path.join(prefix, "bin", "ravlin"))}
        for name, (package_prefix, program) in packages.items():
            project = os.path.join(work, name.replace(" ", "-"))
            copy_project(project)
            problems += [f"{system}, {name}: {problem}"
                         for problem in check(RECIPE(system, cmake, project, package_prefix, program))]
            if system == "cmake":
                problems += [f"{system}, {name}: {problem}"
                             for problem in check_cmake_variants(cmake, package_prefix, program,
                                                                 os.path.join(work, "variants-" + name.split()[-1]))]
    if problems:
        sys.exit("\n".join(problems))
    print(f"{system}: the example firmware builds, rebuilds only what changed and keeps the outputs of a "
          "failed compilation, with the build tree's compiler and with an installed one"
          + ("; two variants of one source keep apart" if system == "cmake" else ""))


if __name__ == "__main__":
    main()
