#!/usr/bin/env python3
"""The Windows release zip of a Windows build tree: `cpack -G ZIP` builds
ravlin-<version>-win64.zip, which holds one folder of that name with the Tcl
package in lib/brandle1.0 (its DLLs and index, no import library), the
documentation (with the screenshots the output page shows), the examples and
LICENSE in doc/, and bin/ravlin.exe when the tree built the compiler;
extracted, the package loads from it into the Tcl for Windows' tclsh86.exe,
under Wine, through Tcl's own package search.

  check_zip.py <cpack> <build dir> <tclsh86.exe> <Wine prefix>"""
import os
import re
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
DOC_FILES = ["doc/README.md", "doc/LICENSE", "doc/tcl-package.md", "doc/rom-images.md", "doc/windows.md"]


def version(build_dir):
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.MULTILINE)
    return match.group(1)


def expected_files(build_dir):
    pages = sorted("doc/" + name for name in os.listdir(os.path.join(ROOT, "docs"))
                   if name.startswith("ravlin-") and name.endswith(".md"))
    # The examples and the screenshots the output page shows, folders and all.
    trees = [os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")
             for top in ("examples", os.path.join("docs", "images"))
             for folder, _, names in os.walk(os.path.join(ROOT, top)) for name in names]
    files = PACKAGE_FILES + DOC_FILES + pages + ["doc/" + name.removeprefix("docs/") for name in trees]
    if os.path.isfile(os.path.join(build_dir, "ravlin.exe")):
        files.append("bin/ravlin.exe")
    return sorted(files)


def windows_path(path):
    """How a program under Wine names a file of this machine."""
    return "Z:" + os.path.abspath(path)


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
            want = expected_files(build_dir)
            problems += [f"missing {name}" for name in want if name not in files]
            problems += [f"unexpected {name}" for name in files if name not in want]
            contents.extractall(work)

        # Tcl's package search from the extracted lib folder alone, besides
        # Tcl's own library; every library it loaded lies in the extracted folder.
        extracted = os.path.join(work, top)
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
    print(f"{top}.zip holds every file, and tclsh86.exe loads the package from it")


if __name__ == "__main__":
    main()
