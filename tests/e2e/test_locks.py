"""The lock beside the data file, as root where others can write: planted,
held by another account, made private where it stands, raced by other runs
and held at a named point; runs of one record always launch once."""

import fcntl
import os
import re
import signal
import stat
import subprocess
import sys
import threading
import time
import unittest

from harness import FRIDAY, LAUNCHER, LIBFAKETIME, main
from hostile import MONDAY, OTHER_USER, TODAY, Hostile, as_other_user, hold, release, state
from program_texts import HALTED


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

    def test_a_lock_another_process_holds_is_named_by_the_check_as_the_boot_meets_it(self):
        """A 0644 lock that another account opened and holds before a run
        made it private: --check, which takes no lock, names the holder and
        the boot's reason; the boot then waits its 5 s and says the same."""
        with open(self.lock, "wb"):
            pass
        os.chmod(self.lock, 0o644)
        self.write("weekrun.DAT", FRIDAY)
        holder = hold(as_other_user("flock", "-s", self.lock, "sleep", "60"))
        self.addCleanup(release, holder)
        deadline = time.monotonic() + 5
        while subprocess.run(["flock", "-n", "-x", self.lock, "true"]).returncode == 0:
            self.assertLess(time.monotonic(), deadline, "the other user never held it")
            time.sleep(0.02)
        # Locks taken later are listed first: the holder's line lies past
        # the first pages of the system's table.
        for n in range(150):
            other = os.open(self.path(f"other-{n}.lock"), os.O_CREAT | os.O_RDONLY, 0o600)
            self.addCleanup(os.close, other)
            fcntl.flock(other, fcntl.LOCK_EX)
        began = time.monotonic()
        checked, check_status = self.run_now(["--check", "all", "0", "/none", *self.command()])
        self.assertLess(time.monotonic() - began, 2, "a check waits for nothing")
        booted, boot_status = self.run_now()
        self.assertEqual((check_status, boot_status, self.launches()), (255, 255, 0),
                         checked + booted)
        reason = (b"Cannot lock the data file " + self.data.encode() + b": process " +
                  str(holder.pid).encode() + b" (flock) kept it locked for 5 seconds.  Program "
                  b"WEEKRUN halted.")
        self.assertIn(b" would fail: " + reason + b"\n", checked)
        self.assertTrue(booted.endswith(b"\n\n    " + reason + b" \n\n"), booted)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)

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
        # The system's table of locks names the holder: the other user's flock.
        self.assertRegex(out, rb"\n\n    Cannot lock the data file " + re.escape(self.data.encode()) +
                         rb": process \d+ \(flock\) kept it locked for 5 seconds\.  Program "
                         rb"WEEKRUN halted\. \n\n\Z")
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
            b"(remove it, or let its owner make it private)" + HALTED), out)
        self.assertEqual(stat.S_IMODE(os.stat(lock).st_mode), 0o644)
        self.assertFalse(os.path.exists(os.path.join(mine, "weekrun.DAT")))

    def first_held_then_second(self, point, second_program):
        """A run (A) held at its first `point` on a temporary name, and one
        (B) started through `second_program` meanwhile, past a second, as
        long as a run once counted as "a moment": A alone launches, B finds
        the day counted."""
        first = self.held_run(point, ".tmp", ["all", "1", "/none", *self.command("A")])
        second = self.start(second_program, ["all", "1", "/none", *self.command("B")], MONDAY,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(1.5)
        self.assertIsNone(second.poll(), "the second run did not wait for the first")
        self.let_go()
        out, _ = first.communicate(timeout=10)
        self.assertEqual(first.returncode, 0, out)
        out, _ = second.communicate(timeout=10)
        self.assertEqual(second.returncode, 1, out)
        self.assertEqual(self.read("ran"), b"A\n")

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_run_held_while_it_has_a_lock_others_could_open_launches_alone(self):
        """Held past a second at its first removal of a temporary name, as a
        slow disk holds it: the run started meanwhile waits for it, and
        launches nothing."""
        with open(self.lock, "wb"):
            pass
        os.chmod(self.lock, 0o644)
        self.first_held_then_second("unlink", self.program)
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
        self.first_held_then_second("create", self.path("b"))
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
    def test_a_first_run_that_loses_the_race_to_make_the_lock_meets_what_won(self):
        """Between its look and its exclusive create, another first run made
        the lock (it is opened), or someone planted a link or a directory
        there (refused, and left as it is)."""
        library = self.preload("lose_the_lock_race")
        self.write("target", b"keep me\n")
        for plant in ("another run's lock", "link", "directory"):
            with self.subTest(plant):
                self.assertFalse(os.path.lexists(self.lock))
                out, status = self.run_now(env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                                                "PLANT": plant})
                if plant == "another run's lock":
                    self.assertEqual((status, self.launches()), (0, 1), out)
                    self.assertEqual(stat.S_IMODE(os.stat(self.lock).st_mode), 0o600)
                    os.unlink(self.lock)
                    continue
                self.assertEqual((status, self.launches()), (255, 1), out)
                self.assertTrue(out.endswith(
                    b"\n\n    Cannot lock the data file " + self.data.encode() + b": " +
                    self.lock.encode() + b": not a regular file" + HALTED), out)
                self.assertEqual(self.read("target"), b"keep me\n")
                (os.unlink if plant == "link" else os.rmdir)(self.lock)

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
                                     lock + b": Permission denied" + HALTED),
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
                    self.lock.encode() + b": " + detail + HALTED), out)
                self.assert_untouched_but(before)
                os.unlink(self.lock)

    def test_a_hard_link_another_account_made_to_roots_file_is_refused_and_left_alone(self):
        """In a sticky directory another account links a file of root's that
        it may read and write as the lock: neither the check nor the boot
        changes that file, and nothing runs."""
        os.chmod(self.dir, 0o1777)
        victim = self.path("roots-file")
        self.write("roots-file", b"root's own\n")
        os.chmod(victim, 0o666)
        linked = subprocess.run(as_other_user("ln", victim, self.lock), capture_output=True,
                                timeout=10, check=False)
        self.assertEqual(linked.returncode, 0, linked.stderr)
        before = state(self.dir)
        reason = (b"Cannot lock the data file " + self.data.encode() + b": " + self.lock.encode() +
                  b": a hard link, which may be another file: remove it.  Program WEEKRUN "
                  b"halted.")
        checked, status = self.run_now(["--check", "all", "0", "/none", *self.command()])
        self.assertEqual(status, 255, checked)
        self.assertIn(b"would fail: " + reason, checked)
        out, status = self.run_now()
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    " + reason + b" \n\n"), out)
        self.assertEqual(state(self.dir), before)
        self.assertEqual(stat.S_IMODE(os.stat(victim).st_mode), 0o666)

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
        self.assertIn(f"process {os.getpid()} (".encode(), out)
        self.assertIn(b") kept it locked for 5 seconds", out)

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


if __name__ == "__main__":
    main(sys.argv)
