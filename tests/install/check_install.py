#!/usr/bin/env python3
"""`cmake --install` of the build tree into a staging folder (DESTDIR), with
the prefix the tree was configured for: the compiler, the manual page, the
documentation and LICENSE land under the prefix, the Debian-only files do
not, and the Tcl package's folder sits on a path that the stock tclsh
searches for that prefix, so that `package require` finds it there.

  check_install.py <cmake> <build dir> <prefix> <tclsh>

Also `cmake --install --prefix` into a folder no tclsh searches: the install
says where the Tcl package went and which auto_path entry it needs, and
`package require` finds it with that entry.

Exits 77 (skipped) when the tclsh searches nothing under the configured
prefix: the package then goes to <prefix>/lib and needs an auto_path entry."""
import re
import os
import subprocess
import sys
import tempfile

from install_support import (check_common_files, check_package_dir, find_package_dirs,
                             require_package)

SKIPPED = 77
DEBIAN_ONLY = ["share/doc/ravlin/copyright", "share/doc/ravlin/changelog.gz",
               "share/lintian/overrides/ravlin"]


def stock_search_path(tclsh):
    """auto_path of a tclsh started as a user would, without TCLLIBPATH."""
    environment = {k: v for k, v in os.environ.items() if k not in ("TCLLIBPATH", "LD_PRELOAD")}
    run = subprocess.run([tclsh], input="puts [join $auto_path \\n]\n", capture_output=True, text=True,
                         env=environment, check=True)
    return [os.path.normpath(line) for line in run.stdout.splitlines() if line]


# The line `cmake --install` prints about the Tcl package.
TCL_ADVICE = re.compile(r"^-- Tcl package: (\S+) \(where tclsh does not search (\S+): lappend auto_path (\S+)\)$",
                        re.MULTILINE)


def check_other_prefix(cmake, build_dir, tclsh):
    """An install under a prefix given at install time: the advice it prints
    is right."""
    with tempfile.TemporaryDirectory(prefix="ravlin-opt-") as other:
        prefix = os.path.join(other, "opt")
        run = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True, capture_output=True,
                             text=True)
        advice = TCL_ADVICE.search(run.stdout)
        if not advice:
            return [f"cmake --install --prefix {prefix} does not say where the Tcl package went:\n{run.stdout}"]
        package_dir, search_dir, entry = advice.groups()
        problems = check_package_dir(package_dir)
        if entry != search_dir or os.path.dirname(package_dir) != search_dir:
            problems.append(f"the advice does not add the package's parent folder to auto_path: {advice.group(0)}")
        return problems + require_package(tclsh, [entry], inside=other)


def main():
    cmake, build_dir, prefix, tclsh = sys.argv[1:5]
    prefix = os.path.normpath(prefix)
    problems = check_other_prefix(cmake, build_dir, tclsh)
    if problems:
        sys.exit("\n".join(problems))
    search_path = stock_search_path(tclsh)
    if not any(entry == prefix or entry.startswith(prefix + os.sep) for entry in search_path):
        print(f"{tclsh} searches nothing under {prefix}: {search_path}")
        sys.exit(SKIPPED)

    with tempfile.TemporaryDirectory(prefix="ravlin-install-") as staging:
        subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, DESTDIR=staging))
        prefix_dir = staging + prefix
        problems = check_common_files(prefix_dir)
        if not os.path.isfile(os.path.join(prefix_dir, "share/doc/ravlin/LICENSE")):
            problems.append("missing share/doc/ravlin/LICENSE")
        problems += [f"{name} belongs in the Debian package only" for name in DEBIAN_ONLY
                     if os.path.exists(os.path.join(prefix_dir, name))]

        package_dirs = find_package_dirs(staging)
        if len(package_dirs) != 1:
            sys.exit(f"expected one Tcl package folder in the installation, found {package_dirs}")
        package_dir = package_dirs[0]
        problems += check_package_dir(package_dir)
        # Tcl searches each auto_path folder and its immediate subfolders.
        searched_as = os.path.dirname(package_dir)[len(staging):]
        if searched_as not in search_path:
            problems.append(f"the package went to {package_dir[len(staging):]}, but {tclsh} searches "
                            f"only {search_path}")
        else:
            print(f"package folder {package_dir[len(staging):]}, in {searched_as} of auto_path")

        # The stock search path, moved into the staging folder.
        staged_path = [staging + entry for entry in search_path]
        problems += require_package(tclsh, staged_path, inside=staging)
    if problems:
        sys.exit("\n".join(problems))
    print("the installation holds every file, and tclsh finds the package in it")


if __name__ == "__main__":
    main()
