"""Runs as root in directories others can write: planted links, device
nodes, FIFOs and temporary files, odd umasks, a standard output that cannot
take the texts, a processor that cannot start, and calls that fail. Each
case checks the exit status, the launch, that nothing outside the data file
changed, and that the run took seconds at most."""

import fcntl
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from harness import BOOTED_EARLIER, FRIDAY, LAUNCHER, LIBFAKETIME, RESTRICTED, main
from hostile import (AS_ROOT, BINARY_PATH, DEVICES, MONDAY, OTHER_USER, TODAY, Hostile,
                     as_other_user, hold, release, state)
from program_texts import VERSION


class PlantedDataFiles(Hostile):
    def test_a_link_to_a_device_leaves_the_device_alone(self):
        for name in DEVICES:
            with self.subTest(device=name):
                node = self.device(name)
                os.symlink(node, self.data)
                before = state(self.dir)
                out, status = self.run_now()
                self.assertEqual(status, 255)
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
                        self.assertEqual(process.wait(timeout=10), 255)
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
        self.assertEqual(status, 255)
        self.assertEqual(self.launches(), 0)
        self.refusal(out, self.data.encode() + b": a symbolic link that belongs to another user")
        self.assert_untouched_but(before)

    def test_another_users_dangling_link_creates_nothing(self):
        os.mkdir(self.path("other"))
        os.symlink("other/nothere", self.data)
        os.chown(self.data, OTHER_USER, OTHER_USER, follow_symlinks=False)
        before = state(self.dir)
        _, status = self.run_now()
        self.assertEqual(status, 255)
        self.assertFalse(os.path.lexists(self.path("other/nothere")))
        self.assert_untouched_but(before)

    def test_a_program_named_as_its_own_data_file_leaves_itself_alone(self):
        os.rename(self.program, self.path("foo.DAT"))
        self.program = self.path("foo.DAT")
        self.data = self.program
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual(status, 255)
        self.refusal(out, b"it would be the program itself")
        self.assertEqual(self.launches(), 0)
        self.assert_untouched_but(before)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_record_swapped_for_a_fifo_after_its_look_is_never_read(self):
        library = self.preload("swap_for_a_fifo")
        self.write("weekrun.DAT", FRIDAY)
        out, status = self.run_now(["all", "1", "/none", *self.command()],
                                   env={"LD_PRELOAD": f"{library} {LIBFAKETIME}"})
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot read the data file " + self.data.encode() +
                                     b": not a regular file.  Program WEEKRUN halted. \n\n"), out)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.data).st_mode))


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

    def test_a_name_that_cannot_be_taken_back_is_passed_over(self):
        """A directory planted at the temporary name, which no removal takes:
        the record is written through a name of a random part all the same,
        and that leaves nothing behind."""
        os.mkdir(self.temporary)
        self.write("weekrun.DAT.tmp/inside", b"")
        os.chown(self.temporary, OTHER_USER, OTHER_USER)
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual((status, self.launches()), (0, 1), out)
        self.assertEqual(self.read("weekrun.DAT"), TODAY)
        self.assert_untouched_but(before, "weekrun.DAT")
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if ".tmp" in n), ["weekrun.DAT.tmp"])

    def test_spare_files_that_killed_runs_left_are_gone_after_the_next_run(self):
        """With the fixed name held, runs killed as they write leave their
        spare files: the next run removes its own, and only those."""
        os.mkdir(self.temporary)
        os.chown(self.temporary, OTHER_USER, OTHER_USER)
        for digits in ("00000000000000aa", "fedcba9876543210"):
            self.write("weekrun.DAT.tmp." + digits, TODAY)  # root's, as a killed run leaves it
        theirs = self.temporary + ".00000000000000bb"
        self.write("weekrun.DAT.tmp.00000000000000bb", b"theirs\n")
        os.chown(theirs, OTHER_USER, OTHER_USER)
        out, status = self.run_now()
        self.assertEqual((status, self.launches()), (0, 1), out)
        self.assertEqual(self.read("weekrun.DAT"), TODAY)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if ".tmp" in n),
                         ["weekrun.DAT.tmp", "weekrun.DAT.tmp.00000000000000bb"])
        self.assertEqual(self.read("weekrun.DAT.tmp.00000000000000bb"), b"theirs\n")


