#!/usr/bin/env python3
"""`cmake --install` of the build tree into a staging folder (DESTDIR), with
the prefix the tree was configured for: the compiler, the manual page, the
documentation and LICENSE land under the prefix, the Debian-only files do
not, and the Tcl package's folder sits on a path that the stock tclsh
searches for that prefix, so that `package require` finds it there.

  check_install.py <cmake> <build dir> <prefix> <tclsh>

Exits 77 (skipped) when the tclsh searches nothing under the prefix: the
package then goes to <prefix>/lib and needs an auto_path entry."""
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


def main():
    cmake, build_dir, prefix, tclsh = sys.argv[1:5]
    prefix = os.path.normpath(prefix)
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
