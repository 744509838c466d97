"""Runs ravlin on the example microcode, as scripts/demo does, into a folder."""
import os
import shutil
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def run_example(ravlin, folder):
    """Compiles examples/ into `folder` with examples/ravlin.args; returns the
    arguments used."""
    for name in ("ac.seq", "inst.seq"):
        shutil.copy(os.path.join(ROOT, "examples", name), folder)
    with open(os.path.join(ROOT, "examples", "ravlin.args")) as f:
        args = [line.rstrip("\n") for line in f if line.strip()]
    subprocess.run([ravlin] + args, cwd=folder, check=True, stdout=subprocess.DEVNULL)
    return args
