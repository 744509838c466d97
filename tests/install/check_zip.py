#!/usr/bin/env python3
"""The Windows release zip of a Windows build tree: `cpack -G ZIP` builds
ravlin-<version>-win64.zip, which holds one folder of that name with
bin/ravlin.exe, the compiler's CMake package in lib/cmake/ravlin, the Tcl
package in lib/brandle1.0 when the tree has Tcl (its DLLs and index, no
import library), and the documentation, the examples and LICENSE in doc/.
Extracted, under Wine: ravlin.exe runs from it, names the extracted doc/
folder in --help and compiles the example from doc/examples; the Tcl package
loads into the Tcl for Windows' tclsh86.exe through Tcl's own package
search.

  check_zip.py <cpack> <build dir> <tclsh86.exe, or "" without Tcl> <Wine prefix>"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "windows"))
import wine_run  # noqa: E402

REQUIRE_SCRIPT = os.path.join(HERE, "require_package.tcl")
PACKAGE_FILES = ["lib/brandle1.0/pkgIndex.tcl", "lib/brandle1.0/corvex_brandle.dll",
                 "lib/brandle1.0/cbl_htcl.dll"]
COMPILER_FILES = ["bin/ravlin.exe"] + ["lib/cmake/ravlin/" + name for name in (
    "ravlinConfig.cmake", "ravlinConfigVersion.cmake", "ravlin_add_microcode.cmake", "ravlinTargets.cmake",
    "ravlinTargets-release.cmake")]
DOC_FILES = ["doc/README.md", "doc/LICENSE", "doc/tcl-package.md", "doc/rom-images.md", "doc/windows.md"]


def version(build_dir):
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.MULTILINE)
    return match.group(1)


def expected_files(with_tcl):
    pages = sorted("doc/" + name for name in os.listdir(os.path.join(ROOT, "docs"))
                   if name.startswith("ravlin-") and name.endswith(".md"))
    examples = [os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")
                for folder, _, names in os.walk(os.path.join(ROOT, "examples")) for name in names]
    images = sorted("doc/images/" + name for name in os.listdir(os.path.join(ROOT, "docs", "images")))
    files = COMPILER_FILES + DOC_FILES + pages + images + ["doc/" + name for name in examples]
    return sorted(files + (PACKAGE_FILES if with_tcl else []))


def windows_path(path):
    """How a program under Wine names a file of this machine."""
    return "Z:" + os.path.abspath(path)


def check_compiler(prefix, extracted, work):
    """ravlin.exe from the extracted zip: the documentation folder --help
    names, and the example compiled with its own command line."""
    problems = []
    program = os.path.join(extracted, "bin", "ravlin.exe")
    result = wine_run.run(prefix, program, ["--help"], timeout=60)
    documentation = f"Documentation: {windows_path(os.path.join(extracted, 'doc')).replace('/', chr(92))}.\r\n"
    if result.returncode != 0 or not result.stdout.decode(errors="replace").endswith(documentation):
        problems.append(f"ravlin.exe --help does not end with {documentation!r}: {result.stdout[-200:]!r}")
    example = os.path.join(work, "example")
    shutil.copytree(os.path.join(extracted, "doc", "examples"), example)
    with open(os.path.join(example, "ravlin.args")) as f:
        args = [line.rstrip("\n") for line in f if line.strip()]
    result = wine_run.run(prefix, program, args + ["-quiet"], cwd=example, timeout=60)
    if result.returncode != 0 or result.stdout or result.stderr:
        problems.append(f"ravlin.exe from the zip failed on the example (status {result.returncode}):\n"
                        f"{result.stdout.decode(errors='replace')}{result.stderr.decode(errors='replace')}")
    return problems


def main():
    cpack, build_dir, tclsh, prefix = sys.argv[1:5]
    top = f"ravlin-{version(build_dir)}-win64"
    problems = []
    with tempfile.TemporaryDirectory(prefix="ravlin-zip-") as work:
        run = subprocess.run([cpack, "-G", "ZIP", "--config", os.path.join(build_dir, "CPackConfig.cmake"),
                              "-B", work], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"cpack failed with status {run.returncode}:\n{run.stdout}{run.stderr}")
        archive = os.path.join(work, top + ".zip")
        if not os.path.isfile(archive):
            sys.exit(f"no {top}.zip in {work}: {os.listdir(work)}")

        with zipfile.ZipFile(archive) as contents:
            names = [name for name in contents.namelist() if not name.endswith("/")]
            outside = [name for name in names if not name.startswith(top + "/")]
            problems += [f"{name} is outside the folder {top}/" for name in outside]
            files = sorted(name[len(top) + 1:] for name in names if name not in outside)
            want = expected_files(bool(tclsh))
            problems += [f"missing {name}" for name in want if name not in files]
            problems += [f"unexpected {name}" for name in files if name not in want]
            contents.extractall(work)

        extracted = os.path.join(work, top)
        problems += check_compiler(prefix, extracted, work)
        if not tclsh:
            if problems:
                sys.exit("\n".join(problems))
            print(f"{top}.zip holds every file, and ravlin.exe runs from it")
            return
        # Tcl's package search from the extracted lib folder alone, besides
        # Tcl's own library; every library it loaded lies in the extracted folder.
        result = wine_run.run(prefix, tclsh, [windows_path(REQUIRE_SCRIPT),
                                              windows_path(os.path.join(extracted, "lib"))], timeout=60)
        lines = result.stdout.decode(errors="replace").splitlines()
        if result.returncode != 0:
            problems.append(f"package require failed (status {result.returncode}):\n"
                            f"{result.stdout.decode(errors='replace')}{result.stderr.decode(errors='replace')}")
        elif lines[:2] != ["1.0", "temp_ver_code for F1"]:
            problems.append(f"unexpected answer from the package: {lines[:2]}")
        else:
            loaded = lines[2].split() if len(lines) > 2 else []
            inside = windows_path(extracted).lower() + "/"
            if len(loaded) != 2:
                problems.append(f"expected the extension and the binding layer to be loaded, got {loaded}")
            problems += [f"loaded {path}, outside {inside}" for path in loaded
                         if not path.lower().startswith(inside)]
    if problems:
        sys.exit("\n".join(problems))
    print(f"{top}.zip holds every file, ravlin.exe runs from it, and tclsh86.exe loads the package from it")


if __name__ == "__main__":
    main()
