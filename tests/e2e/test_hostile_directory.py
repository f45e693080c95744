"""Runs as root in directories others can write: planted links, device
nodes, FIFOs and temporary files, odd umasks, a standard output that cannot
take the texts, a processor that cannot start, and signals during the
command. Each case checks the exit status, the launch, that nothing outside
the data file changed, and that the run took seconds at most."""

import hashlib
import os
import signal
import stat
import subprocess
import sys
import time
import unittest

from harness import FRIDAY, LAUNCHER, Workspace, main, record

MONDAY = "1991-06-03 08:15:42"
TODAY = record("mon", "03", "jun", "08", "15", "1991")
OTHER_USER = 54321  # no account needed: only the number is given away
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
            self.assertEqual(before.get(name), after.get(name), name)

    def device(self, name, kind=stat.S_IFCHR):
        path = self.path(name)
        os.mknod(path, kind | 0o666, os.makedev(*DEVICES.get(name, (1, 3))))
        return path

    def refusal(self, out, detail):
        self.assertTrue(out.endswith(b"\n\n    Cannot use the data file " + self.data.encode() +
                                     b": " + detail + b".  Program WEEKRUN halted. \n\n"), out)


class PlantedDataFiles(Hostile):
    def test_a_link_to_a_device_leaves_the_device_alone(self):
        for name in DEVICES:
            with self.subTest(device=name):
                node = self.device(name)
                os.symlink(node, self.data)
                before = state(self.dir)
                out, status = self.run_now()
                self.assertEqual(status, 1)
                self.assertEqual(self.launches(), 0)
                self.refusal(out, node.encode() + b": not a regular file")
                self.assertTrue(stat.S_ISCHR(os.stat(node).st_mode))
                self.assert_untouched_but(before)
                os.unlink(self.data)
                os.unlink(node)

    def test_a_device_fifo_socket_or_directory_in_place_is_refused_without_waiting(self):
        def fifo(path):
            os.mkfifo(path)

        def socket_node(path):
            os.mknod(path, stat.S_IFSOCK | 0o600)

        def block(path):
            os.mknod(path, stat.S_IFBLK | 0o600, os.makedev(7, 0))

        for make in (fifo, socket_node, block, os.mkdir):
            with self.subTest(kind=make.__name__):
                make(self.data)
                before = state(self.dir)
                log = self.path("boot.log")
                with open(log, "wb") as f:  # all texts reach a log file too
                    process = self.start(self.program, ["all", "0", "/none", *self.command()],
                                         MONDAY, stdout=f, stderr=subprocess.STDOUT)
                    try:
                        self.assertEqual(process.wait(timeout=10), 1)
                    finally:
                        process.kill()
                with open(log, "rb") as f:
                    self.refusal(f.read(), b"not a regular file")
                os.unlink(log)
                self.assertEqual(self.launches(), 0)
                self.assert_untouched_but(before)
                (os.rmdir if make is os.mkdir else os.unlink)(self.data)

    def test_another_users_link_in_a_group_writable_directory_is_not_followed(self):
        shared = self.path("shared")
        os.mkdir(shared)
        os.chmod(shared, 0o775)
        self.program = self.copy(directory=shared)
        self.data = os.path.join(shared, "weekrun.DAT")
        secret = self.path("shadow")
        self.write("shadow", b"root:secret\n")
        os.chmod(secret, 0o640)
        os.symlink(secret, self.data)
        os.chown(self.data, OTHER_USER, OTHER_USER, follow_symlinks=False)
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual(status, 1)
        self.assertEqual(self.launches(), 0)
        self.refusal(out, self.data.encode() + b": a symbolic link that belongs to another user")
        self.assert_untouched_but(before)

    def test_another_users_dangling_link_creates_nothing(self):
        os.mkdir(self.path("other"))
        os.symlink("other/nothere", self.data)
        os.chown(self.data, OTHER_USER, OTHER_USER, follow_symlinks=False)
        before = state(self.dir)
        _, status = self.run_now()
        self.assertEqual(status, 1)
        self.assertFalse(os.path.lexists(self.path("other/nothere")))
        self.assert_untouched_but(before)

    def test_a_program_named_as_its_own_data_file_leaves_itself_alone(self):
        os.rename(self.program, self.path("foo.DAT"))
        self.program = self.path("foo.DAT")
        self.data = self.program
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual(status, 1)
        self.refusal(out, b"it would be the program itself")
        self.assertEqual(self.launches(), 0)
        self.assert_untouched_but(before)