class Modes(Hostile):
    def test_a_data_file_is_writable_by_its_owner_alone_and_keeps_the_rest_of_its_mode(self):
        cases = [  # umask, mode of an existing file or None, mode after the run
            (0o000, None, 0o644), (0o077, None, 0o600), (0o022, None, 0o644),
            (0o777, None, 0o600), (0o377, None, 0o600),  # the owner can always read it back
            (0o000, 0o640, 0o640), (0o077, 0o640, 0o640), (0o000, 0o600, 0o600),
            (0o022, 0o4755, 0o755), (0o022, 0o400, 0o600),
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

    def test_a_record_others_can_write_is_refused_and_kept(self):
        """Its mode or an access list lets another account write the record:
        that account would decide whether root's job runs."""
        setfacl = shutil.which("setfacl")
        ways = [("group write", ["chmod", "0664"]), ("everyone's write", ["chmod", "0666"])]
        if setfacl:
            ways.append(("an access list", [setfacl, "-m", f"u:{OTHER_USER}:rw"]))
        else:
            print("skipped, in part: setfacl is not installed (package acl)")
        for name, command in ways:
            with self.subTest(name):
                self.write("weekrun.DAT", FRIDAY)
                os.chmod(self.data, 0o644)
                made = subprocess.run([*command, self.data], capture_output=True, check=False)
                if made.returncode != 0:
                    self.skipTest(f"{name}: {made.stderr.decode().strip()}")
                before = state(self.dir)
                out, status = self.run_now()
                self.assertEqual((status, self.launches()), (255, 0), out)
                self.refusal(out, self.data.encode() + b": a file that others can write")
                self.assert_untouched_but(before)
                os.unlink(self.data)
        # An entry that names root alone, or one the mask takes away, lets
        # nobody else write (though the mode's group bits may show write).
        if setfacl:
            self.write("weekrun.DAT", FRIDAY)
            os.chmod(self.data, 0o644)
            subprocess.run([setfacl, "-m", "u:0:rw", self.data], check=True)
            self.assertEqual(stat.S_IMODE(os.stat(self.data).st_mode) & 0o020, 0o020)
            out, status = self.run_now()
            self.assertEqual((status, self.launches()), (0, 1), out)
            os.unlink(self.marker)
            os.unlink(self.data)
        if setfacl:
            self.write("weekrun.DAT", FRIDAY)
            os.chmod(self.data, 0o644)
            subprocess.run([setfacl, "-n", "-m", f"u:{OTHER_USER}:rw,m::r", self.data], check=True)
            out, status = self.run_now()
            self.assertEqual((status, self.launches()), (0, 1), out)

    def test_every_later_run_works_after_one_under_a_umask_that_takes_everything(self):
        for first in (0o777, 0o000):  # a lock made under either is its owner's alone
            with self.subTest(umask=oct(first)):
                for name in (self.data, self.data + ".lock"):
                    if os.path.exists(name):
                        os.unlink(name)
                for umask in (first, 0o022):
                    _, status = self.run_now(["all", "0", "/none", *self.command()],
                                             preexec_fn=lambda u=umask: os.umask(u))
                    self.assertEqual(status, 0)
                self.assertEqual(stat.S_IMODE(os.stat(self.data + ".lock").st_mode), 0o600)
        self.assertEqual(self.launches(), 4)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_first_record_under_a_umask_of_0_lets_nobody_else_write(self):
        """A first run inside the not-time range writes no more than the
        default record: that one must not be writable by others."""
        out, status = self.run_now(["all", "1", "/n0000-2359", *self.command()],
                                   preexec_fn=lambda: os.umask(0))
        self.assertEqual((status, self.launches()), (1, 0), out)
        self.assertEqual(stat.S_IMODE(os.stat(self.data).st_mode), 0o644)

    def test_a_new_file_is_its_owners_alone_from_the_moment_it_is_made(self):
        """Under a umask of 0, before its mode is set, nobody else may open it."""
        library = self.preload("modes_at_creation")
        notes = self.path("modes")
        self.write("weekrun.DAT", FRIDAY)
        out, status = self.run_now(env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                                        "MODES_NOTED": notes},
                                   preexec_fn=lambda: os.umask(0))
        self.assertEqual((status, self.launches()), (0, 1), out)
        modes = self.read("modes").split()
        self.assertGreaterEqual(len(modes), 2)  # the new lock and the record
        for mode in modes:
            self.assertEqual(int(mode, 8) & 0o077, 0, modes)

    @unittest.skipUnless(AS_ROOT, "needs root to act as another user")
    def test_a_record_another_user_wrote_in_a_shared_directory_is_refused(self):
        shared = self.path("d")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        job = os.path.join(shared, "job")
        os.symlink(self.program, job)
        planted = os.path.join(shared, "job.DAT")
        with open(planted, "wb") as f:
            f.write(TODAY)
        os.chown(planted, OTHER_USER, OTHER_USER)
        os.chmod(planted, 0o666)
        before = state(self.dir)
        out, status = self.run_at(job, ["all", "1", "/none", *self.command()], MONDAY)
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot use the data file " + planted.encode() +
                                     b": " + planted.encode() + b": a file that belongs to another "
                                     b"user.  Program WEEKRUN halted. \n\n"), out)
        self.assert_untouched_but(before)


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

    def test_every_mix_of_closed_standard_descriptors_is_dev_null_for_the_command(self):
        # Without faketime, whose own descriptors would take the numbers.
        self.write("weekrun.DAT", FRIDAY)
        given = self.path("given")
        program = " ".join(LAUNCHER + [self.program])
        seen = self.path("seen")
        # The shell's own descriptors, each with what it reaches: the loop
        # runs in the shell itself, and each $(...) before its line's redirection.
        command = (f'for f in /proc/$$/fd/*; do echo "${{f##*/}} $(readlink $f)" >> {seen}; done')
        for closed in range(1, 8):
            names = [n for n in (0, 1, 2) if closed & (1 << n)]
            with self.subTest(closed=names):
                self.write("given", b"")
                self.write("seen", b"")
                redirections = " ".join(f"{n}>&-" for n in names)
                with open(given, "rb") as i, open(given, "ab") as o:
                    subprocess.run(["sh", "-c", f"{program} all 0 /none '{command}' {redirections}"],
                                   stdin=i, stdout=o, stderr=o, timeout=20, check=False)
                fds = dict(line.split(b" ", 1) for line in self.read("seen").splitlines())
                for n in (0, 1, 2):
                    self.assertEqual(fds.get(str(n).encode()),
                                     b"/dev/null" if n in names else given.encode(), (names, fds))
                # Below the shell's own (10 and up) only the pipe of its $(...):
                # nothing that WEEKRUN opened is left to the command.
                low = {k: v for k, v in fds.items() if 3 <= int(k) < 10}
                self.assertTrue(len(low) <= 1 and all(v.startswith(b"pipe:") for v in low.values()),
                                (names, fds))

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


class Unreadable(Hostile):
    def test_a_data_file_this_user_cannot_read_is_no_missing_file(self):
        os.chmod(self.dir, 0o755)
        mine = self.path("mine")
        os.mkdir(mine)
        os.chown(mine, OTHER_USER, OTHER_USER)
        self.program = self.copy(directory=mine)
        self.data = os.path.join(mine, "weekrun.DAT")
        with open(self.data, "wb") as f:
            f.write(FRIDAY)
        os.chown(self.data, OTHER_USER, OTHER_USER)
        os.chmod(self.data, 0)
        os.chown(self.dir, OTHER_USER, OTHER_USER)  # so the user can leave a trace
        # faketime's semaphore must be the user's own, so it is preloaded after the switch.
        self.launcher = as_other_user("env", f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER)
        out, status = self.run_at(self.program, ["all", "0", "/none", *self.command()], MONDAY,
                                  env={"LD_PRELOAD": ""})
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot read the data file " + self.data.encode() +
                                     b": Permission denied.  Program WEEKRUN halted. \n\n"), out)
        os.chmod(self.data, 0o600)
        self.assertEqual(self.read("mine/weekrun.DAT"), FRIDAY)


