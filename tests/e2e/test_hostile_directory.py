"""Runs as root where others can write: planted links, device nodes, FIFOs,
directories and temporary files, odd umasks, records others own or can
write, and paths others can change. Each case checks the exit status, the
launch, the data file's bytes and what else changed."""

import os
import shutil
import stat
import subprocess
import sys
import unittest

from harness import FRIDAY, LAUNCHER, LIBFAKETIME, main, record
from hostile import AS_ROOT, DEVICES, MONDAY, OTHER_USER, TODAY, Hostile, as_other_user, state
from program_texts import HALTED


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
                                     b": not a regular file" + HALTED), out)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.data).st_mode))

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_data_file_link_removed_between_its_look_and_its_read_is_a_reason(self):
        self.write("store.DAT", FRIDAY)
        os.symlink("store.DAT", self.data)
        run = self.held_run("readlink", "/weekrun.DAT", ["all", "1", "/none", *self.command()])
        os.unlink(self.data)
        self.let_go()
        out, _ = run.communicate(timeout=10)
        self.assertEqual((run.returncode, self.launches()), (255, 0), out)
        self.assertTrue(out.endswith(b"\n\n    Cannot read the data file " + self.data.encode() +
                                     b": No such file or directory" + HALTED), out)
        self.assertEqual(self.read("store.DAT"), FRIDAY)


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

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_check_opens_no_fifo_planted_at_the_temporary_name(self):
        """A check says a boot would remove it, and never opens it: an open
        lets a writer waiting on it go."""
        library = self.preload("seldom_failing_calls")
        os.mkfifo(self.temporary, 0o666)
        os.chown(self.temporary, OTHER_USER, OTHER_USER)
        opened = self.path("opened")
        out, status = self.run_now(["--check", "all", "0", "/none", *self.command()],
                                   env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                                        "OPENED": opened})
        self.assertEqual(status, 0, out)
        self.assertIn(b"would run it.", out)
        with open(opened, "rb") as f:
            self.assertNotIn(self.temporary.encode() + b"\n", f.read().splitlines(True))
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.temporary).st_mode))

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

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_many_lookalike_spares_cost_a_run_no_look_each(self):
        """Others' files named as this record's spares, 2,000 of them, with
        the fixed temporary held: a run reads the directory and looks at no
        more than a few of them, whatever their number."""
        os.mkdir(self.temporary)
        os.chown(self.temporary, OTHER_USER, OTHER_USER)
        for n in range(2000):
            name = self.path(f"weekrun.DAT.tmp.{n:016x}")
            with open(name, "wb"):
                pass
            os.chown(name, OTHER_USER, OTHER_USER)
        self.write("weekrun.DAT", TODAY)
        count = self.path("looks")
        out, status = self.run_at(
            self.program, ["all", "1", "/none", *self.command()], "1991-06-03 10:20:00",
            env={"LD_PRELOAD": f"{self.preload('count_looks')} {LIBFAKETIME}",
                 "COUNT_LOOKS": count})
        self.assertEqual((status, self.launches()), (1, 0), out)
        self.assertEqual(self.read("weekrun.DAT"), record("mon", "03", "jun", "10", "20", "1991"))
        with open(count) as f:
            self.assertLess(int(f.read()), 100)
        self.assertEqual(sum(1 for n in os.listdir(self.dir) if ".tmp." in n), 2000)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_two_long_names_that_share_their_start_keep_their_own_spares(self):
        """Two jobs whose names share their first 234 characters, so that
        their spare names are cut to one start, with both fixed temporaries
        held by another account: B, run while A waits in its rename, leaves
        A's spare alone, and both records are written."""
        common = self.path("j" * 234)
        jobs = [self.copy(os.path.basename(common) + tail) for tail in ("A", "B")]
        for job in jobs:
            os.mkdir(job + ".DAT.tmp")
            os.chown(job + ".DAT.tmp", OTHER_USER, OTHER_USER)
        self.program = jobs[0]
        first = self.held_run("rename", "A.DAT", ["all", "0", "/none", *self.command("A")])
        out, status = self.run_at(jobs[1], ["all", "0", "/none", *self.command("B")], MONDAY,
                                  timeout=10)
        self.assertEqual(status, 0, out)
        self.let_go()
        out, _ = first.communicate(timeout=10)
        self.assertEqual(first.returncode, 0, out)
        self.assertEqual(self.read("ran"), b"B\nA\n")
        for job in jobs:
            with open(job + ".DAT", "rb") as f:
                self.assertEqual(f.read(), TODAY)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if ".tmp" in n),
                         sorted(os.path.basename(job) + ".DAT.tmp" for job in jobs))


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

    def test_a_first_record_under_a_umask_of_0_lets_nobody_else_write(self):
        """A first run inside the not-time range writes no more than the
        default record: that one must not be writable by others."""
        out, status = self.run_now(["all", "1", "/n0000-2359", *self.command()],
                                   preexec_fn=lambda: os.umask(0))
        self.assertEqual((status, self.launches()), (1, 0), out)
        self.assertEqual(stat.S_IMODE(os.stat(self.data).st_mode), 0o644)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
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
                                     b"user" + HALTED), out)
        self.assert_untouched_but(before)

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
                                     b": Permission denied" + HALTED), out)
        os.chmod(self.data, 0o600)
        self.assertEqual(self.read("mine/weekrun.DAT"), FRIDAY)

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
                                     b": Not a directory" + HALTED), out)


if __name__ == "__main__":
    main(sys.argv)
