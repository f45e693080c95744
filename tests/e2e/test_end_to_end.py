"""The real binary, its exact output, exit status and data file."""

import fcntl
import os
import subprocess
import sys
import time
import unittest

from harness import (BANNER, BOOTED_EARLIER, FRIDAY, LAUNCHER, LIBFAKETIME, NOT_FOUND, RESTRICTED,
                     Workspace, main, record)
from program_texts import HALTED, RAN_THIS_WEEK

MONDAY_0815 = "1991-06-03 08:15:42"


def heading(time_line, echo):
    return BANNER + time_line + b"\n" + echo + b"\n"


class RoadOfOneBoot(Workspace):
    def setUp(self):
        super().setUp()
        self.program = self.copy("WEEKRUN.EXE")
        self.write("WEEKRUN.DAT", FRIDAY)
        self.line = ["MON", "1", "/n0900-1400", *self.command()]
        self.echo = b"mon,1,/n0900-1400,echo ran >> " + self.marker.encode()

    def test_first_then_second_boot(self):
        out, status = self.run_at(self.program, self.line, MONDAY_0815)
        self.assertEqual(out, heading(b"mon jun 03 08:15:42 1991", self.echo))
        self.assertEqual(status, 0)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(self.read("WEEKRUN.DAT"), record("mon", "03", "jun", "08", "15", "1991"))

        out, status = self.run_at(self.program, self.line, "1991-06-03 10:20:00")
        self.assertEqual(out, heading(b"mon jun 03 10:20:00 1991", self.echo) + BOOTED_EARLIER)
        self.assertEqual(status, 1)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(self.read("WEEKRUN.DAT"), record("mon", "03", "jun", "10", "20", "1991"))

    def test_a_restricted_run_leaves_a_crlf_file_byte_for_byte(self):
        crlf = b"fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\nseventh\r\n"
        self.write("WEEKRUN.DAT", crlf)
        before = os.stat(self.path("WEEKRUN.DAT"))
        out, status = self.run_at(self.program, self.line, "1991-06-03 10:20:00")
        self.assertEqual((status, self.launches()), (1, 0))
        self.assertTrue(out.endswith(RESTRICTED))
        self.assertEqual(self.read("WEEKRUN.DAT"), crlf)
        self.assertEqual(os.stat(self.path("WEEKRUN.DAT")).st_ino, before.st_ino)

    def test_restricted_first_boot_then_a_boot_after_the_range(self):
        out, status = self.run_at(self.program, self.line, "1991-06-03 10:20:00")
        self.assertEqual(out, heading(b"mon jun 03 10:20:00 1991", self.echo) + RESTRICTED)
        self.assertEqual(status, 1)
        self.assertEqual(self.read("WEEKRUN.DAT"), FRIDAY)
        self.assertEqual(self.launches(), 0)

        out, status = self.run_at(self.program, self.line, "1991-06-03 14:30:00")
        self.assertEqual(out, heading(b"mon jun 03 14:30:00 1991", self.echo))
        self.assertEqual(status, 0)
        self.assertEqual(self.launches(), 1)