class CheckAndVersion(Hostile):
    """--check and --version read what they need and create nothing, as root
    and as a user in a program directory the user cannot write."""

    def test_they_say_what_they_say_and_leave_the_directory_as_it_was(self):
        self.write("weekrun.DAT", TODAY)
        os.chmod(self.dir, 0o755)
        line = ["--check", "tue", "1", "/n0900-1400", *self.command()]
        meaning = (b'Runs "echo ran >> ' + self.marker.encode() + b'" on Tuesdays, on the first '
                   b"boot of the day, but not after 09:00 and before 14:00.\n")
        shell = (b"The shell runs the command line itself (a builtin or shell syntax): its "
                 b"program is not judged.\n")
        # Another account cannot make the lock in root's directory: its
        # boot would fail there, and its check says so, and whose answer it is.
        cannot_lock = (b"A boot now (mon jun 03 1991 08:15 UTC) would fail: Cannot lock the data "
                       b"file " + self.data.encode() + b": " + self.data.encode()
                       + b".lock: Permission denied.  Program WEEKRUN halted.\n")
        whose = (b"This answers for a boot as this account, which does not own the job's files; "
                 b"--check as root (with sudo) answers for a boot as root.\n"
                 b"The last counted run: mon jun 03 1991 08:15.\n")
        said = {
            "root": ((meaning + b"The last counted run: mon jun 03 1991 08:15.\n" + shell +
                      b"A boot now (mon jun 03 1991 08:15 UTC) would not run it: Not Tuesday.\n"
                      b"The next boot that would run it: the first at or after tue jun 04 1991 "
                      b"00:00 UTC, in 15 h 45 min.\n", 0),
                     b"would end with 1: booted earlier today at 08:15.\n"
                     b"The next boot that would run it: the first at or after tue jun 04 1991 "
                     b"00:00 UTC, in 15 h 45 min.\n"),
            "another user": ((meaning + whose + cannot_lock, 255), cannot_lock),
        }
        for user in ("root", "another user"):
            with self.subTest(user):
                if user != "root":
                    self.launcher = as_other_user("env", f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER)
                env = {"LD_PRELOAD": ""} if user != "root" else None
                before = state(self.dir)
                out, status = self.run_at(self.program, line, MONDAY, env=env)
                self.assertEqual((out, status), said[user][0])
                out, status = self.run_at(self.program, ["--check", "all", "1", "/none"], MONDAY,
                                          env=env)
                self.assertEqual(status, said[user][0][1])
                self.assertTrue(out.endswith(said[user][1]), out)
                # What the check foresaw is what a boot meets.
                out, status = self.run_at(self.program, ["tue", "1", "/none"], MONDAY, env=env)
                self.assertEqual(status, 1 if user == "root" else 255, out)
                out, status = self.run_at(self.program, ["--version"], MONDAY, env=env)
                self.assertEqual((out, status), (b"WEEKRUN version " + VERSION + b"\n", 0))
                if user == "root":
                    before = state(self.dir)
                self.assertEqual(state(self.dir), before)
                self.assertEqual(self.launches(), 0)


class CheckForetellsTheBoot(Hostile):
    """--check, then a boot in the same state: the check's answer is what the
    boot does, and the check changes nothing."""

    def reason(self, out):
        """The one-line reason of a failure, as the check quotes it."""
        start = out.rfind(b"Cannot ")
        return out[start:out.index(b"halted.", start) + 7] if start >= 0 else None

    def foretold(self, name, set_up, as_user=False, line=("all", "1", "/none")):
        with self.subTest(name):
            self.dir = tempfile.mkdtemp(prefix="weekrun-e2e-", dir=self.parent)
            self.addCleanup(shutil.rmtree, self.dir, True)
            self.marker = os.path.join(self.dir, "ran")
            self.program = self.copy()
            self.data = self.path("weekrun.DAT")
            os.chmod(self.dir, 0o755)
            set_up(self)
            env = None
            self.launcher = LAUNCHER
            if as_user:
                self.launcher = as_other_user("env", f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER)
                env = {"LD_PRELOAD": ""}
                os.chmod(self.dir, 0o777)  # the marker's; the data file's place stays as set
            before = state(self.dir)
            checked, check_status = self.run_now(["--check", *line, *self.command()], env=env)
            self.assertEqual(state(self.dir), before, "the check changed nothing")
            booted, boot_status = self.run_now([*line, *self.command()], env=env)
            self.assertEqual(check_status, 255 if boot_status == 255 else 0, checked + booted)
            self.assertEqual(b" would run it.\n" in checked, self.launches() == 1, checked)
            if boot_status == 255:
                self.assertEqual(self.reason(checked), self.reason(booted), checked + booted)
            return checked
        return b""  # the subtest failed, and says why

    def test_each_state_a_boot_meets(self):
        def lock_of_another_user(t):
            t.write("weekrun.DAT.lock", b"")
            os.chown(t.path("weekrun.DAT.lock"), OTHER_USER, OTHER_USER)

        def record_a_directory(t):
            os.mkdir(t.data)

        def record_of_another_user(t):
            t.write("weekrun.DAT", FRIDAY)
            os.chown(t.data, OTHER_USER, OTHER_USER)

        def lock_others_can_open(t):
            t.write("weekrun.DAT.lock", b"")
            os.chmod(t.path("weekrun.DAT.lock"), 0o644)

        def todays_record(t):
            t.write("weekrun.DAT", TODAY)

        def program_in_roots_directory(t):
            """A normal user's job in a directory it cannot write (a job under
            /usr/bin with the package)."""
            jobs = t.path("jobs")
            os.mkdir(jobs, 0o755)
            shutil.move(t.program, os.path.join(jobs, "weekrun"))
            t.program = os.path.join(jobs, "weekrun")

        def roots_private_lock(t):
            program_in_roots_directory(t)
            with open(t.program + ".DAT.lock", "wb"):
                pass
            os.chmod(t.program + ".DAT.lock", 0o600)
            with open(t.program + ".DAT", "wb") as f:
                f.write(FRIDAY)
            os.chmod(t.program + ".DAT", 0o644)

        self.assertIn(b"would fail: Cannot lock the data file",
                      self.foretold("another user's lock", lock_of_another_user))
        self.assertIn(b"would fail: Cannot use the data file",
                      self.foretold("a directory for a record", record_a_directory))
        self.assertIn(b"would fail: Cannot use the data file",
                      self.foretold("another user's record", record_of_another_user))
        self.assertIn(b"would run it.", self.foretold("a lock others can open",
                                                      lock_others_can_open))
        self.assertIn(b"booted earlier today", self.foretold("today's record", todays_record))
        self.assertIn(b"would run it.", self.foretold("nothing yet", lambda t: None))
        self.assertIn(b": Permission denied.", self.foretold(
            "a normal user, no lock, a directory it cannot write", program_in_roots_directory,
            as_user=True))
        self.assertIn(b".lock: Permission denied.", self.foretold(
            "a normal user, root's private lock", roots_private_lock, as_user=True))
        # Inside the not-time range nothing is written, but a missing record
        # is still made: in a directory the account cannot write, that fails.
        self.assertIn(b"would fail: Cannot", self.foretold(
            "a normal user inside the range, no record", program_in_roots_directory,
            as_user=True, line=("all", "0", "/n0000-2359")))