class PlantedTemporaryFiles(Hostile):
    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o1777)  # sticky and world-writable, as /tmp
        self.write("weekrun.DAT", FRIDAY)
        os.chmod(self.data, 0o644)
        self.temporary = self.data + ".tmp"

    def assert_replaced_cleanly(self):
        self.assertEqual(self.read("weekrun.DAT"), TODAY)
        st = os.lstat(self.data)
        self.assertTrue(stat.S_ISREG(st.st_mode))
        self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (0, 0o644))
        self.assertFalse(os.path.lexists(self.temporary))
        self.assertEqual(self.launches(), 1)

    def test_a_fifo_a_file_or_a_link_of_another_user_is_removed_and_not_used(self):
        self.write("target", b"keep me\n")

        def fifo():
            os.mkfifo(self.temporary, 0o666)

        def open_file():
            self.write("weekrun.DAT.tmp", b"")
            os.chmod(self.temporary, 0o666)

        def link():
            os.symlink(self.path("target"), self.temporary)

        for plant in (fifo, open_file, link):
            with self.subTest(planted=plant.__name__):
                if os.path.lexists(self.temporary):  # a failed case's leftover
                    os.unlink(self.temporary)
                plant()
                os.chown(self.temporary, OTHER_USER, OTHER_USER, follow_symlinks=False)
                self.write("weekrun.DAT", FRIDAY)
                before = state(self.dir)
                _, status = self.run_now()
                self.assertEqual(status, 0)
                self.assert_replaced_cleanly()
                self.assert_untouched_but(before, "weekrun.DAT", "weekrun.DAT.tmp")
                os.unlink(self.marker)

    def test_a_directory_that_cannot_go_is_named_in_the_message(self):
        os.mkdir(self.temporary)
        self.write("weekrun.DAT.tmp/inside", b"")
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual(status, 1)
        self.assertEqual(self.launches(), 0)
        self.assertTrue(out.endswith(b"\n\n    Cannot write the data file " + self.data.encode() +
                                     b": " + self.temporary.encode() +
                                     b": Is a directory.  Program WEEKRUN halted. \n\n"), out)
        self.assert_untouched_but(before)


class Modes(Hostile):
    def test_a_new_data_file_is_writable_by_its_owner_alone_and_an_old_one_keeps_its_mode(self):
        cases = [  # umask, mode of an existing file or None, mode after the run
            (0o000, None, 0o644), (0o077, None, 0o600), (0o022, None, 0o644),
            (0o000, 0o640, 0o640), (0o077, 0o640, 0o640), (0o000, 0o600, 0o600),
            (0o022, 0o4755, 0o755),
        ]
        for umask, existing, expected in cases:
            with self.subTest(umask=oct(umask), existing=existing and oct(existing)):
                if os.path.exists(self.data):
                    os.unlink(self.data)
                if existing is not None:
                    self.write("weekrun.DAT", FRIDAY)
                    os.chmod(self.data, existing)
                self.run_now(["all", "0", "/none"], preexec_fn=lambda u=umask: os.umask(u))
                self.assertEqual(stat.S_IMODE(os.stat(self.data).st_mode), expected)
                self.assertEqual(self.read("weekrun.DAT"), TODAY)


