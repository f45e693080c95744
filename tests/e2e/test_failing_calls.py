"""Writes that fail, calls interrupted or cut short, and calls that seldom
fail: each is a one-line reason or a way around, and the record stays
whole."""

import os
import resource
import signal
import subprocess
import sys
import unittest

from harness import FRIDAY, LAUNCHER, LIBFAKETIME, RESTRICTED, main
from hostile import MONDAY, TODAY, Hostile
from program_texts import HALTED

# glibc's heap check: a write past the end of a buffer ends the run at its
# free. The sanitizers' build has a check of its own.
MALLOC_CHECK = "" if "ASAN_OPTIONS" in os.environ else " libc_malloc_debug.so.0"


class FailedWrites(Hostile):
    """A write that fails anywhere keeps the old record and leaves no temporary file."""

    def setUp(self):
        super().setUp()
        self.write("weekrun.DAT", FRIDAY)

    def assert_kept(self, out, status, reason):
        self.assertEqual((status, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot write the data file " + self.data.encode() +
                                     b": " + reason + HALTED), out)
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
                                             HALTED), out)
                self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
                self.assertFalse(os.path.lexists(self.data + ".tmp"))

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_call_interrupted_once_or_cut_short_reads_and_writes_the_record_whole(self):
        library = self.preload("always_interrupted")
        for call in ("read-once", "write-once", "short-read", "short-write", "short-read-once"):
            with self.subTest(call):
                # Longer than is read: after a short read the rest must still fit.
                self.write("weekrun.DAT", FRIDAY + b" " * 8192)
                if os.path.exists(self.marker):
                    os.unlink(self.marker)
                out, status = self.run_now(["all", "1", "/none", *self.command()],
                                           env={"LD_PRELOAD": f"{library} {LIBFAKETIME}"
                                                f"{MALLOC_CHECK}",
                                                "GLIBC_TUNABLES": "glibc.malloc.check=3",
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
                                     b": Input/output error" + HALTED), out)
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
        for failing, reason in (("fsync", b"Input/output error"),
                                ("open", b"Too many open files")):
            with self.subTest(failing):
                self.write("weekrun.DAT", FRIDAY)
                if os.path.exists(self.marker):
                    os.unlink(self.marker)
                out, status = self.run_at(self.program,
                                          ["mon", "1", "/n0900-1400", *self.command()],
                                          "1991-06-03 08:20:00",
                                          env={"LD_PRELOAD": preload, "DIRECTORY_SYNC": failing})
                self.assert_kept(out, status, reason)
                out, status = self.run_at(self.program,
                                          ["mon", "1", "/n0900-1400", *self.command()],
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
        self.assertTrue(out.endswith(b"\n\n    " + reason + HALTED),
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
                                     b": File name too long" + HALTED), out)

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


if __name__ == "__main__":
    main(sys.argv)