class TrustedPaths(Hostile):
    """A link is followed only along a path nobody but root can change."""

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        self.drop = self.path("drop")
        os.mkdir(self.drop)
        os.chmod(self.drop, 0o1777)  # sticky and world-writable, as /tmp
        self.secret = self.path("passwd")
        self.write("passwd", b"root:x:0:0::/root:/bin/sh\n")
        os.symlink(os.path.join(self.drop, "sub", "weekrun.DAT"), self.data)

    def as_other(self, *command):
        subprocess.run(as_other_user(*command), check=True)

    def refused_through(self, directory):
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual((status, self.launches()), (255, 0))
        self.refusal(out, self.data.encode() + b": a symbolic link that leads through " +
                     directory.encode() + b", which another user can change")
        self.assert_untouched_but(before)

    def test_a_directory_another_user_made_in_a_sticky_directory(self):
        self.as_other("mkdir", os.path.join(self.drop, "sub"))
        self.as_other("ln", "-s", self.secret, os.path.join(self.drop, "sub", "weekrun.DAT"))
        self.refused_through(self.drop)

    def test_a_directory_link_another_user_planted(self):
        etc = self.path("etc")
        os.mkdir(etc)
        self.as_other("ln", "-s", etc, os.path.join(self.drop, "sub"))
        self.refused_through(self.drop)
        self.assertEqual(os.listdir(etc), [])

    def test_a_directory_of_roots_in_a_sticky_directory_is_trusted(self):
        os.mkdir(os.path.join(self.drop, "sub"))
        _, status = self.run_now()
        self.assertEqual((status, self.launches()), (0, 1))
        with open(os.path.join(self.drop, "sub", "weekrun.DAT"), "rb") as f:
            self.assertEqual(f.read(), TODAY)

    def test_a_link_of_the_directorys_owner_who_is_another_user(self):
        os.unlink(self.data)
        theirs = self.path("theirs")
        os.mkdir(theirs)
        self.program = self.copy(directory=theirs)
        self.data = os.path.join(theirs, "weekrun.DAT")
        os.symlink(self.secret, self.data)
        os.chown(theirs, OTHER_USER, OTHER_USER)
        os.chown(self.data, OTHER_USER, OTHER_USER, follow_symlinks=False)
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual(status, 255)
        self.refusal(out, self.data.encode() + b": a symbolic link that belongs to another user")
        self.assert_untouched_but(before)

    def test_a_dot_dot_after_a_directory_link_is_the_one_the_kernel_takes(self):
        bin_dir = self.path("real/home/alice/bin")
        os.makedirs(bin_dir)
        os.symlink("real/home", self.path("home"))
        job = self.copy("job", bin_dir)
        os.symlink("../../../state/job.DAT", os.path.join(bin_dir, "job.DAT"))
        for place in ("state", "real/state"):  # as text, and as the kernel resolves it
            os.makedirs(self.path(place))
            self.write(place + "/job.DAT", FRIDAY)
        through_link = self.path("home/alice/bin/job")
        out, status = self.run_at(through_link, ["all", "1", "/none", *self.command()], MONDAY)
        self.assertEqual((status, self.launches()), (0, 1), out)
        self.assertEqual(self.read("real/state/job.DAT"), TODAY)
        self.assertEqual(self.read("state/job.DAT"), FRIDAY)
        self.assertTrue(os.path.samefile(job, through_link))

    def test_links_that_lead_back_to_the_program(self):
        os.unlink(self.data)
        os.symlink("job", self.data)
        os.symlink("weekrun", self.path("job"))
        before = state(self.dir)
        out, status = self.run_now()
        self.assertEqual(status, 255)
        self.refusal(out, b"it would be the program itself")
        self.assert_untouched_but(before)

    def test_a_path_through_a_file_says_it_is_no_directory(self):
        os.unlink(self.data)
        self.write("file", b"")
        os.symlink("file/inner.DAT", self.data)
        out, status = self.run_now()
        self.assertEqual((status, self.launches()), (255, 0))
        self.assertTrue(out.endswith(b"\n\n    Cannot read the data file " + self.data.encode() +
                                     b": Not a directory.  Program WEEKRUN halted. \n\n"), out)


