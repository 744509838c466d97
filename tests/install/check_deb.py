#!/usr/bin/env python3
"""The Debian package of the build tree: `cpack -G DEB` builds it, `dpkg-deb -I`
shows its control data (dependencies worked out by dpkg-shlibdeps), `-c` its
files, and the tree extracted with `dpkg-deb -x` works: the stripped `ravlin`
compiles the example into exactly the expected files, and tclsh loads the Tcl
package from the extracted /usr/lib/tcltk.

  check_deb.py <cpack> <build dir> <tclsh>"""
import os
import re
import subprocess
import sys
import tempfile

from install_support import (ROOT, check_common_files, check_package_dir, expected_files,
                             require_package)

TCL_DIR = "usr/lib/tcltk/brandle1.0"
DEBIAN_FILES = ["usr/share/doc/ravlin/copyright", "usr/share/doc/ravlin/changelog.gz"]
EXAMPLE_CASE = os.path.join(ROOT, "tests", "cases", "examples", "full-run")


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, **options)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed with status {result.returncode}:\n{result.stdout}{result.stderr}")
    return result.stdout


def build_package(cpack, build_dir, out_dir):
    run([cpack, "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out_dir])
    packages = [name for name in os.listdir(out_dir) if name.endswith(".deb")]
    if len(packages) != 1:
        sys.exit(f"expected one .deb in {out_dir}, found {packages}")
    return os.path.join(out_dir, packages[0])


def check_control(deb):
    fields = dict(re.findall(r"^ ([A-Za-z-]+): (.*)$", run(["dpkg-deb", "-I", deb]), re.MULTILINE))
    problems = []
    architecture = run(["dpkg", "--print-architecture"]).strip()
    for field, want in (("Package", "ravlin"), ("Architecture", architecture)):
        if fields.get(field) != want:
            problems.append(f"control field {field} is {fields.get(field)!r}, expected {want!r}")
    # The C library for ravlin (from dpkg-shlibdeps), libtcl for the Tcl
    # package (declared: built against Tcl's stubs, it links no libtcl).
    depends = [entry.split()[0] for entry in fields.get("Depends", "").split(", ") if entry]
    problems += [f"Depends lacks {name}: {fields.get('Depends')!r}" for name in ("libc6", "libtcl8.6")
                 if name not in depends]
    problems += [f"control field {field} is missing" for field in ("Version", "Maintainer", "Description")
                 if not fields.get(field)]
    return problems


def check_contents(deb):
    """Every entry of `dpkg-deb -c`: owned by root, under /usr, and the files
    the package must hold are listed."""
    problems = []
    listed = set()
    for line in run(["dpkg-deb", "-c", deb]).splitlines():
        columns = line.split()
        mode, owner, path = columns[0], columns[1], columns[5]
        if owner != "root/root":
            problems.append(f"{path} is owned by {owner}")
        if not (path + "/").startswith("./usr/"):
            problems.append(f"{path} lies outside /usr")
        if path.endswith("/bin/ravlin") and "x" not in mode:
            problems.append(f"{path} is not executable: {mode}")
        listed.add(path[2:])
    wanted = (["usr/" + name for name in expected_files()] + DEBIAN_FILES
              + [f"{TCL_DIR}/{name}" for name in ("pkgIndex.tcl", "libcorvex_brandle.so", "libcbl_htcl.so")])
    problems += [f"dpkg-deb -c does not list /{name}" for name in wanted if name not in listed]
    return problems


def check_stripped(path):
    sections = run(["readelf", "-S", "--wide", path])
    return [f"{path} is not stripped: it has {name}" for name in (".symtab", ".debug_info")
            if re.search(re.escape(name) + r"\s", sections)]


def check_extracted(tree, tclsh):
    usr = os.path.join(tree, "usr")
    problems = check_common_files(usr)
    problems += check_package_dir(os.path.join(tree, TCL_DIR))
    copyright_file = os.path.join(tree, DEBIAN_FILES[0])
    if not os.path.isfile(copyright_file) or "Redistribution and use" not in open(copyright_file).read():
        problems.append("the copyright file does not carry the licence")
    ravlin = os.path.join(usr, "bin", "ravlin")
    for binary in (ravlin, os.path.join(tree, TCL_DIR, "libcorvex_brandle.so"),
                   os.path.join(tree, TCL_DIR, "libcbl_htcl.so")):
        problems += check_stripped(binary)

    case = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "run_case.py"), "--ravlin", ravlin,
                           EXAMPLE_CASE], capture_output=True, text=True)
    if case.returncode != 0:
        problems.append(f"the packaged ravlin fails the example case:\n{case.stdout}{case.stderr}")
    problems += require_package(tclsh, [os.path.dirname(os.path.join(tree, TCL_DIR))], inside=tree)
    return problems


def main():
    cpack, build_dir, tclsh = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix="ravlin-deb-") as work:
        deb = build_package(cpack, build_dir, os.path.join(work, "out"))
        problems = check_control(deb) + check_contents(deb)
        tree = os.path.join(work, "tree")
        run(["dpkg-deb", "-x", deb, tree])
        problems += check_extracted(tree, tclsh)
        size = os.path.getsize(deb)
    if problems:
        sys.exit("\n".join(problems))
    print(f"{os.path.basename(deb)} ({size} bytes) holds every file, and its ravlin and Tcl package work")


if __name__ == "__main__":
    main()
