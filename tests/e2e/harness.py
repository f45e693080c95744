"""Runs the real weekrun binary under faketime in a temporary directory."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = None  # set by main() from the command line

# faketime's library, preloaded directly: the `faketime` wrapper would put a
# process of its own between a test and the program, which a kill would hit.
# $LIB is expanded by each dynamic loader to its own library directory, so an
# emulated program and the native shell it starts each load their own build.
LIBFAKETIME = ("/usr/$LIB/faketime/libfaketime.so.1"
               if glob.glob("/usr/lib/*/faketime/libfaketime.so.1") else None)
# What starts the program under test where it cannot run natively, such as
# "qemu-aarch64" or "wine"; CTest passes the build's emulator.
LAUNCHER = os.environ.get("WEEKRUN_LAUNCHER", "").split()

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from program_texts import (BANNER, BOOTED_EARLIER, FRIDAY, NOT_FOUND,  # noqa: E402,F401
                           RESTRICTED)


SHARED_MEMORY = "/dev/shm"
LEFTOVER = re.compile(r"(?:sem\.faketime_sem_|faketime_shm_)(\d+)")


def clear_faketime_leftovers():
    """libfaketime keeps a semaphore and a shared memory object named after
    each process's pid, and a process that is killed or execs another program
    leaves them behind. A later process that gets the same pid then ends at
    start with 'shm_open failed: File exists', so the leftovers of processes
    long gone are removed."""
    if not os.path.isdir(SHARED_MEMORY):
        return
    now = time.time()
    for name in os.listdir(SHARED_MEMORY):
        found = LEFTOVER.fullmatch(name)
        if not found or os.path.exists(f"/proc/{found.group(1)}"):
            continue
        path = os.path.join(SHARED_MEMORY, name)
        try:
            if now - os.lstat(path).st_mtime > 5:  # not one a new process has just made
                os.unlink(path)
        except FileNotFoundError:
            pass


def record(day, date, month, hour, minute, year):
    return "".join(f"{field}\n" for field in (day, date, month, hour, minute, year)).encode()


class Workspace(unittest.TestCase):
    """A temporary directory with a copy of the binary in it."""

    launcher = LAUNCHER
    parent = None  # where the temporary directory goes

    def setUp(self):
        clear_faketime_leftovers()
        self.dir = tempfile.mkdtemp(prefix="weekrun-e2e-", dir=self.parent)
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.marker = os.path.join(self.dir, "ran")

    def copy(self, name="weekrun", directory=None):
        directory = directory or self.dir
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, name)
        shutil.copy(BINARY, path)
        return path

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, content):
        with open(self.path(name), "wb") as f:
            f.write(content)

    def command(self, word="ran"):
        """Parameters that make the launched command leave a trace."""
        return ["echo", word, ">>", self.marker]

    def launches(self):
        if not os.path.exists(self.marker):
            return 0
        with open(self.marker, "rb") as f:
            return len(f.read().splitlines())

    def start(self, program, parameters, clock, cwd=None, env=None, **popen):
        """Starts `program` (as element 0 of the argument vector) with its
        clock frozen at `clock`."""
        self.assertIsNotNone(LIBFAKETIME, "faketime is not installed")
        full_env = dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=clock)
        full_env.update(env or {})
        return subprocess.Popen(
            [*self.launcher, program, *parameters],
            cwd=cwd or self.dir,
            env=full_env,
            stdin=subprocess.DEVNULL,
            **popen,
        )

    def run_at(self, program, parameters, clock, command_may_complain=False, timeout=60,
               **kwargs):
        """Runs to the end; gives (standard output, exit status)."""
        process = self.start(program, parameters, clock, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, **kwargs)
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise
        if not command_may_complain:
            self.assertEqual(err, b"", "nothing may go to standard error")
        return out, process.returncode


def main(argv):
    global BINARY
    BINARY = os.path.abspath(argv[1])
    unittest.main(argv=[argv[0]] + argv[2:], verbosity=2)