class LockFiles(Hostile):
    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        self.write("weekrun.DAT", FRIDAY)
        self.lock = self.data + ".lock"

    def run_while_another_holds(self, name, longest=3):
        """One run while another user holds a flock on `name`; it must take
        `longest` seconds at most."""
        holder = hold(as_other_user("flock", "-x", name, "sleep", "60"))
        try:
            deadline = time.monotonic() + 5
            while subprocess.run(["flock", "-n", name, "true"]).returncode == 0:
                self.assertLess(time.monotonic(), deadline, "the other user never held it")
                time.sleep(0.02)
            began = time.monotonic()
            out, status = self.run_now()
            self.assertLess(time.monotonic() - began, longest)
        finally:
            release(holder)
        return out, status

    def test_a_user_who_can_only_read_the_directory_cannot_hold_a_run_up(self):
        self.run_now()  # makes the lock file
        os.unlink(self.marker)
        self.assertNotEqual(subprocess.run(as_other_user("flock", "-n", self.lock, "true"),
                                           stderr=subprocess.DEVNULL).returncode, 0)
        _, status = self.run_while_another_holds(self.dir)
        self.assertEqual((status, self.launches()), (0, 1))

    def test_a_lock_others_opened_before_it_was_made_private_only_makes_a_run_fail(self):
        """Made private where it stands, never replaced: whoever opened it
        before can hold a run for its wait, which then writes nothing."""
        with open(self.lock, "wb"):
            pass
        os.chmod(self.lock, 0o644)
        old = os.stat(self.lock).st_ino
        out, status = self.run_while_another_holds(self.lock, longest=8)
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot lock the data file " + self.data.encode() +
                                     b": another run kept it locked for 5 seconds.  Program "
                                     b"WEEKRUN halted. \n\n"), out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        st = os.stat(self.lock)
        self.assertEqual((st.st_ino, stat.S_IMODE(st.st_mode), st.st_uid, st.st_size),
                         (old, 0o600, 0, 0))
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if "DAT" in n),
                         ["weekrun.DAT", "weekrun.DAT.lock"])
        # Once they let go, the next boot runs.
        out, status = self.run_now()
        self.assertEqual((status, self.launches()), (0, 1), out)

    def test_a_lock_this_account_cannot_make_private_says_what_to_do(self):
        mine = self.path("mine")
        os.mkdir(mine)
        program = self.copy(directory=mine)
        lock = os.path.join(mine, "weekrun.DAT.lock")
        with open(lock, "wb"):
            pass
        os.chmod(lock, 0o644)  # root's, made by hand
        os.chown(mine, OTHER_USER, OTHER_USER)
        os.chown(self.dir, OTHER_USER, OTHER_USER)
        self.launcher = as_other_user("env", f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER)
        out, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY,
                                  env={"LD_PRELOAD": ""})
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(
            b"\n\n    Cannot lock the data file " + lock[:-5].encode() + b": " + lock.encode() +
            b": others can open it, and it cannot be made private: Operation not permitted "
            b"(remove it, or let its owner make it private).  Program WEEKRUN halted. \n\n"), out)
        self.assertEqual(stat.S_IMODE(os.stat(lock).st_mode), 0o644)
        self.assertFalse(os.path.exists(os.path.join(mine, "weekrun.DAT")))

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

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_run_held_while_it_has_a_lock_others_could_open_launches_alone(self):
        """Held past a second at its first removal of a temporary name, as a
        slow disk holds it: the run started meanwhile waits for it, and
        launches nothing."""
        with open(self.lock, "wb"):
            pass
        os.chmod(self.lock, 0o644)
        first = self.held_run("unlink", ".tmp", ["all", "1", "/none", *self.command("A")])
        second = self.start(self.program, ["all", "1", "/none", *self.command("B")], MONDAY,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(1.5)
        self.assertIsNone(second.poll(), "the second run did not wait for the first")
        self.let_go()
        out, _ = first.communicate(timeout=10)
        self.assertEqual(first.returncode, 0, out)
        out, _ = second.communicate(timeout=10)
        self.assertEqual(second.returncode, 1, out)
        self.assertEqual(self.read("ran"), b"A\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.lock).st_mode), 0o600)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_slow_create_beside_a_shared_record_leaves_every_file_to_its_run(self):
        """Two jobs linked to one record whose lock others could open, the
        first held at its first create of a temporary file, as a slow file
        system holds it: no run removes or replaces a file of the other's."""
        os.mkdir(self.path("state"))
        self.write("state/job.DAT", FRIDAY)
        self.write("state/job.DAT.lock", b"")
        os.chmod(self.path("state/job.DAT.lock"), 0o644)
        for name in ("a", "b"):
            os.symlink(self.program, self.path(name))
            os.symlink("state/job.DAT", self.path(name + ".DAT"))
        self.program = self.path("a")
        first = self.held_run("create", ".tmp", ["all", "1", "/none", *self.command("A")])
        second = self.start(self.path("b"), ["all", "1", "/none", *self.command("B")], MONDAY,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(1.5)
        self.let_go()
        out, _ = first.communicate(timeout=10)
        self.assertEqual(first.returncode, 0, out)
        out, _ = second.communicate(timeout=10)
        self.assertEqual(second.returncode, 1, out)
        self.assertEqual(self.read("ran"), b"A\n")
        self.assertEqual(sorted(os.listdir(self.path("state"))), ["job.DAT", "job.DAT.lock"])

    def test_two_names_whose_links_lead_to_one_record_take_turns(self):
        os.mkdir(self.path("state"))
        self.write("state/job.DAT", FRIDAY)
        for name in ("a", "b"):
            os.symlink(self.program, self.path(name))
            os.symlink("state/job.DAT", self.path(name + ".DAT"))
        runs = []
        # Under an emulator a run is slow enough that 150 of them in a row
        # outlast the lock's 5 s wait, which is no collision.
        for _ in range(15 if LAUNCHER else 150):
            for name in ("a", "b"):
                runs.append(self.start(self.path(name), ["all", "0", "/none", "true"], MONDAY,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL))
        results = [(run.communicate(timeout=120)[0], run.returncode) for run in runs]
        failed = [out for out, status in results if status != 0]
        self.assertEqual(failed[:1], [], f"{len(failed)} of {len(runs)} runs failed")
        self.assertEqual(self.read("state/job.DAT"), TODAY)
        self.assertEqual(sorted(os.listdir(self.path("state"))), ["job.DAT", "job.DAT.lock"])

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_first_run_that_loses_the_race_to_make_the_lock_opens_the_winners(self):
        library = self.preload("lose_the_lock_race")
        self.assertFalse(os.path.exists(self.lock))
        out, status = self.run_now(env={"LD_PRELOAD": f"{library} {LIBFAKETIME}"})
        self.assertEqual((status, self.launches()), (0, 1), out)
        self.assertEqual(stat.S_IMODE(os.stat(self.lock).st_mode), 0o600)

    def test_a_lock_that_this_user_cannot_open_says_so(self):
        mine = self.path("mine")
        os.mkdir(mine)
        program = self.copy(directory=mine)
        with open(os.path.join(mine, "weekrun.DAT.lock"), "wb"):
            pass
        os.chmod(os.path.join(mine, "weekrun.DAT.lock"), 0o600)  # root's
        os.chown(mine, OTHER_USER, OTHER_USER)
        os.chown(self.dir, OTHER_USER, OTHER_USER)  # so the user can leave a trace
        self.launcher = as_other_user("env", f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER)
        out, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY,
                                  env={"LD_PRELOAD": ""})
        self.assertEqual((status, self.launches()), (255, 0), out)
        lock = os.path.join(mine, "weekrun.DAT.lock").encode()
        self.assertTrue(out.endswith(b"\n\n    Cannot lock the data file " + lock[:-5] + b": " +
                                     lock + b": Permission denied.  Program WEEKRUN halted. \n\n"),
                        out)

    def test_a_planted_lock_file_is_refused_and_left_alone(self):
        self.write("target", b"keep me\n")

        def link():
            os.symlink(self.path("target"), self.lock)

        def fifo():
            os.mkfifo(self.lock)

        def device():  # opening one can itself do something
            os.mknod(self.lock, stat.S_IFCHR | 0o666, os.makedev(1, 3))

        def other_users_file():
            self.write("weekrun.DAT.lock", b"")
            os.chown(self.lock, OTHER_USER, OTHER_USER)

        for plant, detail in ((link, b"not a regular file"), (fifo, b"not a regular file"),
                              (device, b"not a regular file"),
                              (other_users_file, b"a file that belongs to another user")):
            with self.subTest(planted=plant.__name__):
                plant()
                before = state(self.dir)
                out, status = self.run_now()
                self.assertEqual((status, self.launches()), (255, 0))
                self.assertTrue(out.endswith(
                    b"\n\n    Cannot lock the data file " + self.data.encode() + b": " +
                    self.lock.encode() + b": " + detail + b".  Program WEEKRUN halted. \n\n"), out)
                self.assert_untouched_but(before)
                os.unlink(self.lock)

    def test_the_wait_ends_whatever_signals_are_blocked(self):
        holder = os.open(self.lock, os.O_RDONLY | os.O_CREAT, 0o600)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX)
            began = time.monotonic()
            out, status = self.run_now(preexec_fn=lambda: signal.pthread_sigmask(
                signal.SIG_BLOCK, {signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF}))
            waited = time.monotonic() - began
        finally:
            os.close(holder)
        self.assertEqual((status, self.launches()), (255, 0))
        self.assertGreater(waited, 4.5)
        self.assertIn(b"another run kept it locked for 5 seconds", out)

    def test_a_stalled_reader_of_one_run_holds_up_no_other(self):
        # The echo line is larger than a pipe holds, and nobody reads it yet.
        stalled = self.start(self.program, ["all", "0", "/none", "true", "x" * 100000], MONDAY,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            time.sleep(0.5)
            began = time.monotonic()
            _, status = self.run_now()
            self.assertLess(time.monotonic() - began, 3)
            self.assertEqual((status, self.launches()), (0, 1))
        finally:
            stalled.communicate(timeout=10)
        self.assertEqual(stalled.returncode, 0)

    def test_a_run_after_waiting_for_the_lock_is_not_ended_by_any_timer(self):
        holder = os.open(self.lock, os.O_RDONLY | os.O_CREAT, 0o600)
        fcntl.flock(holder, fcntl.LOCK_EX)
        threading.Timer(1, os.close, [holder]).start()
        out, status = self.run_at(self.program, ["all", "0", "/none", "sleep 6; exit 3"], MONDAY,
                                  timeout=20)
        self.assertEqual(status, 3, out)


class FailedWrites(Hostile):
    """A write that fails anywhere keeps the old record and leaves no temporary file."""

    def setUp(self):
        super().setUp()
        self.write("weekrun.DAT", FRIDAY)

    def assert_kept(self, out, status, reason):
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot write the data file " + self.data.encode() +
                                     b": " + reason + b".  Program WEEKRUN halted. \n\n"), out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        self.assertFalse(os.path.lexists(self.data + ".tmp"))

    def test_a_file_size_limit(self):
        for ignored in (False, True):
            with self.subTest(size_signal_ignored=ignored):
                def limit(ignored=ignored):
                    if ignored:
                        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                    resource.setrlimit(resource.RLIMIT_FSIZE, (10, 10))

                out, status = self.run_now(preexec_fn=limit)
                self.assert_kept(out, status, self.data.encode() + b".tmp: File too large")

    def test_a_rename_the_system_refuses(self):
        if subprocess.run(["unshare", "-m", "true"], check=False).returncode != 0:
            self.skipTest("no mount namespace to bind a file in")
        self.write("cover", FRIDAY)
        self.launcher = []  # the launcher goes inside the namespace
        out, status = self.run_at("unshare", [
            "-m", "sh", "-c", 'mount --bind "$0" "$1" && shift && exec "$@"', self.path("cover"),
            self.data, *LAUNCHER, self.program, "all", "0", "/none", *self.command()], MONDAY)
        self.assert_kept(out, status, b"Device or resource busy")

    def test_a_data_file_that_cannot_be_written_fails_only_where_a_write_was_due(self):
        if subprocess.run(["unshare", "-m", "true"], check=False).returncode != 0:
            self.skipTest("no mount namespace to make the directory read-only in")
        self.run_now(["all", "0", "/n0000-2359"])  # makes the lock, writes nothing
        self.launcher = []  # the launcher goes inside the namespace
        read_only = ['-m', 'sh', '-c',
                     'mount --bind -o ro "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"',
                     self.dir, *LAUNCHER, self.program]
        out, status = self.run_at("unshare", [*read_only, "mon", "1", "/n0900-1400",
                                              *self.command()], "1991-06-03 10:20:00")
        self.assertEqual((status, self.launches()), (1, 0), out)
        self.assertTrue(out.endswith(RESTRICTED))
        out, status = self.run_at("unshare", [*read_only, "mon", "1", "/n0900-1400",
                                              *self.command()], "1991-06-03 08:20:00")
        self.assert_kept(out, status, self.data.encode() + b".tmp: Read-only file system")

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_call_interrupted_for_ever_fails_after_a_bounded_number_of_tries(self):
        library = self.preload("always_interrupted")
        for call, what, named in (("read", b"read", b""),
                                  ("write", b"write", self.data.encode() + b".tmp: "),
                                  ("eio", b"read", b"")):
            with self.subTest(call):
                out, status = self.run_now(env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                                                "INTERRUPTED": call})
                self.assertEqual((status, self.launches()), (255, 0), out)
                # A failing disk is not retried at all: the boot goes on at once.
                reason = b"Input/output error" if call == "eio" else b"Interrupted system call"
                self.assertTrue(out.endswith(b"\n\n    Cannot " + what + b" the data file " +
                                             self.data.encode() + b": " + named + reason +
                                             b".  Program WEEKRUN halted. \n\n"), out)
                self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
                self.assertFalse(os.path.lexists(self.data + ".tmp"))

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_call_interrupted_once_or_cut_short_reads_and_writes_the_record_whole(self):
        library = self.preload("always_interrupted")
        for call in ("read-once", "write-once", "short-read", "short-write"):
            with self.subTest(call):
                self.write("weekrun.DAT", FRIDAY)
                if os.path.exists(self.marker):
                    os.unlink(self.marker)
                out, status = self.run_now(["all", "1", "/none", *self.command()],
                                           env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                                                "INTERRUPTED": call})
                self.assertEqual((status, self.launches()), (0, 1), out)
                self.assertEqual(self.read("weekrun.DAT"), TODAY)
                self.assertFalse(os.path.lexists(self.data + ".tmp"))
                # Read whole: the day is known as used.
                out, status = self.run_now(["all", "1", "/none", *self.command()],
                                           env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                                                "INTERRUPTED": call})
                self.assertEqual((status, self.launches()), (1, 1), out)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_call_that_seldom_fails_is_a_reason_and_never_a_second_run(self):
        library = self.preload("seldom_failing_calls")
        env = {"LD_PRELOAD": f"{library} {LIBFAKETIME}"}
        self.write("weekrun.DAT", FRIDAY)
        out, status = self.run_now(["all", "1", "/none", *self.command()],
                                   env={**env, "FAIL": "fstat"})
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot read the data file " + self.data.encode() +
                                     b": Input/output error.  Program WEEKRUN halted. \n\n"), out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        # The shell takes the run's own process over: a start needs no pipe.
        out, status = self.run_now(["all", "1", "/none", *self.command()],
                                   env={**env, "FAIL": "pipe2"})
        self.assertEqual((status, self.launches()), (0, 1), out)
        self.assertEqual(self.read("weekrun.DAT"), TODAY)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_directory_that_cannot_be_synced_after_the_rename_gives_the_day_back(self):
        library = self.preload("fail_directory_sync")
        preload = f"{library} {LIBFAKETIME}"
        out, status = self.run_at(self.program, ["mon", "1", "/n0900-1400", *self.command()],
                                  "1991-06-03 08:20:00", env={"LD_PRELOAD": preload})
        self.assert_kept(out, status, b"Input/output error")
        out, status = self.run_at(self.program, ["mon", "1", "/n0900-1400", *self.command()],
                                  "1991-06-03 14:30:00")
        self.assertEqual((status, self.launches()), (0, 1))


@unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
class SeldomFailingCalls(Hostile):
    """Calls that fail only under a seccomp filter, FUSE, an old kernel or a
    pool not ready at boot (preloads/seldom_failing_calls.c): each is a reason
    or a way around, never a guess."""

    def setUp(self):
        super().setUp()
        self.library = self.preload("seldom_failing_calls")
        self.write("weekrun.DAT", FRIDAY)

    def run_failing(self, parameters=None, **settings):
        return self.run_now(parameters, env={"LD_PRELOAD": f"{self.library} {LIBFAKETIME}",
                                             **settings})

    def assert_halted(self, out, status, reason):
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    " + reason + b".  Program WEEKRUN halted. \n\n"),
                        out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if ".tmp" in n), [])

    def test_a_clock_call_that_fails_is_its_reason(self):
        out, status = self.run_failing(FAIL="clock_gettime")
        self.assertEqual(status, 255, out)
        self.assertTrue(out.endswith(b"Cannot read the computer's clock: Operation not permitted."
                                     b"  Program WEEKRUN halted. \n\n"), out)

    def test_a_directory_the_system_cannot_resolve_is_its_reason(self):
        os.mkdir(self.path("store"))
        os.rename(self.data, self.path("store/job.DAT"))
        os.symlink("store/job.DAT", self.data)
        out, status = self.run_failing(FAIL="realpath")
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"Cannot read the data file " + self.data.encode() +
                                     b": File name too long.  Program WEEKRUN halted. \n\n"), out)

    def test_without_getrandom_a_spare_name_is_still_nobodys_guess(self):
        os.mkdir(self.data + ".tmp")  # someone holds the fixed name
        notes = self.path("created")
        out, status = self.run_failing(FAIL="getrandom", CREATED=notes)
        self.assertEqual((status, self.launches()), (0, 1), out)
        spares = [n for n in self.read("created").decode().split() if ".tmp." in n]
        self.assertEqual(len(spares), 1, spares)
        self.assertNotEqual(spares[0], self.data + ".tmp.0000000000000000")
        # With no random number at all, there is no spare name to take.
        self.write("weekrun.DAT", FRIDAY)
        os.unlink(self.marker)
        out, status = self.run_failing(FAIL="getrandom+urandom")
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertIn(b"Cannot write the data file " + self.data.encode() + b": " +
                      self.data.encode() + b".tmp: ", out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)

    def test_a_volume_that_keeps_no_modes_is_written_and_a_refused_mode_is_a_reason(self):
        for failure in ("EOPNOTSUPP", "ENOSYS"):
            with self.subTest(failure):
                for name in ("weekrun.DAT.lock", "ran"):
                    if os.path.exists(self.path(name)):
                        os.unlink(self.path(name))
                self.write("weekrun.DAT", FRIDAY)
                out, status = self.run_failing(FCHMOD=failure)
                self.assertEqual((status, self.launches()), (0, 1), out)
                self.assertEqual(self.read("weekrun.DAT"), TODAY)
        # Any other refusal of a new file's mode is a failure, and the file goes.
        os.unlink(self.marker)
        self.write("weekrun.DAT", FRIDAY)
        out, status = self.run_failing(FCHMOD="EPERM")
        self.assert_halted(out, status, b"Cannot write the data file " + self.data.encode() +
                           b": " + self.data.encode() + b".tmp: Operation not permitted")
        os.unlink(self.data + ".lock")
        out, status = self.run_failing(FCHMOD="EPERM")
        self.assert_halted(out, status, b"Cannot lock the data file " + self.data.encode() +
                           b": " + self.data.encode() + b".lock: Operation not permitted")

    def test_an_access_list_that_cannot_be_read_whole_lets_others_write(self):
        for given, trusted in (("empty", True), ("one-byte", False), ("erange", False)):
            with self.subTest(given):
                if os.path.exists(self.marker):
                    os.unlink(self.marker)
                self.write("weekrun.DAT", FRIDAY)
                os.chmod(self.data, 0o644)
                out, status = self.run_failing(ACL=given)
                if trusted:
                    self.assertEqual((status, self.launches()), (0, 1), out)
                else:
                    self.assert_halted(out, status, b"Cannot use the data file " +
                                       self.data.encode() + b": " + self.data.encode() +
                                       b": a file that others can write")

    def test_an_interrupted_call_is_tried_a_hundred_times_in_a_row(self):
        for call, what in (("read", b"read"), ("write", b"write")):
            for times, works in ((99, True), (100, False)):
                with self.subTest(call=call, times=times):
                    if os.path.exists(self.marker):
                        os.unlink(self.marker)
                    self.write("weekrun.DAT", FRIDAY)
                    out, status = self.run_failing(INTERRUPT=call, TIMES=str(times))
                    if works:
                        self.assertEqual((status, self.launches()), (0, 1), out)
                        self.assertEqual(self.read("weekrun.DAT"), TODAY)
                    else:
                        named = b"" if call == "read" else self.data.encode() + b".tmp: "
                        self.assert_halted(out, status, b"Cannot " + what + b" the data file " +
                                           self.data.encode() + b": " + named +
                                           b"Interrupted system call")


