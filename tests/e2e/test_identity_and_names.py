"""Which program is running, by device and inode, with or without /proc,
and the names made from it."""

import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

import harness
from harness import BOOTED_EARLIER, FRIDAY, LAUNCHER, LIBFAKETIME, main
from hostile import MONDAY, TODAY, Hostile, end_session, state, state_of
from program_texts import HALTED


@unittest.skipIf(LAUNCHER, "the identity is the native kernel's")
class Identity(Hostile):
    """Which program is running, by device and inode, with or without /proc."""

    def without_proc(self, script, cwd=None, wait=True):
        """Runs `script` where /proc is an empty tmpfs; started, not waited
        for, unless `wait`."""
        if "ASAN_OPTIONS" in os.environ:
            self.skipTest("the sanitizers' runtime cannot run without /proc; the program can")
        command = ["unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc && " + script]
        if wait:
            return subprocess.run(command, cwd=cwd or self.dir, capture_output=True, timeout=30,
                                  check=False)
        started = subprocess.Popen(command, cwd=cwd or self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        self.addCleanup(end_session, started.pid)
        self.addCleanup(started.stdout.close)
        self.addCleanup(started.stderr.close)
        return started

    def start_as(self, argument_zero, executable, path="", library=None, **settings):
        env = dict(os.environ, TZ="UTC", FAKETIME=MONDAY, PATH=path or self.path("nowhere"),
                   LD_PRELOAD=f"{library} {LIBFAKETIME}" if library else LIBFAKETIME, **settings)
        return subprocess.run([argument_zero, "all", "0", "/none", "true"], executable=executable,
                              env=env, cwd=self.dir, capture_output=True, timeout=20, check=False)

    def data_files(self, directory=None):
        return sorted(n for n in os.listdir(directory or self.dir) if n.endswith(".DAT"))

    def test_a_link_executed_under_a_name_that_reaches_nothing_keeps_the_systems_record(self):
        """Element 0 is a bare name in no PATH directory; the kernel ran
        the link: the data file is the running program's, by /proc. No
        other name in the current directory is taken for it either."""
        os.symlink("weekrun", self.path("job"))
        os.symlink("weekrun", self.path("x"))
        run = self.start_as("job", self.path("job"))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(self.data_files(), ["weekrun.DAT"])

    def test_a_name_that_ends_as_the_systems_mark_of_a_removed_file_is_kept(self):
        """Only a program replaced on disk loses " (deleted)" from the name
        the system records for it."""
        program = self.copy("job (deleted)")
        run = self.start_as("job", program)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertEqual(self.data_files(), ["job (deleted).DAT"])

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
                                            b": not a regular file" + HALTED),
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
            b": it would be the program itself" + HALTED), run.stdout)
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

    def replaced_as_it_starts(self, argument_zero, executable):
        """A run stopped before its main while the program is upgraded on
        disk, as a package manager replaces it; gives (output, status)."""
        library = self.preload("stop_at_start")
        env = dict(os.environ, TZ="UTC", FAKETIME=MONDAY, PATH=self.path("nowhere"),
                   LD_PRELOAD=f"{library} {LIBFAKETIME}", WEEKRUN_STOP_AT_START="1")
        run = subprocess.Popen([argument_zero, "all", "1", "/none", *self.command()],
                               executable=executable, env=env, cwd=self.dir,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: run.poll() is None and (run.kill(), run.communicate()))
        deadline = time.monotonic() + 10
        while state_of(run.pid) != "T":
            self.assertLess(time.monotonic(), deadline, "the run never stopped")
            time.sleep(0.01)
        self.upgrade()
        os.kill(run.pid, signal.SIGCONT)
        out, err = run.communicate(timeout=10)
        self.assertEqual(err, b"")
        return out, run.returncode

    def upgrade(self):
        """Replaces the program on disk, as a package manager does."""
        shutil.copy(self.program, self.path("upgrade"))
        os.rename(self.path("upgrade"), self.program)

    def upgraded_during_the_run(self):
        """A run upgraded after its look at itself, while it reads the data
        file's link; gives (output, status)."""
        run = self.held_run("readlink", "/weekrun.DAT", ["all", "1", "/none", *self.command()])
        self.upgrade()
        self.let_go()
        out, _ = run.communicate(timeout=10)
        return out, run.returncode

    def test_a_program_replaced_while_it_starts_keeps_the_data_file_of_its_name(self):
        """Started by its path, or through a link under a bare name: the
        day's record is the one an unreplaced run reads."""
        os.symlink("weekrun", self.path("job"))
        for argument_zero, executable in ((self.program, self.program), ("job", self.path("job"))):
            with self.subTest(argument_zero):
                self.write("weekrun.DAT", TODAY)  # the day's run has been counted
                out, status = self.replaced_as_it_starts(argument_zero, executable)
                self.assertEqual((status, self.launches()), (1, 0), out)
                self.assertTrue(out.endswith(BOOTED_EARLIER), out)
                self.assertEqual(sorted(n for n in os.listdir(self.dir) if "DAT" in n),
                                 ["weekrun.DAT", "weekrun.DAT.lock"])

    def test_a_data_file_that_leads_to_an_upgraded_program_is_refused(self):
        """Whenever the upgrade comes, the file now at the program's name is
        the one the record must never replace."""
        os.symlink("weekrun", self.data)
        for when, run in (
                ("as it starts", lambda: self.replaced_as_it_starts(self.program, self.program)),
                ("during the run", self.upgraded_during_the_run)):
            with self.subTest(when):
                out, status = run()
                self.assertEqual((status, self.launches()), (255, 0), out)
                self.assertTrue(out.endswith(b"\n\n    Cannot use the data file " +
                                             self.data.encode() +
                                             b": it would be the program itself" + HALTED), out)
                with open(harness.BINARY, "rb") as f:
                    self.assertEqual(self.read("weekrun"), f.read())

    def test_without_proc_a_program_moved_away_as_it_starts_has_no_own_file(self):
        """Nothing then reaches the running program: no data file is made
        beside a name that is no longer the program's."""
        library = self.preload("stop_at_start")
        pid_file = self.path("pid")
        run = self.without_proc(
            f'LD_PRELOAD="{library} {LIBFAKETIME}" WEEKRUN_STOP_AT_START=1 TZ=UTC '
            f'FAKETIME="{MONDAY}" ./weekrun all 0 /none true & echo $! > {pid_file}; wait $!',
            wait=False)
        deadline = time.monotonic() + 10
        while not (os.path.exists(pid_file) and os.path.getsize(pid_file)):
            self.assertLess(time.monotonic(), deadline, "the run never started")
            time.sleep(0.01)
        with open(pid_file) as f:
            pid = int(f.read())
        while state_of(pid) != "T":
            self.assertLess(time.monotonic(), deadline, "the run never stopped")
            time.sleep(0.01)
        os.mkdir(self.path("elsewhere"))
        os.rename(self.program, self.path("elsewhere/weekrun"))
        os.kill(pid, signal.SIGCONT)
        out, _ = run.communicate(timeout=10)
        self.assertEqual(run.returncode, 255, out)
        self.assertTrue(out.endswith(b"Cannot find this program's own file: the system does not "
                                     b"say which it is" + HALTED), out)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if "DAT" in n), [])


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
        with open(program, "rb") as f, open(harness.BINARY, "rb") as g:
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
