"""--check as an administrator meets it: each answer is what the boot it
names then does, in states a plain look cannot judge (the next run's save,
another account's job, a missing program, a change to summer time, a record
that is no date, chattr flags, a full file system), and it touches nothing,
the record's access time included."""

import calendar
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from harness import FRIDAY, LAUNCHER, LIBFAKETIME, main
from hostile import DAEMON, MONDAY, OTHER_USER, TODAY, Hostile, as_other_user, state
from program_texts import VERSION


def chattr(flag, path):
    """Sets a chattr flag; False where the file system keeps none."""
    return subprocess.run(["chattr", flag, path], capture_output=True,
                          check=False).returncode == 0


class Check(Hostile):
    def check(self, line, clock=MONDAY, **kwargs):
        out, status = self.run_at(self.program, ["--check", *line], clock, **kwargs)
        return out.decode(), status

    def boot(self, line, clock=MONDAY, **kwargs):
        return self.run_at(self.program, line, clock, **kwargs)

    def test_a_next_run_whose_save_would_fail_is_a_failure_now(self):
        """An account that may read its job's files but not write the
        directory: the boot now writes nothing, the next one cannot save."""
        for name in ("weekrun.DAT", "weekrun.DAT.lock"):
            self.write(name, FRIDAY if name.endswith("DAT") else b"")
            os.chown(self.path(name), OTHER_USER, OTHER_USER)
            os.chmod(self.path(name), 0o600)
        os.chmod(self.dir, 0o755)
        self.launcher = as_other_user("env", f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER)
        line = ["all", "0", "/n2200-0700", "true"]
        before = state(self.dir)
        out, status = self.check(line, "1991-06-03 23:59:00", env={"LD_PRELOAD": ""})
        self.assertEqual(status, 255, out)
        self.assertIn("A boot now (mon jun 03 1991 23:59 UTC) would not run it: inside the hours "
                      "it must not run.\nThe next boot that would run it: the first at or after "
                      "tue jun 04 1991 07:00 UTC, in 7 h 1 min.\nThat boot would fail: Cannot "
                      "write the data file " + self.data + ": " + self.data +
                      ".tmp: Permission denied.  Program WEEKRUN halted.\n", out)
        self.assertEqual(state(self.dir), before)
        out, status = self.boot(line, "1991-06-04 07:00:00", env={"LD_PRELOAD": ""})
        self.assertEqual(status, 255, out)

    def test_a_missing_program_fails_and_a_shell_line_is_not_judged(self):
        missing = self.path("sbin/clean-tmp")
        out, status = self.check(["all", "1", "/none", missing])
        self.assertEqual(status, 255, out)
        self.assertTrue(out.endswith(
            "A boot now (mon jun 03 1991 08:15 UTC) would fail: the command's program " + missing +
            " is not there (the shell would end with 127, and the day would be counted).\n"), out)
        # What the check foresaw: the shell's 127, and the day counted.
        _, status = self.boot(["all", "1", "/none", missing], command_may_complain=True)
        self.assertEqual(status, 127)
        self.assertEqual(self.read("weekrun.DAT"), TODAY)

        os.makedirs(self.path("sbin"))
        with open(missing, "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(missing, 0o755)
        out, status = self.check(["all", "0", "/none", missing])
        self.assertEqual(status, 0, out)
        self.assertIn("A boot would start " + missing + ".\n", out)
        out, status = self.check(["all", "0", "/none", "test", "-x", missing, "&&", missing])
        self.assertEqual(status, 0, out)
        self.assertIn("The shell runs the command line itself (a builtin or shell syntax): its "
                      "program is not judged.\n", out)

    def test_a_program_that_cannot_be_executed_is_said_as_the_shell_meets_it(self):
        """A file of mode 0644 and a directory as the command's program: the
        check says what the shell then does (126), and the boot does it."""
        noexec = self.path("noexec.sh")
        with open(noexec, "w") as f:
            f.write("#!/bin/sh\necho ran\n")
        os.chmod(noexec, 0o644)
        os.mkdir(self.path("jobs"))
        for program, words in ((noexec, "is not executable"), (self.path("jobs"), "is a directory")):
            with self.subTest(program=program):
                out, status = self.check(["all", "0", "/none", program])
                self.assertEqual(status, 255, out)
                self.assertTrue(out.endswith(
                    "A boot now (mon jun 03 1991 08:15 UTC) would fail: the command's program " +
                    program + " " + words + " (the shell would end with 126, and the day would "
                    "be counted).\n"), out)
                _, status = self.boot(["all", "0", "/none", program], command_may_complain=True)
                self.assertEqual(status, 126)
                self.assertEqual(self.read("weekrun.DAT"), TODAY)

    def at_instant(self, tz, utc):
        """The clock and zone of an instant given in UTC, as faketime takes
        it: a local time in the repeated hour would be either pass."""
        epoch = calendar.timegm(time.strptime(utc, "%Y-%m-%d %H:%M"))
        return f"@{epoch}", {"TZ": tz, "FAKETIME_FMT": "%s"}

    def test_the_zone_shown_is_that_of_the_very_minute_in_the_repeated_hour(self):
        """At each zone's autumn change, the first pass of the repeated hour
        is shown in summer time, as date shows it."""
        for tz, utc in (("Europe/Berlin", "2027-10-31 00:30"), ("Europe/London", "2027-10-31 00:30"),
                        ("Australia/Sydney", "2027-04-03 15:30"),
                        ("America/New_York", "2027-11-07 05:16")):
            with self.subTest(tz=tz):
                clock, env = self.at_instant(tz, utc)
                shown = subprocess.run(["date", "+%a %b %d %Y %H:%M %Z"], capture_output=True,
                                       text=True, check=True,
                                       env=dict(os.environ, LD_PRELOAD=LIBFAKETIME, FAKETIME=clock,
                                                **env)).stdout.strip().lower()
                out, status = self.check(["all", "0", "/none", "true"], clock, env=env)
                self.assertEqual(status, 0, out)
                zone = shown.rsplit(" ", 1)[1].upper()
                self.assertIn(f"A boot now ({shown.rsplit(' ', 1)[0]} {zone}) would run it.", out)

    def test_the_next_run_in_the_repeated_hour_is_the_first_in_real_time(self):
        """01:16 EDT on the day New York's clocks go back: a line whose range
        starts at 01:00 runs at 01:00 EST, 44 minutes later, and not in the
        minute before it (01:59 EDT)."""
        line = ["sun", "0", "/n0100-1400"]
        clock, env = self.at_instant("America/New_York", "2027-11-07 05:16")
        out, status = self.check([*line, "true"], clock, env=env)
        self.assertEqual(status, 0, out)
        self.assertTrue(out.endswith("The next boot that would run it: the first at or after sun "
                                     "nov 07 2027 01:00 EST, in 44 min.\n"), out)
        for utc, runs in (("2027-11-07 05:59", False), ("2027-11-07 06:00", True)):
            clock, env = self.at_instant("America/New_York", utc)
            _, status = self.boot([*line, *self.command()], clock, env=env)
            self.assertEqual((status, self.launches()), (0, 1) if runs else (1, 0), utc)

    def test_the_next_run_across_a_change_to_summer_time_is_a_minute_that_comes(self):
        if not os.path.exists("/usr/share/zoneinfo/Europe/Berlin"):
            self.skipTest("no time zone data for Europe/Berlin (tzdata)")
        self.write("weekrun.DAT", FRIDAY)
        out, status = self.check(["sun", "1", "/n0100-0230", "true"], "2027-03-28 01:30:00",
                                 env={"TZ": "Europe/Berlin"})
        self.assertEqual(status, 0, out)
        self.assertIn("A boot now (sun mar 28 2027 01:30 CET) would not run it: inside the hours "
                      "it must not run.\nThe next boot that would run it: the first at or after "
                      "sun mar 28 2027 03:00 CEST, in 30 min.\n", out)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_a_next_run_the_system_cannot_place_is_a_minute_that_comes(self):
        """Where time_t has 32 bits, mktime cannot place a minute past
        2038-01-19 03:14:07 UTC (preloads/seldom_failing_calls.c): the next
        run is kept, its distance counted on the clock, its zone unnamed."""
        library = self.preload("seldom_failing_calls")
        out, status = self.check(["all", "0", "/n0000-0400", "true"], "2038-01-19 02:00:00",
                                 env={"LD_PRELOAD": f"{library} {LIBFAKETIME}",
                                      "MKTIME": "32-bit"})
        self.assertEqual(status, 0, out)
        self.assertTrue(out.endswith(
            "A boot now (tue jan 19 2038 02:00 UTC) would not run it: inside the hours it must "
            "not run.\nThe next boot that would run it: the first at or after tue jan 19 2038 "
            "04:00, in 2 h.\n"), out)

    def test_every_byte_it_shows_is_made_visible_and_the_boot_keeps_its_own(self):
        """A job's name and command of control bytes, and a lock of another
        account so that a reason names the path: the check prints no byte
        raw but its own line ends; the boot's texts stay as they are."""
        name = b"j\x1b[31m\nFAKE\x07\xff\xfe"
        job = os.path.join(os.fsencode(self.dir), name)
        os.symlink(os.fsencode(self.program), job)
        with open(job + b".DAT.lock", "wb"):
            pass
        os.chown(job + b".DAT.lock", OTHER_USER, OTHER_USER)
        command = b"echo \x1b[2J\x1b]0;owned\x07"
        checked, status = self.run_at(job, [b"--check", b"all", b"0", b"/none", command], MONDAY)
        self.assertEqual(status, 255, checked)
        shown = name.replace(b"\x1b", b"\\x1b").replace(b"\n", b"\\x0a").replace(
            b"\x07", b"\\x07").replace(b"\xff", b"\\xff").replace(b"\xfe", b"\\xfe")
        self.assertIn(b'Runs "echo \\x1b[2J\\x1b]0;owned\\x07" every day', checked)
        self.assertIn(shown + b".DAT.lock: a file that belongs to another user.", checked)
        self.assertEqual([b for b in checked if (b < 0x20 and b != 0x0a) or b >= 0x7f], [],
                         checked)
        self.assertEqual(checked.count(b"\n"), 2, checked)  # the meaning, the boot
        booted, status = self.run_at(job, [b"all", b"0", b"/none", command], MONDAY)
        self.assertEqual(status, 255, booted)
        self.assertIn(b": " + job + b".DAT.lock: a file that belongs to another user.", booted)

    def test_a_version_query_on_another_day_names_no_next_run(self):
        """It runs nothing on any day: there is no next boot to name."""
        self.write("weekrun.DAT", FRIDAY)
        out, status = self.check(["tue", "v", "/none"])
        self.assertEqual((out, status), ("Prints the version on Tuesdays and runs nothing.\n"
                                         "The last counted boot: fri may 31 1991 17:02.\n"
                                         "A boot now (mon jun 03 1991 08:15 UTC) would end with "
                                         "1: Not Tuesday.\n", 0))

    def test_a_record_that_is_no_date_is_named_so(self):
        self.write("weekrun.DAT", b"garbage\x1b[31m\nzz\n")
        out, status = self.check(["all", "1", "/none", "true"])
        self.assertEqual(status, 0, out)
        self.assertIn("The record " + self.data + " holds no date (garbage\\x1b[31m zz): a boot "
                      "counts it as no run.\n", out)
        out, status = self.boot(["all", "1", "/none", *self.command()])
        self.assertEqual((status, self.launches()), (0, 1), out)

    def test_flags_the_kernel_keeps_are_judged_as_the_boot_meets_them(self):
        self.write("weekrun.DAT", FRIDAY)
        self.write("weekrun.DAT.lock", b"")
        os.chmod(self.path("weekrun.DAT.lock"), 0o644)
        if not chattr("+i", self.data):
            self.skipTest("this file system keeps no chattr flags")
        chattr("-i", self.data)
        cases = (("+i", "weekrun.DAT", "write"), ("+a", "weekrun.DAT", "write"),
                 ("+i", "weekrun.DAT.lock", "lock"), ("+a", ".", "write"), ("+i", ".", "write"))
        for flag, name, step in cases:
            with self.subTest(flag=flag, name=name):
                os.chmod(self.path("weekrun.DAT.lock"), 0o644)  # as made by hand
                self.assertTrue(chattr(flag, self.path(name)))
                try:
                    out, status = self.check(["all", "0", "/none", "true"])
                    booted, boot_status = self.boot(["all", "0", "/none", "true"])
                finally:
                    chattr(flag.replace("+", "-"), self.path(name))
                self.assertEqual((status, boot_status), (255, 255), out)
                # The reason the boot then gives, word for word.
                reason = booted.decode().strip().splitlines()[-1].strip()
                self.assertTrue(reason.startswith(f"Cannot {step} the data file {self.data}: "),
                                booted)
                self.assertIn("Operation not permitted", reason)
                self.assertTrue(out.endswith(" would fail: " + reason + "\n"), out)
                # Known before any file is made: a boot leaves nothing behind.
                self.assertEqual([n for n in os.listdir(self.dir) if ".tmp" in n], [])

    def test_a_full_file_system_is_a_failure_now(self):
        """The job's name is a link on a small tmpfs with no block, or no
        inode, left."""
        for options, fill in (("size=256k", 'cat /dev/zero > "$0/fill"'),
                              ("nr_inodes=32", 'i=0; while touch "$0/$i"; do i=$((i+1)); done')):
            with self.subTest(options):
                out, statuses = self.on_a_tmpfs(
                    options, f'ln -s "$1" "$0/job" && ({fill}) 2>/dev/null', "all 0 /none true")
                self.assertEqual(statuses, [255, 255], out)
                self.assertTrue(out.split(b"status ")[0].endswith(
                    b"No space left on device.  Program WEEKRUN halted.\n"), out)

    def on_a_tmpfs(self, options, set_up, line, *parameters, after=""):
        """Mounts a tmpfs in a mount namespace of its own, sets it up ($0 is
        the tmpfs, $1 the program, then `parameters`), checks and boots
        `line` of its job "$0/job", and runs `after`; gives the output, each
        status there as "status N", and the statuses."""
        job = f'{" ".join(LAUNCHER)} "$0/job"'
        script = (f'mount -t tmpfs -o {options} weekrun "$0" || exit; {set_up}; '
                  f'{job} --check {line}; echo "status $?"; {job} {line}; echo "status $?"; '
                  f'{after}')
        place = tempfile.mkdtemp(dir=self.dir)
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY)
        run = subprocess.run(["unshare", "-m", "sh", "-c", script, place, self.program,
                              *parameters], env=env, capture_output=True, timeout=60, check=False)
        if b"status" not in run.stdout:
            self.skipTest("no tmpfs can be mounted here: " + run.stderr.decode())
        return run.stdout, [int(s) for s in re.findall(rb"status (\d+)\n", run.stdout)]

    def test_a_lock_others_can_open_on_a_volume_that_takes_no_change(self):
        """Making a lock private needs no room but a volume that may change:
        on a full one the boot goes on (inside the hours it must not run,
        where it writes nothing; the next boot's save is what fails), on a
        read-only one it fails."""
        lock = ('printf "%s" "$2" > "$0/job.DAT" && : > "$0/job.DAT.lock" && '
                'chmod 644 "$0/job.DAT.lock" && ln -s "$1" "$0/job"')
        for name, change, statuses, mode in (
                ("full", '(cat /dev/zero > "$0/fill"; true) 2>/dev/null', [255, 1], "600"),
                ("read-only", 'mount -o remount,ro "$0"', [255, 255], "644")):
            with self.subTest(name):
                out, said = self.on_a_tmpfs("size=256k", f'{lock} && {change}',
                                            "all 0 /n0000-2359 true", TODAY.decode(),
                                            after='stat -c "mode %a" "$0/job.DAT.lock"')
                checked = out.split(b"status ")[0]
                self.assertEqual(said, statuses, out)
                self.assertTrue(out.endswith(f"mode {mode}\n".encode()), out)
                if name == "read-only":
                    self.assertIn(b"would fail: Cannot lock the data file", checked)
                    self.assertIn(b"it cannot be made private: Read-only file system", checked)
                else:
                    self.assertIn(b"would not run it: inside the hours", checked)

    @unittest.skipIf(LAUNCHER, "a native library cannot be preloaded into an emulated program")
    def test_room_on_the_volume_is_judged_as_the_kernel_gives_it(self):
        """What the volume says of its room (preloads/seldom_failing_calls.c):
        root may use the blocks and inodes kept for it and other accounts
        may not; a volume that counts no inodes makes them as it goes; one
        that cannot say leaves the answer to the boot's own write."""
        library = self.preload("seldom_failing_calls")
        os.chown(self.dir, DAEMON, DAEMON)
        for said, account, status in (("fails", 0, 0), ("fails", DAEMON, 0),
                                      ("reserved-only", 0, 0), ("reserved-only", DAEMON, 255),
                                      ("uncounted-inodes", 0, 0),
                                      ("uncounted-inodes", DAEMON, 0)):
            with self.subTest(said, account=account):
                preload = f"{library} {LIBFAKETIME}"
                self.launcher = LAUNCHER
                if account:  # the preloads go in past setpriv
                    self.launcher = as_other_user("env", f"LD_PRELOAD={preload}", *LAUNCHER,
                                                  account=account)
                    preload = ""
                out, checked = self.check(["all", "0", "/none", "true"],
                                          env={"LD_PRELOAD": preload, "STATVFS": said})
                self.assertEqual(checked, status, out)
                self.assertEqual("No space left on device" in out, status == 255, out)
                self.assertFalse(os.path.exists(self.data))

    @unittest.skipIf(LAUNCHER, "an emulator would not be set-user-ID")
    @unittest.skipIf("ASAN_OPTIONS" in os.environ,
                     "the sanitizers' leak check cannot run in a set-user-ID program")
    def test_a_set_user_or_group_id_copy_is_judged_with_the_ids_a_boot_runs_with(self):
        """Started by a third account, a copy set-user-ID to the job's
        account, or set-group-ID to a group that alone may write the job's
        directory, checks with those ids, as its boot runs."""
        third = OTHER_USER + 2
        for kind, mode, owner, group, directory_mode, record_ids in (
                ("set-user-ID", 0o4755, OTHER_USER, OTHER_USER, 0o755, (OTHER_USER, third)),
                ("set-group-ID", 0o2755, 0, OTHER_USER + 1, 0o775, (third, OTHER_USER + 1))):
            with self.subTest(kind):
                job = self.path(kind)
                os.mkdir(job)
                program = self.copy(directory=job)
                os.chown(job, owner, group)
                os.chmod(job, directory_mode)  # only the job's ids may write here
                os.chown(program, owner, group)
                os.chmod(program, mode)
                os.chmod(self.dir, 0o755)
                as_third = ["setpriv", f"--reuid={third}", f"--regid={third}", "--clear-groups"]
                check = subprocess.run([*as_third, program, "--check", "all", "0", "/none",
                                        "true"], capture_output=True, timeout=20, check=False)
                self.assertEqual(check.returncode, 0, check.stdout)
                boot = subprocess.run([*as_third, program, "all", "0", "/none", "true"],
                                      capture_output=True, timeout=20, check=False)
                self.assertEqual(boot.returncode, 0, boot.stdout)
                made = os.stat(os.path.join(job, "weekrun.DAT"))
                self.assertEqual((made.st_uid, made.st_gid), record_ids)

    def test_the_record_is_read_without_moving_its_access_time(self):
        self.write("weekrun.DAT", FRIDAY)
        os.utime(self.data, (1_000_000, 2_000_000))  # older than its change: relatime would move it
        out, status = self.check(["all", "1", "/none", "true"])
        self.assertEqual(status, 0, out)
        self.assertEqual(os.stat(self.data).st_atime, 1_000_000)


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
                 b"The last counted boot: mon jun 03 1991 08:15.\n")
        said = {
            "root": ((meaning + b"The last counted boot: mon jun 03 1991 08:15.\n" + shell +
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

    def foretold(self, name, set_up, account=None, line=("all", "1", "/none")):
        """Sets up, checks and boots, as root or as `account`; gives what the
        check said."""
        with self.subTest(name, account=account):
            self.dir = tempfile.mkdtemp(prefix="weekrun-e2e-", dir=self.parent)
            self.addCleanup(shutil.rmtree, self.dir, True)
            self.marker = os.path.join(self.dir, "ran")
            self.program = self.copy()
            self.data = self.path("weekrun.DAT")
            os.chmod(self.dir, 0o755)
            self.account = account
            set_up(self)
            env = None
            self.launcher = LAUNCHER
            if account:
                self.launcher = as_other_user("env", f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER,
                                              account=account)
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
        # One argument past the kernel's 128 KiB: the shell's line.
        self.assertIn(b"would fail: Cannot start the command processor /bin/sh: Argument list "
                      b"too long.", self.foretold(
                          "a line past the system's limit for one argument", lambda t: None,
                          line=("all", "0", "/none", "echo", *map(str, range(1, 30001)))))
        weekly = ("mon", "w", "/none")
        self.assertIn(b"it ran this week already", self.foretold(
            "once a week, run today", todays_record, line=weekly))
        self.assertIn(b"would run it.", self.foretold(
            "once a week, last run last week", lambda t: t.write("weekrun.DAT", FRIDAY),
            line=weekly))
        self.assertIn(b"later than now", self.foretold(
            "once a week, a run after now", lambda t: t.write(
                "weekrun.DAT", b"wed\n12\njun\n09\n00\n1991\n"), line=weekly))
        self.assertIn(b"would run it.", self.foretold(
            "once a week, not run since last week's day", lambda t: t.write(
                "weekrun.DAT", b"sat\n01\njun\n23\n59\n1991\n"), line=("sun", "w", "/none")))
        # A service account of the lowest number is no root either.
        for account in (DAEMON, OTHER_USER):
            self.foretold_as_a_normal_account(account)

    def foretold_as_a_normal_account(self, account):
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

        # In root's sticky directory (as /tmp): the account's own record can
        # be replaced there, root's cannot.
        def in_roots_sticky_directory(t, record_owner):
            jobs = t.path("jobs")
            os.mkdir(jobs)
            os.chmod(jobs, 0o1777)
            shutil.move(t.program, os.path.join(jobs, "weekrun"))
            t.program = os.path.join(jobs, "weekrun")
            with open(t.program + ".DAT", "wb") as f:
                f.write(FRIDAY)
            os.chmod(t.program + ".DAT", 0o644)
            os.chown(t.program + ".DAT", record_owner, record_owner)
            with open(t.program + ".DAT.lock", "wb"):
                pass
            os.chmod(t.program + ".DAT.lock", 0o600)
            os.chown(t.program + ".DAT.lock", t.account, t.account)

        # A lock others can open, in the account's own directory: its own is
        # made private, root's cannot be.
        def open_lock_in_own_directory(t, lock_owner):
            t.write("weekrun.DAT.lock", b"")
            os.chmod(t.path("weekrun.DAT.lock"), 0o644)
            os.chown(t.path("weekrun.DAT.lock"), lock_owner, lock_owner)

        self.assertIn(b": Permission denied.", self.foretold(
            "no lock, a directory it cannot write", program_in_roots_directory,
            account=account))
        self.assertIn(b".lock: Permission denied.", self.foretold(
            "root's private lock", roots_private_lock, account=account))
        checked = self.foretold("its own record in root's sticky directory",
                                lambda t: in_roots_sticky_directory(t, t.account),
                                account=account)
        # The account's own job: no note of whose answer it is.
        self.assertEqual(checked, b'Runs "echo ran >> ' + self.marker.encode() + b'" every day, '
                         b"on the first boot of the day, at any hour.\n"
                         b"The last counted boot: fri may 31 1991 17:02.\n"
                         b"The shell runs the command line itself (a builtin or shell syntax): "
                         b"its program is not judged.\n"
                         b"A boot now (mon jun 03 1991 08:15 UTC) would run it.\n")
        self.assertIn(b": Operation not permitted.", self.foretold(
            "root's record in root's sticky directory",
            lambda t: in_roots_sticky_directory(t, 0), account=account))
        self.assertIn(b"would run it.", self.foretold(
            "its own open lock in its own directory",
            lambda t: open_lock_in_own_directory(t, t.account), account=account))
        self.assertIn(b"it cannot be made private: Operation not permitted", self.foretold(
            "root's open lock in its own directory",
            lambda t: open_lock_in_own_directory(t, 0), account=account))
        # Inside the not-time range nothing is written, but a missing record
        # is still made: in a directory the account cannot write, that fails.
        self.assertIn(b"would fail: Cannot", self.foretold(
            "inside the range, no record", program_in_roots_directory, account=account,
            line=("all", "0", "/n0000-2359")))


if __name__ == "__main__":
    main(sys.argv)