class ClockAndDataFile(Workspace):
    def test_fewer_than_three_parameters_touch_nothing(self):
        program = self.copy()
        for parameters in ([], ["mon"], ["mon", "1"], ["--help", "1"]):
            out, status = self.run_at(program, parameters, MONDAY_0815)
            self.assertEqual(status, 255)
            self.assertTrue(out.startswith(BANNER + b"\nInsufficient number of parameters. \n\n"))
            self.assertTrue(out.endswith(b"keep track of the last\ntime they ran."))
        self.assertEqual(os.listdir(self.dir), ["weekrun"])

    def test_a_mistyped_line_fails_and_counts_no_boot(self):
        program = self.copy()
        for line, text in ((["someday", "1", "/none"], b" Invalid day parameter."),
                           (["--CHECK", "mon", "1", "/none"], b" Invalid day parameter."),
                           (["mon", "2", "/none"], b" Invalid num parameter."),
                           (["mon", "1", "/n0800-900"], b" Invalid NOT-TIME Switch.")):
            with self.subTest(line=line):
                out, status = self.run_at(program, [*line, *self.command()], MONDAY_0815)
                self.assertEqual(status, 255)
                self.assertIn(text, out)
                self.assertEqual(sorted(os.listdir(self.dir)), ["weekrun"], "no data file made")
                self.write("weekrun.DAT", FRIDAY)
                out, status = self.run_at(program, [*line, *self.command()], MONDAY_0815)
                self.assertEqual(status, 255)
                self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
                os.unlink(self.path("weekrun.DAT"))
        self.assertEqual(self.launches(), 0)

    def test_the_next_run_a_check_names_is_the_first_minute_a_boot_runs(self):
        cases = (  # line, record, now, said, that minute and the one before
            (["all", "0", "/n2200-0700"], FRIDAY, "1991-06-03 23:30:00",
             b"tue jun 04 1991 07:00 UTC, in 7 h 30 min", "1991-06-04 07:00:00",
             "1991-06-04 06:59:00"),
            (["all", "1", "/none"], record("mon", "03", "jun", "08", "15", "1991"),
             "1991-06-03 10:20:00", b"tue jun 04 1991 00:00 UTC, in 13 h 40 min",
             "1991-06-04 00:00:00", "1991-06-03 23:59:00"),
            (["thu", "1", "/n2359-0800"], FRIDAY, "1991-06-03 10:20:00",
             b"thu jun 06 1991 08:00 UTC, in 2 days 21 h", "1991-06-06 08:00:00",
             "1991-06-06 07:59:00"),
        )
        for line, content, now, said, at, before in cases:
            with self.subTest(line=line):
                program = self.copy()
                self.write("weekrun.DAT", content)
                out, status = self.run_at(program, ["--check", *line, *self.command()], now)
                self.assertEqual(status, 0)
                self.assertTrue(out.endswith(b"The next boot that would run it: the first at or "
                                             b"after " + said + b".\n"), out)
                self.run_at(program, [*line, *self.command()], before)
                self.assertEqual(self.launches(), 0, before)
                self.write("weekrun.DAT", content)
                self.run_at(program, [*line, *self.command()], at)
                self.assertEqual(self.launches(), 1, at)
                os.unlink(self.marker)

    def test_a_check_at_a_minute_is_what_a_boot_at_that_minute_does(self):
        """--check --at, run now, against a boot whose clock says that
        minute, from the same record."""
        cases = (  # line, record, --at, what the check says of that boot
            (["mon", "1", "/n0900-1400"], FRIDAY, "1991-06-10 08:00", b"would run it."),
            (["mon", "1", "/n0900-1400"], FRIDAY, "1991-06-10 10:00",
             b"would not run it: inside the hours it must not run."),
            (["mon", "w", "/none"], record("mon", "03", "jun", "07", "00", "1991"),
             "1991-06-09 23:59", b"would not run it: it ran this week already"),
            (["mon", "w", "/none"], record("mon", "03", "jun", "07", "00", "1991"),
             "1991-06-10 00:00", b"would run it."),
            # A clock fallen back to its very first minute (a flat battery).
            (["all", "0", "/none"], FRIDAY, "1970-01-01 00:00",
             b"would not run it: the computer's clock has an incorrect year, before 1991."),
        )
        for line, content, at, said in cases:
            with self.subTest(line=line, at=at):
                program = self.copy()
                self.write("weekrun.DAT", content)
                out, status = self.run_at(program, ["--check", "--at", at, *line, *self.command()],
                                          MONDAY_0815)
                self.assertEqual(status, 0, out)
                self.assertIn(b"A boot at " + self.dated(at) + b" UTC " + said, out)
                self.assertEqual(self.read("weekrun.DAT"), content)
                _, status = self.run_at(program, [*line, *self.command()], at + ":00")
                self.assertEqual((status, self.launches()),
                                 (0, 1) if said == b"would run it." else (1, 0), at)
                if os.path.exists(self.marker):
                    os.unlink(self.marker)

    @staticmethod
    def dated(at):
        return time.strftime("%a %b %d %Y %H:%M", time.strptime(at, "%Y-%m-%d %H:%M")).lower()\
            .encode()

    def test_a_time_after_at_that_is_no_minute_is_a_mistyped_line(self):
        program = self.copy()
        for given in ("2027-02-29 08:00", "monday", "2027-01-11"):
            out, status = self.run_at(program, ["--check", "--at", given, "mon", "1", "/none"],
                                      MONDAY_0815)
            self.assertEqual(status, 255, out)
            self.assertEqual(out, b'The time after --at must be a local date and minute such as '
                             b'"2027-01-11 08:00", not "' + given.encode() + b'".\n')
        self.assertFalse(os.path.exists(self.path("weekrun.DAT")))

    def test_a_year_before_1991_leaves_the_data_file_untouched(self):
        program = self.copy()
        self.write("weekrun.DAT", FRIDAY)
        before = os.stat(self.path("weekrun.DAT"))
        out, status = self.run_at(program, ["all", "0", "/none", *self.command()],
                                  "1990-12-31 23:59:00")
        self.assertEqual(status, 1)
        self.assertEqual(
            out,
            heading(b"mon dec 31 23:59:00 1990", b"all,0,/none,echo ran >> " + self.marker.encode())
            + b"\n\n    Your computer's clock has an incorrect year."
            b"\n\n    Please check the Date and Time of the Computer's clock."
            b"\n\n    Program WEEKRUN halted. \n\n")
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        self.assertEqual(os.stat(self.path("weekrun.DAT")).st_ino, before.st_ino)
        self.assertEqual(self.launches(), 0)

    def test_first_run_ever_creates_the_data_file(self):
        program = self.copy()
        out, status = self.run_at(program, ["any", "0", "/none"], MONDAY_0815)
        self.assertEqual(out, heading(b"mon jun 03 08:15:42 1991", b"any,0,/none,") + NOT_FOUND)
        self.assertEqual(status, 0)
        self.assertEqual(self.read("weekrun.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["weekrun", "weekrun.DAT", "weekrun.DAT.lock"])

    def test_a_temporary_name_that_cannot_be_had_is_passed_over(self):
        program = self.copy()
        self.write("weekrun.DAT", FRIDAY)
        os.mkdir(self.path("weekrun.DAT.tmp"))  # no removal takes it, not even root's
        self.write("weekrun.DAT.tmp/inside", b"")
        out, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY_0815)
        self.assertEqual(status, 0, out)
        self.assertEqual(self.read("weekrun.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(self.launches(), 1)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["ran", "weekrun", "weekrun.DAT", "weekrun.DAT.lock", "weekrun.DAT.tmp"])

    def test_crlf_and_seventh_lines_are_read_and_six_lines_written(self):
        program = self.copy()
        self.write("weekrun.DAT", b"mon\r\n03\r\njun\r\n07\r\n00\r\n1991\r\nextra\r\n")
        out, status = self.run_at(program, ["mon", "1", "/none", *self.command()], MONDAY_0815)
        self.assertTrue(out.endswith(BOOTED_EARLIER))
        self.assertEqual(self.read("weekrun.DAT"), record("mon", "03", "jun", "08", "15", "1991"))

    def test_a_gigabyte_data_file_of_one_token_is_read_only_at_its_start(self):
        program = self.copy()
        with open(self.path("weekrun.DAT"), "wb") as f:
            f.truncate(1 << 30)  # sparse: a gigabyte of NUL bytes, no white space
        before = os.stat(self.path("weekrun.DAT"))
        out, status = self.run_at(program, ["mon", "1", "/n0900-1400", *self.command()],
                                  "1991-06-03 10:20:00")
        self.assertTrue(out.endswith(RESTRICTED))
        after = os.stat(self.path("weekrun.DAT"))
        self.assertEqual((after.st_ino, after.st_size, after.st_mtime_ns),
                         (before.st_ino, before.st_size, before.st_mtime_ns))
        self.assertEqual(self.launches(), 0)
        out, status = self.run_at(program, ["mon", "1", "/none", *self.command()],
                                  "1991-06-03 10:21:00")
        self.assertEqual(self.read("weekrun.DAT"), record("mon", "03", "jun", "10", "21", "1991"))

    def test_a_linked_data_file_stays_a_link(self):
        program = self.copy()
        os.mkdir(self.path("store"))
        with open(self.path("store/real.DAT"), "wb") as f:
            f.write(FRIDAY)
        os.symlink("store/real.DAT", self.path("weekrun.DAT"))
        self.run_at(program, ["mon", "1", "/none", *self.command()], MONDAY_0815)
        self.assertTrue(os.path.islink(self.path("weekrun.DAT")))
        self.assertEqual(self.read("store/real.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        # Every name that leads to the record takes the lock beside it too.
        self.assertEqual(sorted(os.listdir(self.path("store"))), ["real.DAT", "real.DAT.lock"])

    def test_a_temporary_file_left_behind_is_reused(self):
        program = self.copy()
        self.write("weekrun.DAT", FRIDAY)
        self.write("weekrun.DAT.tmp", b"half a rec")
        self.run_at(program, ["mon", "1", "/none"], MONDAY_0815)
        self.assertEqual(sorted(os.listdir(self.dir)), ["weekrun", "weekrun.DAT", "weekrun.DAT.lock"])

    @staticmethod
    def own_name():
        with open("/proc/self/comm", "rb") as f:
            return f.read().strip()

    def test_a_run_that_cannot_get_the_lock_gives_up(self):
        program = self.copy()
        self.write("weekrun.DAT", FRIDAY)
        holder = os.open(self.path("weekrun.DAT.lock"), os.O_RDONLY | os.O_CREAT, 0o600)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX)
            began = time.monotonic()
            out, status = self.run_at(program, ["all", "0", "/none", *self.command()], MONDAY_0815)
            self.assertLess(time.monotonic() - began, 8)
        finally:
            os.close(holder)
        self.assertEqual(status, 255)
        self.assertTrue(out.endswith(
            b"\n\n    Cannot lock the data file " + self.path("weekrun.DAT").encode() +
            b": process " + str(os.getpid()).encode() + b" (" + self.own_name() +
            b") kept it locked for 5 seconds" + HALTED), out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        self.assertEqual(self.launches(), 0)


class Copies(Workspace):
    """Each copy, by the name it was started under, keeps its own data file."""

    def test_two_copies_keep_their_own_data_files(self):
        first, second = self.copy("weekrun1"), self.copy("weekrun2")
        self.run_at(first, ["all", "1", "/n2200-2359", *self.command("first")], MONDAY_0815)
        self.run_at(second, ["all", "1", "/n0000-0700", *self.command("second")], MONDAY_0815)
        self.assertEqual(self.launches(), 2)
        self.assertEqual(self.read("weekrun1.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(self.read("weekrun2.DAT"), record("mon", "03", "jun", "08", "15", "1991"))

    def test_a_symbolic_link_under_another_name_is_another_copy(self):
        self.copy()
        os.symlink("weekrun", self.path("wr2"))
        self.write("weekrun.DAT", record("mon", "03", "jun", "07", "00", "1991"))
        out, status = self.run_at(self.path("wr2"), ["mon", "1", "/none", *self.command()],
                                  MONDAY_0815)
        self.assertEqual(status, 0)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(self.read("wr2.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(self.read("weekrun.DAT"), record("mon", "03", "jun", "07", "00", "1991"))

    @unittest.skipIf(LAUNCHER, "an emulator is given a path, and searches no PATH")
    def test_a_bare_name_found_through_path_keeps_the_name_typed(self):
        real = os.path.join(self.dir, "real")
        self.copy(directory=real)
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        self.copy("weekrun", bin_dir)
        os.symlink("../real/weekrun", os.path.join(bin_dir, "job"))  # links are not resolved
        # Earlier on PATH: a directory and a file that cannot run, of each name.
        for name in ("weekrun", "job"):
            os.makedirs(os.path.join(self.dir, "first", name))
        os.mkdir(os.path.join(self.dir, "second"))
        for name in ("weekrun", "job"):
            self.write(f"second/{name}", b"#!/bin/sh\n")
        elsewhere = os.path.join(self.dir, "elsewhere")
        os.mkdir(elsewhere)
        path = [os.path.join(self.dir, d) for d in ("first", "second")] + [bin_dir]
        for name in ("weekrun", "job"):
            with self.subTest(name=name):
                _, status = self.run_at(name, ["any", "0", "/none"], MONDAY_0815, cwd=elsewhere,
                                        env={"PATH": os.pathsep.join(path)})
                self.assertEqual(status, 0)
                self.assertEqual(self.read(f"bin/{name}.DAT"),
                                 record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(os.listdir(real), ["weekrun"])

    @unittest.skipIf(LAUNCHER, "an emulator is given a path, and searches no PATH")
    def test_a_link_is_found_in_every_place_of_path_and_by_a_relative_path(self):
        self.copy(directory=self.path("real"))
        for place in ("a", "b", "c", "sub"):
            os.makedirs(self.path(place))
        os.symlink("../real/weekrun", self.path("sub/job"))
        elsewhere = self.path("elsewhere")
        os.mkdir(elsewhere)
        dirs = [self.path(d) for d in ("a", "b", "c")]
        cases = (  # where the link is, PATH, the name typed, where it is typed
            ("a", ":".join(dirs), "job", elsewhere),            # first entry
            ("b", ":".join(dirs), "job", elsewhere),            # a middle one
            ("c", ":".join(dirs), "job", elsewhere),            # the last
            ("c", ":".join(dirs[:2]) + ":", "job", self.path("c")),  # a trailing empty one
            ("sub", ":".join(dirs), "sub/job", self.dir),       # a relative name with a /
        )
        for where, path, typed, cwd in cases:
            with self.subTest(where=where, path=path, typed=typed):
                for d in ("a", "b", "c"):
                    for leftover in ("job", "job.DAT", "job.DAT.lock"):
                        if os.path.lexists(self.path(f"{d}/{leftover}")):
                            os.unlink(self.path(f"{d}/{leftover}"))
                if where != "sub":
                    os.symlink("../real/weekrun", self.path(f"{where}/job"))
                _, status = self.run_at(typed, ["any", "0", "/none"], MONDAY_0815, cwd=cwd,
                                        env={"PATH": path})
                self.assertEqual(status, 0)
                self.assertEqual(self.read(f"{where}/job.DAT"),
                                 record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(os.listdir(self.path("real")), ["weekrun"])
        self.assertEqual(os.listdir(elsewhere), [])

    @unittest.skipIf(LAUNCHER, "an emulator is given a path, and searches no PATH")
    def test_the_data_file_is_named_without_a_doubled_slash(self):
        bin_dir = self.path("bin")
        os.mkdir(bin_dir)
        self.copy("weekrun", bin_dir)
        os.mkdir(self.path("bin/weekrun.DAT"))  # so that a message names it
        expected = (b"Cannot use the data file " + bin_dir.encode()
                    + b"/weekrun.DAT: not a regular file.")
        for typed, path, cwd in (("weekrun", bin_dir + "/", self.dir),  # a PATH entry with a /
                                 (bin_dir.lstrip("/") + "/weekrun", "", "/")):  # from /
            with self.subTest(typed=typed, path=path, cwd=cwd):
                out, status = self.run_at(typed, ["any", "0", "/none"], MONDAY_0815, cwd=cwd,
                                          env={"PATH": path})
                self.assertEqual(status, 255)
                self.assertIn(expected, out)

    @unittest.skipIf(LAUNCHER, "an emulator is given a path, and searches no PATH")
    def test_a_bare_name_in_no_path_directory_ends_with_the_systems_record(self):
        program = self.copy()
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY_0815,
                   PATH=self.path("nowhere") + ":")
        run = subprocess.run(["job", "any", "0", "/none"], executable=program, env=env,
                             cwd=self.dir, capture_output=True, timeout=20, check=False)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(os.path.exists(program + ".DAT"))
        self.assertFalse(os.path.exists(self.path("job.DAT")))

    def test_invoked_by_a_relative_path(self):
        os.mkdir(self.path("sub"))
        self.copy(directory=self.path("sub"))
        self.run_at("sub/weekrun", ["any", "0", "/none"], MONDAY_0815)
        self.assertTrue(os.path.exists(self.path("sub/weekrun.DAT")))

    def test_a_program_path_at_the_systems_limit_is_named_whole(self):
        """4095 characters, the longest a path may be: its data file's name is
        longer, and the reason names it in full."""
        directory = self.dir
        remaining = 4095 - len(directory) - len("/weekrun")
        while remaining > 0:
            part = min(200, remaining - 1)  # each part costs a slash too
            if remaining - (part + 1) == 1:
                part -= 1  # never leave room for a slash alone
            directory = os.path.join(directory, "d" * part)
            remaining -= part + 1
        self.assertEqual(len(directory) + len("/weekrun"), 4095)
        os.makedirs(directory)
        program = self.copy(directory=directory)
        for typed, cwd in ((program, self.dir), ("./weekrun", directory)):
            with self.subTest(typed=typed[-12:], cwd=cwd[-12:]):
                out, status = self.run_at(typed, ["any", "0", "/none"], MONDAY_0815, cwd=cwd)
                self.assertEqual(status, 255)
                data = program.encode() + b".DAT"
                self.assertTrue(out.endswith(b"\n\n    Cannot lock the data file " + data + b": "
                                             + data + b".lock: File name too long.  Program "
                                             b"WEEKRUN halted. \n\n"), out[-200:])

    def test_a_link_started_by_a_relative_name_of_many_parts_keeps_its_own_data_file(self):
        self.copy(directory=self.path("real"))
        os.makedirs(self.path("sub/deeper"))
        os.symlink("../../real/weekrun", self.path("sub/deeper/job"))
        for typed in ("sub/deeper/job", "./sub/deeper/job", "sub/./deeper/job", "sub//deeper/job"):
            with self.subTest(typed=typed):
                if os.path.exists(self.path("sub/deeper/job.DAT")):
                    os.unlink(self.path("sub/deeper/job.DAT"))
                _, status = self.run_at(typed, ["any", "0", "/none"], MONDAY_0815)
                self.assertEqual(status, 0)
                self.assertEqual(self.read("sub/deeper/job.DAT"),
                                 record("mon", "03", "jun", "08", "15", "1991"))
                self.assertEqual(os.listdir(self.path("real")), ["weekrun"])


class Quiet(Workspace):
    """--quiet against the same boot without it: the same status, record
    and command, and nothing printed but the one-line reason."""

    def test_a_quiet_boot_does_the_same_and_says_only_why_it_stops(self):
        cases = (  # line, record before, clock, what a quiet boot prints
            (["tue", "1", "/none"], FRIDAY, MONDAY_0815, b"Not Tuesday, continue normal boot\n"),
            (["mon", "1", "/none"], record("mon", "03", "jun", "07", "00", "1991"), MONDAY_0815,
             b"System booted earlier today.  Boot continuing\n"),
            (["mon", "1", "/n0800-0900"], FRIDAY, MONDAY_0815,
             b"In restricted time range.  Continue normal boot.\n"),
            (["mon", "x", "/none"], FRIDAY, MONDAY_0815,
             b"Invalid num parameter.  Valid parameters are: 0 or 1\n"),
            (["mon", "1", "/none"], FRIDAY, MONDAY_0815, b""),
            (["mon", "1", "/none"], None, MONDAY_0815, b""),
        )
        for line, before, clock, said in cases:
            with self.subTest(line=line, before=before):
                ends = []
                for switch in ([], ["--quiet"]):
                    program = self.copy()
                    if before is None:
                        if os.path.exists(self.path("weekrun.DAT")):
                            os.unlink(self.path("weekrun.DAT"))
                    else:
                        self.write("weekrun.DAT", before)
                    if os.path.exists(self.marker):
                        os.unlink(self.marker)
                    out, status = self.run_at(program, [*switch, *line, *self.command()], clock)
                    ends.append((status, self.read("weekrun.DAT"), self.launches()))
                self.assertEqual(out, said)
                self.assertEqual(ends[0], ends[1])

    def test_a_failure_of_its_own_is_its_one_line(self):
        program = self.copy()
        os.mkdir(self.path("weekrun.DAT"))
        out, status = self.run_at(program, ["--quiet", "all", "0", "/none", *self.command()],
                                  MONDAY_0815)
        self.assertEqual((status, self.launches()), (255, 0))
        self.assertEqual(out, b"Cannot use the data file " + self.path("weekrun.DAT").encode() +
                         b": not a regular file.  Program WEEKRUN halted.\n")


class WeeklyJob(Workspace):
    """A once-a-week line on machines that are not on every day: each boot's
    output, status and record, and how often the command ran."""

    LINE = ["mon", "w", "/n0900-1400"]

    def boots(self, boots, before=FRIDAY):
        """`boots`: (clock, whether it runs, what it says after the heading).
        Only a boot that runs writes the record, which is then its run."""
        program = self.copy()
        self.write("weekrun.DAT", before)
        echo = b"mon,w,/n0900-1400,echo ran >> " + self.marker.encode()
        record_now, runs = before, 0
        for clock, runs_it, said in boots:
            out, status = self.run_at(program, [*self.LINE, *self.command()], clock)
            day = time.strptime(clock, "%Y-%m-%d %H:%M:%S")
            time_line = time.strftime("%a %b %d %H:%M:%S %Y", day).lower().encode()
            self.assertEqual(out, heading(time_line, echo) + said, clock)
            self.assertEqual(status, 0 if runs_it else 1, clock)
            if runs_it:
                runs += 1
                record_now = record(*time.strftime("%a %d %b %H %M %Y", day).lower().split())
            self.assertEqual(self.launches(), runs, clock)
            self.assertEqual(self.read("weekrun.DAT"), record_now, clock)

    def test_a_machine_on_tuesdays_and_thursdays_runs_it_on_each_tuesday(self):
        self.boots([("1991-06-04 08:00:00", True, b""),
                    ("1991-06-06 08:00:00", False, RAN_THIS_WEEK),
                    ("1991-06-11 08:00:00", True, b""),
                    ("1991-06-13 08:00:00", False, RAN_THIS_WEEK),
                    ("1991-06-18 17:30:00", True, b"")])

    def test_a_machine_on_every_day_runs_it_on_each_monday(self):
        self.boots([(f"1991-06-{day:02} 08:00:00", day in (3, 10), b"" if day in (3, 10)
                     else RAN_THIS_WEEK) for day in range(3, 17)])

    def test_mondays_inside_the_range_run_it_at_the_first_boot_outside(self):
        self.boots([("1991-06-03 09:30:00", False, RESTRICTED),
                    ("1991-06-03 13:59:00", False, RESTRICTED),
                    ("1991-06-04 10:00:00", False, RESTRICTED),
                    ("1991-06-04 14:00:00", True, b""),
                    ("1991-06-04 14:01:00", False, RAN_THIS_WEEK)])

    def test_a_clock_set_back_never_runs_it_twice(self):
        self.boots([("1991-06-12 08:00:00", True, b""),
                    ("1991-06-03 08:00:00", False, RAN_THIS_WEEK),
                    ("1991-06-10 08:00:00", False, RAN_THIS_WEEK),
                    ("1991-06-16 23:59:00", False, RAN_THIS_WEEK),
                    ("1991-06-17 00:00:00", True, b"")])


class Dates(Workspace):
    def test_every_real_date_launches(self):
        program = self.copy()
        for clock, line in (("1991-06-02 12:00:00", b"sun jun 02 12:00:00 1991"),
                            ("1991-06-08 12:00:00", b"sat jun 08 12:00:00 1991"),
                            ("1991-01-01 00:00:00", b"tue jan 01 00:00:00 1991"),
                            ("1991-07-01 00:59:59", b"mon jul 01 00:59:59 1991")):
            with self.subTest(clock=clock):
                out, status = self.run_at(program, ["all", "0", "/none"], clock)
                self.assertEqual(status, 0, out)
                self.assertIn(b"\n" + line + b"\nall,0,/none,\n", out)

    def test_a_clock_at_the_epoch_or_past_four_digit_years_is_read_whole(self):
        program = self.copy()
        incorrect_year = (b"\n\n    Your computer's clock has an incorrect year."
                          b"\n\n    Please check the Date and Time of the Computer's clock."
                          b"\n\n    Program WEEKRUN halted. \n\n")
        # faketime reads no five-digit year; it takes seconds since the epoch.
        # A second before the epoch is the value time() fails with: a clock
        # like any other all the same.
        for clock, line, status, tail in (
                ("0", b"thu jan 01 00:00:00 1970", 1, incorrect_year),
                ("1969-12-31 23:59:59", b"wed dec 31 23:59:59 1969", 1, incorrect_year),
                ("1969-12-31 23:59:58", b"wed dec 31 23:59:58 1969", 1, incorrect_year),
                ("253407949500", b"mon mar 06 09:05:00 10000", 0, NOT_FOUND)):
            with self.subTest(clock=clock):
                if os.path.exists(program + ".DAT"):
                    os.unlink(program + ".DAT")
                seconds = {} if "-" in clock else {"FAKETIME_FMT": "%s"}
                out, got = self.run_at(program, ["all", "0", "/none"], clock, env=seconds)
                self.assertEqual((out, got), (heading(line, b"all,0,/none,") + tail, status))
        self.assertEqual(self.read("weekrun.DAT"), record("mon", "06", "mar", "09", "05", "10000"))


class Launch(Workspace):
    def test_the_commands_status_becomes_the_exit_status(self):
        program = self.copy()
        # A command killed by a signal ends the run's process by it, which a
        # shell shows as 128 + N.
        cases = [(["exit", "3"], 3), (["true"], 0), ([], 0), (["no-such-command-here"], 127),
                 (["kill", "-TERM", "$$"], -15)]
        for command, expected in cases:
            with self.subTest(command=command):
                out, status = self.run_at(program, ["all", "0", "/none", *command],
                                          MONDAY_0815, command_may_complain=True)
                self.assertEqual(status, expected, out)

    def test_the_command_gets_the_environment_weekrun_got(self):
        program = self.copy()
        given = {"JOB_SETTING": "two words=and more", "HOME": self.dir, "PATH": "/usr/bin:/bin",
                 "LANG": "C"}
        _, status = self.run_at(program, ["all", "0", "/none", f"env > {self.path('env')}"],
                                MONDAY_0815, env=given)
        self.assertEqual(status, 0)
        seen = dict(line.split("=", 1) for line in self.read("env").decode().splitlines()
                    if "=" in line)
        for name, value in given.items():
            with self.subTest(name=name):
                self.assertEqual(seen.get(name), value)

    def test_case_and_arguments_reach_the_shell_as_typed(self):
        program = self.copy()
        script = self.path("Backup.sh")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%s|" "$@" > "$(dirname "$0")/args"\n')
        os.chmod(script, 0o755)
        out, status = self.run_at(program, ["ALL", "0", "/NONE", script, "-R", "'two words'"],
                                  MONDAY_0815)
        self.assertEqual(status, 0)
        self.assertIn(b"all,0,/none," + script.encode() + b" -R 'two words'\n", out)
        self.assertEqual(self.read("args"), b"-R|two words|")

    def test_our_output_comes_first_when_standard_output_is_a_file(self):
        program = self.copy()
        log = self.path("boot.log")
        with open(log, "wb") as f:
            process = self.start(program, ["all", "0", "/none", "echo", "from-the-command"],
                                 MONDAY_0815, stdout=f, stderr=subprocess.STDOUT)
            self.assertEqual(process.wait(timeout=60), 0)
        with open(log, "rb") as f:
            self.assertEqual(
                f.read(),
                heading(b"mon jun 03 08:15:42 1991", b"all,0,/none,echo from-the-command")
                + NOT_FOUND + b"from-the-command\n")

    def test_parameters_of_any_bytes(self):
        program = self.copy()
        odd = ["", "\x01\x7f", "\u00e9t\u00e9", "x" * 100000, "/n09\t0-1400"]
        for parameter in odd:
            for position in range(3):
                parameters = ["all", "0", "/none"]
                parameters[position] = parameter
                _, status = self.run_at(program, parameters, MONDAY_0815)
                self.assertIn(status, (0, 1, 255))


if __name__ == "__main__":
    main(sys.argv)