class StandardOutput(Hostile):
    """An output that cannot take the texts changes neither launch nor status."""

    def check(self, shell_line, expected_status=3):
        self.write("weekrun.DAT", FRIDAY)
        script = (f"{shell_line}; echo $? > {self.path('status')}")
        subprocess.run(["sh", "-c", script], env=dict(
            os.environ, TZ="UTC", LD_PRELOAD=self.env_preload(), FAKETIME=MONDAY), timeout=20,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(self.read("status"), f"{expected_status}\n".encode())
        self.assertEqual(self.read("weekrun.DAT"), TODAY)

    def env_preload(self):
        from harness import LIBFAKETIME
        return LIBFAKETIME

    def command_line(self):
        program = " ".join(LAUNCHER + [self.program])
        return f"{program} mon 1 /none 'echo ran >> {self.marker}; exit 3'"

    def test_a_pipe_whose_reader_has_gone(self):
        status = self.path("status")
        self.write("weekrun.DAT", FRIDAY)
        script = f"{{ sleep 0.3; {self.command_line()}; echo $? > {status}; }} | true"
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=self.env_preload(), FAKETIME=MONDAY)
        subprocess.run(["sh", "-c", script], env=env, timeout=20, check=False)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(self.read("status"), b"3\n")

    def test_a_closed_standard_output(self):
        self.check(f"{self.command_line()} >&-")

    def test_a_full_device(self):
        full = self.device("full")
        self.check(f"{self.command_line()} > {full}")

    def test_the_command_starts_with_broken_pipes_at_their_default(self):
        self.write("weekrun.DAT", FRIDAY)
        _, status = self.run_now(["all", "0", "/none", f"grep SigIgn /proc/$$/status > {self.path('ignored')}"])
        self.assertEqual(status, 0)
        ignored = int(self.read("ignored").split()[1], 16)
        self.assertFalse(ignored & (1 << (signal.SIGPIPE - 1)), hex(ignored))


@unittest.skipIf("qemu" in " ".join(LAUNCHER),
                 "user-mode emulation turns the start of a process into a fork, after which a "
                 "failed start can only show as the command's status 127")
class Processor(Hostile):
    def test_a_command_line_past_the_systems_limit_gives_the_day_back(self):
        self.write("weekrun.DAT", FRIDAY)
        words = ["x" * 100000, "y" * 100000]  # each fits one argument; joined they do not
        out, status = self.run_now(["mon", "1", "/none", "true", *words])
        self.assertEqual(status, 255)
        self.assertTrue(out.endswith(b"\n\n    Cannot start the command processor /bin/sh: "
                                     b"Argument list too long.  Program WEEKRUN halted. \n\n"))
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        out, status = self.run_now(["mon", "1", "/none", *self.command()])
        self.assertEqual((status, self.launches()), (0, 1))

    def test_a_shell_that_is_not_executable_gives_the_day_back(self):
        if subprocess.run(["unshare", "-m", "true"], check=False).returncode != 0:
            self.skipTest("no mount namespace to hide the shell in")
        self.write("weekrun.DAT", FRIDAY)
        self.write("blocked", b"")
        os.chmod(self.path("blocked"), 0o644)
        self.launcher = []  # the launcher goes inside the namespace
        out, status = self.run_at("unshare", [
            "-m", "sh", "-c", 'mount --bind "$0" /bin/sh && exec "$@"', self.path("blocked"),
            *LAUNCHER, self.program, "mon", "1", "/none", *self.command()], MONDAY)
        self.assertEqual(status, 255)
        self.assertTrue(out.endswith(b"\n\n    Cannot start the command processor /bin/sh: "
                                     b"Permission denied.  Program WEEKRUN halted. \n\n"), out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        self.assertEqual(self.launches(), 0)


class Signals(Hostile):
    def test_a_signal_to_weekrun_while_the_command_runs_reaches_the_command(self):
        for sent in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sent.name):
                ready = self.path("ready")
                if os.path.exists(ready):
                    os.unlink(ready)
                command = f"touch {ready}; exec sleep 31.{int(sent)}"
                process = self.start(self.program, ["all", "0", "/none", command], MONDAY,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.monotonic() + 10
                while not os.path.exists(ready) and time.monotonic() < deadline:
                    time.sleep(0.01)
                time.sleep(0.1)
                process.send_signal(sent)
                self.assertEqual(process.wait(timeout=10), 128 + int(sent))
                left = subprocess.run(["pgrep", "-f", f"sleep 31.{int(sent)}"],
                                      capture_output=True, check=False)
                self.assertEqual(left.stdout, b"", "the command must not run on under init")


if __name__ == "__main__":
    main(sys.argv)
