"""Helpers shared by the process-level tests: the example run, snapshots of a
folder, and the compiler's leftover temporary files."""
import os
import re
import shutil
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TEMP_NAME = re.compile(r"^\..+\.ravlin-[A-Za-z0-9]{6}$")


def example_args():
    """The example's command line (examples/ravlin.args)."""
    with open(os.path.join(ROOT, "examples", "ravlin.args")) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def copy_example_sources(folder):
    for name in ("ac.seq", "inst.seq"):
        shutil.copy(os.path.join(ROOT, "examples", name), folder)


def run(ravlin, args, cwd, **options):
    """Runs ravlin (as "ravlin", so the usage line is stable); returns the
    CompletedProcess with text output."""
    return subprocess.run(["ravlin"] + args, executable=ravlin, cwd=cwd, capture_output=True, text=True,
                          timeout=120, **options)


def snapshot(folder):
    """Every file below `folder`: its bytes, mode and modification time."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            status = os.lstat(path)
            if os.path.islink(path):
                content = os.readlink(path)
            elif os.path.isfile(path):
                content = open(path, "rb").read()
            else:
                content = "(not a file)"  # reading a FIFO would wait for a writer
            files[os.path.relpath(path, folder)] = (content, status.st_mode, status.st_mtime_ns)
    return files


def snapshot_changes(before, after):
    """What differs between two snapshots, as readable lines."""
    changes = []
    for name in sorted(set(before) | set(after)):
        if name not in after:
            changes.append(f"{name} disappeared")
        elif name not in before:
            changes.append(f"{name} appeared")
        else:
            for what, old, new in zip(("content", "mode", "modification time"), before[name], after[name]):
                if old != new:
                    changes.append(f"{name}: {what} changed")
    return changes


def temp_files(folder):
    """Temporary files the compiler left below `folder`."""
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names if TEMP_NAME.match(name))
