#!/usr/bin/env python3
"""The extension packaged by its documented command (`npm run package`,
@vscode/vsce from the pinned development dependencies) into a .vsix that
holds the manifest, the grammar, the language configuration, the README and
the licence and nothing else (no packages, no tests), carries the compiler's
version, and whose files are those of the source tree.

    check_vscode_package.py <extension folder> <.vsix to write> <version>

Exits 77 (skipped) when npm or the installed packages are missing."""

import json
import os
import shutil
import subprocess
import sys
import zipfile

CONTENTS = {
    "extension.vsixmanifest", "[Content_Types].xml",
    "extension/package.json", "extension/README.md", "extension/LICENSE.txt",
    "extension/language-configuration.json", "extension/syntaxes/ravlin.tmLanguage.json",
}


def main():
    extension, vsix, version = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    npm = shutil.which("npm")
    if npm is None or not os.path.isdir(os.path.join(extension, "node_modules", "@vscode", "vsce")):
        print("skipped: needs npm and the extension's packages (npm ci in %s)" % extension)
        return 77
    os.makedirs(os.path.dirname(vsix), exist_ok=True)
    if os.path.exists(vsix):
        os.remove(vsix)
    done = subprocess.run([npm, "run", "--silent", "package", "--", "--out", vsix], cwd=extension,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
    print(done.stdout + done.stderr)
    if done.returncode != 0:
        return 1
    problems = []
    with zipfile.ZipFile(vsix) as package:
        names = set(package.namelist())
        if names != CONTENTS:
            problems.append("the .vsix holds %s" % sorted(names))
        else:
            for name in CONTENTS:
                if not name.startswith("extension/"):
                    continue
                source = os.path.join(extension, name[len("extension/"):].replace("LICENSE.txt", "LICENSE"))
                with open(source, "rb") as original:
                    if package.read(name) != original.read():
                        problems.append("%s differs from %s" % (name, source))
            manifest = json.loads(package.read("extension/package.json"))
            if manifest["version"] != version:
                problems.append("the extension's version is %s, the compiler's %s" % (manifest["version"], version))
            if 'Version="%s"' % version not in package.read("extension.vsixmanifest").decode():
                problems.append("extension.vsixmanifest does not carry version %s" % version)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
