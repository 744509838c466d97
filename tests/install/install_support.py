"""Shared checks of an installed tree (a DESTDIR staging folder or an
extracted .deb): the files every installation holds, and loading the Tcl
package from it with Tcl's own package search."""
import gzip
import os
import re
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
REQUIRE_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "require_package.tcl")

# Relative to the prefix; besides these, every docs/ravlin-*.md page and
# every file of examples/, in share/doc/ravlin/examples/.
INSTALLED_FILES = [
    "bin/ravlin",
    "share/man/man1/ravlin.1.gz",
    "share/doc/ravlin/README.md",
    "share/doc/ravlin/tcl-package.md",
    "share/doc/ravlin/rom-images.md",
    "lib/cmake/ravlin/ravlinConfig.cmake",
    "lib/cmake/ravlin/ravlinConfigVersion.cmake",
    "lib/cmake/ravlin/ravlinTargets.cmake",
    "lib/cmake/ravlin/ravlin_add_microcode.cmake",
]
# A link in Markdown: [text](target), the target without an anchor.
MARKDOWN_LINK = re.compile(r"\]\(([^)#\s]*)(?:#[^)]*)?\)")
TCL_PACKAGE_FILES = ["pkgIndex.tcl", "libcorvex_brandle.so", "libcbl_htcl.so"]


def expected_files():
    pages = sorted(name for name in os.listdir(os.path.join(ROOT, "docs"))
                   if name.startswith("ravlin-") and name.endswith(".md"))
    examples = sorted(os.path.relpath(os.path.join(folder, name), ROOT)
                      for folder, _, names in os.walk(os.path.join(ROOT, "examples")) for name in names)
    return (INSTALLED_FILES + ["share/doc/ravlin/" + name for name in pages]
            + ["share/doc/ravlin/" + name for name in examples])


def broken_links(doc_dir):
    """Every relative link of the installed Markdown files that leads to no
    installed file, as "<file>: <target>"."""
    broken = []
    for folder, _, names in os.walk(doc_dir):
        for name in names:
            if not name.endswith(".md"):
                continue
            path = os.path.join(folder, name)
            for target in MARKDOWN_LINK.findall(open(path, encoding="utf-8").read()):
                if target and "://" not in target and not os.path.exists(os.path.join(folder, target)):
                    broken.append(f"{os.path.relpath(path, doc_dir)}: {target}")
    return broken


def check_common_files(prefix_dir):
    """The files every installation holds, under prefix_dir; returns problems."""
    problems = [f"missing {name}" for name in expected_files()
                if not os.path.isfile(os.path.join(prefix_dir, name))]
    problems += [f"broken link in the installed documentation: {link}"
                 for link in broken_links(os.path.join(prefix_dir, "share/doc/ravlin"))]
    man_page = os.path.join(prefix_dir, "share/man/man1/ravlin.1.gz")
    if os.path.isfile(man_page):
        with gzip.open(man_page, "rb") as f, open(os.path.join(ROOT, "docs", "ravlin.1"), "rb") as g:
            if f.read() != g.read():
                problems.append("share/man/man1/ravlin.1.gz is not docs/ravlin.1 compressed")
    return problems


def find_package_dirs(tree):
    """Every folder under tree that holds a pkgIndex.tcl."""
    return sorted(folder for folder, _, files in os.walk(tree) if "pkgIndex.tcl" in files)


def check_package_dir(package_dir):
    return [f"{package_dir} lacks {name}" for name in TCL_PACKAGE_FILES
            if not os.path.isfile(os.path.join(package_dir, name))]


def tclsh_environment():
    """The environment for tclsh: a sanitized extension needs the sanitizer
    runtimes preloaded into the unsanitized tclsh (BRANDLE_TCLSH_PRELOAD),
    and only there, not in this script or in cmake."""
    environment = dict(os.environ)
    preload = environment.pop("BRANDLE_TCLSH_PRELOAD", "")
    if preload:
        environment["LD_PRELOAD"] = preload
    return environment


def require_package(tclsh, search_dirs, inside):
    """Runs `package require ::zentor::brandle` in tclsh with search_dirs as
    auto_path and calls one command; checks the package answers and that every
    library Tcl loaded lies inside the folder `inside`. Returns problems."""
    run = subprocess.run([tclsh, REQUIRE_SCRIPT] + list(search_dirs), capture_output=True, text=True,
                         env=tclsh_environment())
    if run.returncode != 0:
        return [f"package require failed (status {run.returncode}) with auto_path {search_dirs}:\n"
                f"{run.stdout}{run.stderr}"]
    lines = run.stdout.splitlines()
    problems = []
    if lines[:2] != ["1.0", "temp_ver_code for F1"]:
        problems.append(f"unexpected answer from the package: {lines[:2]}")
    loaded = lines[2].split() if len(lines) > 2 else []
    if len(loaded) != 2:
        problems.append(f"expected the extension and the binding layer to be loaded, got {loaded}")
    inside = os.path.realpath(inside) + os.sep
    problems += [f"loaded {path}, outside {inside}" for path in loaded
                 if not os.path.realpath(path).startswith(inside)]
    return problems
