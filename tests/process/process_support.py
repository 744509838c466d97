"""Helpers shared by the process-level tests: the example run, snapshots of a
folder, the compiler's leftover temporary files, and what some checks need
(root, another user, file attributes, kernel settings)."""
import contextlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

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


# --- What some checks need: root, another user, file attributes, kernel settings ---------

NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
SKIP_STATUS = 77  # CTest's SKIP_RETURN_CODE for these tests


class CHECKS:
    """The problems and skipped cases of one process test. A case that cannot
    run here (no root, a file system without attributes) is never counted as
    passed: it is printed, and a test with skips and no problems ends with
    SKIP_STATUS, which CTest shows as skipped."""

    def __init__(self):
        self.problems = []
        self.skipped = []

    def add(self, what, problems):
        self.problems += [f"{what}: {problem}" for problem in problems]

    def skip(self, what, why):
        self.skipped.append(f"{what}: {why}")

    def finish(self, summary):
        for line in self.skipped:
            print("SKIPPED " + line, flush=True)
        if self.problems:
            sys.exit("\n".join(self.problems))
        print(summary, flush=True)
        if self.skipped:
            sys.exit(SKIP_STATUS)


def is_root():
    return os.geteuid() == 0


def open_to_nobody(folder):
    """Lets the user nobody into `folder` and its parents."""
    while folder not in ("/", ""):
        mode = os.stat(folder).st_mode
        if mode & 0o001 == 0:
            os.chmod(folder, stat.S_IMODE(mode) | 0o001)
        folder = os.path.dirname(folder)


def set_attribute(path, flag):
    """chattr +<flag>; False when the file system cannot."""
    return subprocess.run(["chattr", "+" + flag, path], capture_output=True).returncode == 0


def clear_attributes(folder):
    """Takes append-only and immutable off everything below `folder`, so that
    it can be removed."""
    for root, names, files in os.walk(folder):
        for name in names + files:
            path = os.path.join(root, name)
            if not os.path.islink(path):
                subprocess.run(["chattr", "-a", "-i", path], capture_output=True)


@contextlib.contextmanager
def attributes_folder():
    """A fresh folder on a file system that takes chattr +a and +i: a
    temporary folder where it does, else a small ext4 image mounted for the
    test. Yields (folder, None), or (None, why) when neither is possible."""
    with tempfile.TemporaryDirectory(prefix="ravlin-attributes-") as work:
        probe = os.path.join(work, "probe")
        open(probe, "w").close()
        if set_attribute(probe, "a"):
            clear_attributes(work)
            os.remove(probe)
            try:
                yield work, None
            finally:
                clear_attributes(work)
            return
        if not is_root():
            yield None, "the temporary folder's file system has no append-only attribute, and mounting one needs root"
            return
        image, mount = os.path.join(work, "ext4.img"), os.path.join(work, "mnt")
        os.mkdir(mount)
        with open(image, "wb") as f:
            f.truncate(8 << 20)
        made = subprocess.run(["mkfs.ext4", "-q", "-F", image], capture_output=True)
        mounted = made.returncode == 0 and subprocess.run(["mount", "-o", "loop", image, mount],
                                                          capture_output=True).returncode == 0
        if not mounted:
            yield None, "no file system with the append-only attribute here, and no loop-mounted ext4 image either"
            return
        try:
            yield mount, None
        finally:
            clear_attributes(mount)
            subprocess.run(["umount", mount], capture_output=True)


@contextlib.contextmanager
def kernel_setting(name, value):
    """Sets /proc/sys/fs/<name> to `value` for the block, and puts it back.
    Yields True when it could, False when the setting is as it was."""
    path = f"/proc/sys/fs/{name}"
    try:
        before = open(path).read().strip()
    except OSError:
        yield False
        return
    try:
        with open(path, "w") as f:
            f.write(str(value))
    except OSError:
        yield str(value) == before
        return
    try:
        yield True
    finally:
        with open(path, "w") as f:
            f.write(before)


def kernel_value(name):
    """The current value of /proc/sys/fs/<name>, or None."""
    try:
        return int(open(f"/proc/sys/fs/{name}").read())
    except (OSError, ValueError):
        return None


def run_paused(ravlin, work, args, while_paused, **options):
    """Runs with the AC source, ac.seq, turned into a FIFO that delivers half
    of it and then waits: the run has opened everything and waits for the
    rest of its source. `while_paused(proc)` is called then; afterwards the
    rest is delivered, if the run still waits for it. ac.seq is put back as
    it was. Returns a CompletedProcess with text output."""
    path = os.path.join(work, "ac.seq")
    source = open(path, "rb").read()
    status = os.stat(path)
    os.remove(path)
    os.mkfifo(path)
    proc = subprocess.Popen(["ravlin"] + args, executable=ravlin, cwd=work, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, **options)
    lines = []
    try:
        with open(path, "wb") as fifo:
            fifo.write(source[:len(source) // 2])
            fifo.flush()
            while not lines or not lines[-1].startswith("Info: Reading"):
                lines.append(proc.stdout.readline())
                if not lines[-1]:
                    break
            while_paused(proc)
            if proc.poll() is None:
                fifo.write(source[len(source) // 2:])
    except BrokenPipeError:
        pass  # the run ended while paused
    out = proc.stdout.read() if not proc.stdout.closed else ""
    err = proc.stderr.read()
    proc.wait(timeout=60)
    os.remove(path)
    with open(path, "wb") as f:
        f.write(source)
    # As it was, whatever the umask: snapshots compare modes too.
    os.chmod(path, stat.S_IMODE(status.st_mode))
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))
    return subprocess.CompletedProcess(proc.args, proc.returncode, "".join(lines) + out, err)


def outputs_in(folder, names):
    """The bytes of each of `names` in `folder` (None for a missing one)."""
    found = {}
    for name in names:
        path = os.path.join(folder, name)
        found[name] = open(path, "rb").read() if os.path.exists(path) else None
    return found
