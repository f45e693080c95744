"""What the tests of a run as root among other users' files share: a
workspace with its own copy of the program, the state of a directory tree,
other accounts, holders of locks, preloaded libraries and an interactive
shell on a pseudo-terminal."""

import hashlib
import os
import shutil
import signal
import stat
import subprocess
import time
import unittest

import harness
from harness import LIBFAKETIME, Workspace, record
from program_texts import HALTED


MONDAY = "1991-06-03 08:15:42"
TODAY = record("mon", "03", "jun", "08", "15", "1991")
OTHER_USER = 54321  # no account needed: only the number is given away
DAEMON = 1  # a service account of the lowest number but root's
DEVICES = {"null": (1, 3), "zero": (1, 5), "full": (1, 7), "urandom": (1, 9)}

AS_ROOT = os.geteuid() == 0


def state(directory):
    """What lies in a directory tree: kind, mode, owner and content of each."""
    found = {}
    for root, dirs, files in os.walk(directory):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            content = None
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    content = hashlib.sha256(f.read()).hexdigest()
            elif stat.S_ISLNK(st.st_mode):
                content = os.readlink(path)
            found[os.path.relpath(path, directory)] = (st.st_mode, st.st_uid, st.st_rdev, content)
    return found


@unittest.skipUnless(AS_ROOT, "needs root to plant other users' files and devices")
class Hostile(Workspace):
    def setUp(self):
        super().setUp()
        self.program = self.copy()
        self.data = self.path("weekrun.DAT")

    def preload(self, name):
        """A copy of the test's own of a library to preload, which the build
        makes from preloads/NAME.c beside the program (in preloads/)."""
        built = os.path.join(os.path.dirname(os.path.abspath(harness.BINARY)), "preloads",
                             name + ".so")
        self.assertTrue(os.path.exists(built),
                        f"{built} is missing: build the tests (cmake --build) first")
        library = self.path(name + ".so")
        shutil.copy(built, library)
        os.chmod(library, 0o755)
        return library

    def held_run(self, point, name, parameters):
        """Starts a run held at `point` (preloads/hold_at.c) until
        let_go(); gives it once it is there."""
        library = self.preload("hold_at")
        reached, self.until = self.path("reached"), self.path("go")
        run = self.start(self.program, parameters, MONDAY, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE,
                         env={"LD_PRELOAD": f"{library} {LIBFAKETIME}", "HOLD_AT": point,
                              "HOLD_NAME": name, "HOLD_REACHED": reached,
                              "HOLD_UNTIL": self.until})
        self.addCleanup(lambda: (self.let_go(), run.communicate(timeout=30)))
        deadline = time.monotonic() + 10
        while not os.path.exists(reached):
            self.assertLess(time.monotonic(), deadline, "the run never reached " + point)
            self.assertIsNone(run.poll(), "the run ended before " + point)
            time.sleep(0.01)
        return run

    def let_go(self):
        with open(self.until, "wb"):
            pass

    def run_now(self, parameters=None, **kwargs):
        parameters = parameters or ["all", "0", "/none", *self.command()]
        began = time.monotonic()
        out, status = self.run_at(self.program, parameters, MONDAY, timeout=10, **kwargs)
        self.assertLess(time.monotonic() - began, 10, "a run must never hang")
        return out, status

    def assert_untouched_but(self, before, *allowed):
        after = state(self.dir)
        for name in set(before) | set(after):
            if name in allowed or name == "ran":
                continue
            if name.endswith(".DAT.lock") and name not in before:
                # The one file a run may add: its empty lock, readable by root alone.
                mode, owner, _, content = after[name]
                self.assertEqual((stat.S_IMODE(mode), owner, content),
                                 (0o600, 0, hashlib.sha256(b"").hexdigest()), name)
                continue
            self.assertEqual(before.get(name), after.get(name), name)

    def device(self, name, kind=stat.S_IFCHR):
        path = self.path(name)
        os.mknod(path, kind | 0o666, os.makedev(*DEVICES.get(name, (1, 3))))
        return path

    def refusal(self, out, detail):
        self.assertTrue(out.endswith(b"\n\n    Cannot use the data file " + self.data.encode() +
                                     b": " + detail + HALTED), out)



def hold(command):
    """Starts a process that holds something (flock ... sleep 60) in a
    session of its own, with no pipe of ours: a `sleep` left behind by a
    kill of flock alone kept the suite's output open, and ctest waiting,
    for a minute."""
    return subprocess.Popen(command, start_new_session=True, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def release(holder):
    """Ends the holder and all it started."""
    try:
        os.killpg(holder.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    holder.wait()


def as_other_user(*command, account=OTHER_USER):
    """A command line run as an unprivileged account, OTHER_USER unless named."""
    return ["setpriv", f"--reuid={account}", f"--regid={account}", "--clear-groups", *command]


def end_session(session):
    """Kills every process left in a session of a test's own."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.getsid(int(entry)) == session:
                    os.kill(int(entry), signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass


def state_of(pid):
    """A process's state letter ("T" when stopped), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            return f.read().rsplit(b")", 1)[1].split()[0].decode()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None



class InteractiveShell:
    """bash as a user has it: a session leader whose controlling terminal is
    a pseudo-terminal, with job control."""

    def __init__(self, test):
        import pty
        self.test = test
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"],
                       dict(os.environ, PS1="$ ", TERM="dumb"))
        self.seen = b""
        test.addCleanup(self.close)

    def type(self, text):
        os.write(self.fd, text.encode())

    def expect(self, pattern, timeout=10):
        """Reads the screen until `pattern` (a regular expression) is on it."""
        import re
        import select
        deadline = time.monotonic() + timeout
        while not re.search(pattern.encode(), self.seen):
            left = deadline - time.monotonic()
            self.test.assertGreater(left, 0, f"never saw {pattern!r} in {self.seen!r}")
            if select.select([self.fd], [], [], left)[0]:
                try:
                    self.seen += os.read(self.fd, 4096)
                except OSError:
                    break
        found = re.search(pattern.encode(), self.seen)
        self.seen = self.seen[found.end():] if found else self.seen
        return found

    def prompt(self, pattern=r"\$ ", timeout=10):
        """Reads the screen until the prompt `pattern`, then makes sure
        bash's line editor takes what is typed: a byte typed while bash
        still sets the terminal up is lost. A "#" is typed until it comes
        back on the screen (one lost is typed again; more than one kept
        does no harm), and the line is then cleared with Ctrl-U."""
        import re
        found = self.expect(pattern, timeout)
        deadline = time.monotonic() + timeout
        while True:
            self.type("#")
            try:
                self.expect("#", timeout=0.5)
                break
            except AssertionError:
                self.test.assertGreater(deadline - time.monotonic(), 0,
                                        f"bash never took what was typed after {pattern!r}")
        self.type("\x15")
        return found

    def close(self):
        end_session(self.pid)  # what it started too, stopped or not
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.fd)