@unittest.skipIf(LAUNCHER, "the identity is the native kernel's")
class Identity(Hostile):
    """Which program is running, by device and inode, with or without /proc."""

    def without_proc(self, script, cwd=None):
        if "ASAN_OPTIONS" in os.environ:
            self.skipTest("the sanitizers' runtime cannot run without /proc; the program can")
        return subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc && " + script],
                              cwd=cwd or self.dir, capture_output=True, timeout=30, check=False)

    def start_as(self, argument_zero, executable, path="", library=None, **settings):
        env = dict(os.environ, TZ="UTC", FAKETIME=MONDAY, PATH=path or self.path("nowhere"),
                   LD_PRELOAD=f"{library} {LIBFAKETIME}" if library else LIBFAKETIME, **settings)
        return subprocess.run([argument_zero, "all", "0", "/none", "true"], executable=executable,
                              env=env, cwd=self.dir, capture_output=True, timeout=20, check=False)

    def data_files(self, directory=None):
        return sorted(n for n in os.listdir(directory or self.dir) if n.endswith(".DAT"))

    def test_a_link_executed_under_a_name_that_reaches_nothing_keeps_the_systems_record(self):
        """Element 0 is a bare name in no PATH directory; the kernel ran
        the link: the data file is the running program's, by /proc."""
        os.symlink("weekrun", self.path("job"))
        run = self.start_as("job", self.path("job"))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(self.data_files(), ["weekrun.DAT"])

    def test_an_empty_element_zero_names_nothing(self):
        os.symlink("weekrun", self.path("x"))  # a name the program's own must never be taken from
        run = self.start_as("", self.program)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(self.data_files(), ["weekrun.DAT"])

    def test_a_relative_path_entry_is_made_absolute(self):
        os.mkdir(self.path("bin"))
        os.symlink(self.program, self.path("bin/job"))
        os.mkdir(self.path("bin/job.DAT"))  # so that the message names it
        run = self.start_as("job", self.path("bin/job"), path="bin:/usr/bin:/bin")
        self.assertEqual(run.returncode, 255, run.stdout)
        self.assertTrue(run.stdout.endswith(b"Cannot use the data file " +
                                            self.path("bin/job.DAT").encode() +
                                            b": not a regular file.  Program WEEKRUN halted. \n\n"),
                        run.stdout)

    @unittest.skipIf("ASAN_OPTIONS" in os.environ, "the sanitizers' runtime reads /proc/self/exe")
    def test_a_record_of_the_running_program_that_cannot_be_read_leaves_the_typed_name(self):
        library = self.preload("seldom_failing_calls")
        run = self.start_as(self.program, self.program, library=library, FAIL="readlink-exe")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(self.data_files(), ["weekrun.DAT"])

    def test_without_proc_a_data_file_that_leads_to_the_program_is_still_refused(self):
        os.symlink("weekrun", self.path("job"))
        os.symlink("job", self.path("job.DAT"))
        program = self.read("weekrun")
        run = self.without_proc("./job all 0 /none true")
        self.assertEqual(run.returncode, 255, run.stdout)
        self.assertTrue(run.stdout.endswith(
            b"\n\n    Cannot use the data file " + self.path("job.DAT").encode() +
            b": it would be the program itself.  Program WEEKRUN halted. \n\n"), run.stdout)
        self.assertEqual(self.read("weekrun"), program)

    def test_without_proc_a_job_found_along_path_keeps_its_data_file_beside_it(self):
        os.mkdir(self.path("bin"))
        os.symlink(self.program, self.path("bin/job"))
        os.mkdir(self.path("elsewhere"))
        run = self.without_proc(f"PATH={self.path('bin')}:/usr/bin:/bin job all 0 /none true",
                                cwd=self.path("elsewhere"))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(os.path.exists(self.path("bin/job.DAT")))
        self.assertEqual(os.listdir(self.path("elsewhere")), [])

    def test_a_program_replaced_while_it_starts_keeps_the_data_file_of_its_name(self):
        library = self.preload("stop_at_start")
        self.write("weekrun.DAT", TODAY)  # the day's run has been counted
        run = self.start(self.program, ["all", "1", "/none", *self.command()], MONDAY,
                         env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                              "WEEKRUN_STOP_AT_START": "1"},
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while open(f"/proc/{run.pid}/stat").read().split(")")[-1].split()[0] != "T":
            self.assertLess(time.monotonic(), deadline, "the run never stopped")
            time.sleep(0.01)
        shutil.copy(self.program, self.path("upgrade"))
        os.rename(self.path("upgrade"), self.program)  # as a package manager replaces it
        os.kill(run.pid, signal.SIGCONT)
        out, _ = run.communicate(timeout=10)
        self.assertEqual((run.returncode, self.launches()), (1, 0), out)
        self.assertTrue(out.endswith(BOOTED_EARLIER), out)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if "DAT" in n),
                         ["weekrun.DAT", "weekrun.DAT.lock"])


class Names(Hostile):
    def test_a_backslash_is_part_of_a_name(self):
        program = self.copy("job\\x")
        out, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY)
        self.assertEqual((status, self.launches()), (0, 1), out)
        self.assertEqual(self.read("job\\x.DAT"), TODAY)

        program = self.copy("sub\\y")
        self.write("store.DAT", FRIDAY)
        os.symlink("store.DAT", self.path("sub\\y.DAT"))
        _, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY)
        self.assertEqual((status, self.launches()), (0, 2))
        self.assertEqual(self.read("store.DAT"), TODAY)
        self.assertFalse(os.path.lexists(self.path("sub")))

    def test_names_keep_their_case(self):
        program = self.copy("weekrun.dat")
        _, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY)
        self.assertEqual((status, self.launches()), (0, 1))
        self.assertEqual(self.read("weekrun.DAT"), TODAY)
        with open(program, "rb") as f, open(BINARY_PATH(), "rb") as g:
            self.assertEqual(f.read(), g.read())

    @unittest.skipIf(LAUNCHER, "an emulator is given a path, and searches no PATH")
    def test_a_name_in_path_that_is_not_the_running_program_is_not_taken(self):
        tools = self.path("tools")
        os.mkdir(tools)
        self.write("tools/tool", b"#!/bin/sh\n")
        os.chmod(os.path.join(tools, "tool"), 0o755)
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY,
                   PATH=tools + os.pathsep + os.environ["PATH"])
        subprocess.run(["tool", "all", "0", "/none", *self.command()], executable=self.program,
                       env=env, cwd=self.dir, stdout=subprocess.DEVNULL, timeout=10, check=True)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(os.listdir(tools), ["tool"])
        self.assertEqual(self.read("weekrun.DAT"), TODAY)

    def test_names_near_the_systems_limit(self):
        program = self.copy("j" * 250)  # its temporary and lock files would pass 255
        _, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY)
        self.assertEqual((status, self.launches()), (0, 1))
        self.assertEqual(self.read("j" * 250 + ".DAT"), TODAY)
        self.assertEqual([n for n in os.listdir(self.dir) if n.endswith(".tmp")], [])

        program = self.copy("k" * 252)  # its data file itself would pass 255
        before = state(self.dir)
        out, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY)
        self.assertEqual((status, self.launches()), (255, 1))
        self.assertTrue(out.endswith(b": its name is too long for the system.  Program WEEKRUN "
                                     b"halted. \n\n"), out)
        self.assert_untouched_but(before)


if __name__ == "__main__":
    main(sys.argv)
