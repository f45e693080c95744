"""The start-up recipes under examples/, run as they stand, with only their
paths moved into a temporary directory."""

import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import unittest

from harness import (BOOTED_EARLIER, FRIDAY, LAUNCHER, LIBFAKETIME, RESTRICTED, Workspace,
                     main, record)

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
FRIDAY_0800 = "1991-06-07 08:00:00"
NATIVE = not LAUNCHER  # the recipes start the program by its own path


def example(*parts):
    with open(os.path.join(EXAMPLES, *parts)) as f:
        return f.read()


@unittest.skipUnless(NATIVE, "the recipes run the program directly")
class Recipe(Workspace):
    def setUp(self):
        super().setUp()
        self.bin = self.path("bin")
        self.copy(directory=self.bin)

    def job(self, name, marker):
        """A job script that leaves a line in `marker` when it runs."""
        path = self.path(name)
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\necho {name} >> {self.path(marker)}\n")
        os.chmod(path, 0o755)
        return path

    def lines(self, name):
        path = self.path(name)
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().split()

    def environment(self, clock, **extra):
        return dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=clock, **extra)

    def sh(self, script, clock, **kwargs):
        return subprocess.run(["sh", "-e", script], env=self.environment(clock), timeout=60,
                              capture_output=True, check=False, **kwargs)


class RcLocal(Recipe):
    def setUp(self):
        super().setUp()
        text = example("rc.local", "rc.local")
        text = text.replace("/usr/local/bin/", self.bin + "/")
        text = text.replace("/usr/local/sbin/clean-tmp", self.job("clean", "jobs"))
        text = text.replace("/usr/local/sbin/backup", self.job("backup", "jobs"))
        text = text.replace("/usr/local/sbin/scan", self.job("scan", "jobs"))
        text = text.replace("/var/log/weekrun.log", self.path("weekrun.log"))
        # What follows the jobs in a real rc.local, before its exit.
        text = text.replace("\nexit 0\n", f"\necho reached >> {self.path('jobs')}\nexit 0\n")
        self.script = self.path("rc.local")
        with open(self.script, "w") as f:
            f.write(text)
        for link in ("weekrun-clean", "weekrun-backup", "weekrun-scan"):
            os.symlink("weekrun", os.path.join(self.bin, link))

    def test_each_job_runs_on_its_own_first_boot_and_the_script_goes_on(self):
        first = self.sh(self.script, FRIDAY_0800)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(self.lines("jobs"), ["clean", "backup", "scan", "reached"])
        self.assertEqual(sorted(f for f in os.listdir(self.bin) if f.endswith(".DAT")),
                         ["weekrun-backup.DAT", "weekrun-clean.DAT", "weekrun-scan.DAT"])

        second = self.sh(self.script, "1991-06-07 10:00:00")
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(self.lines("jobs"), ["clean", "backup", "scan", "reached", "reached"])
        # Quiet: the log holds each job's one-line reason, and nothing else.
        with open(self.path("weekrun.log"), "rb") as f:
            self.assertEqual(f.read(), b"System booted earlier today.  Boot continuing\n" * 2 +
                             b"Command ran earlier this week.  Boot continuing\n")

    @unittest.skipUnless(shutil.which("logrotate") or os.path.exists("/usr/sbin/logrotate"),
                         "logrotate is not installed")
    def test_the_log_turns_with_logrotate_and_a_new_one_is_written(self):
        text = example("rc.local", "logrotate").replace("/var/log/weekrun.log",
                                                         self.path("weekrun.log"))
        config = self.path("logrotate.conf")
        with open(config, "w") as f:
            f.write(text)
        self.assertEqual(self.sh(self.script, FRIDAY_0800).returncode, 0)
        self.assertEqual(self.sh(self.script, "1991-06-07 10:00:00").returncode, 0)
        logrotate = shutil.which("logrotate") or "/usr/sbin/logrotate"
        turned = subprocess.run([logrotate, "--force", "--state", self.path("state"), config],
                                capture_output=True, timeout=30, check=False)
        self.assertEqual(turned.returncode, 0, turned.stderr)
        self.assertTrue(os.path.exists(self.path("weekrun.log.1.gz")))
        self.assertEqual(self.sh(self.script, "1991-06-07 11:00:00").returncode, 0)
        with open(self.path("weekrun.log"), "rb") as f:
            self.assertEqual(f.read(), b"System booted earlier today.  Boot continuing\n" * 2 +
                             b"Command ran earlier this week.  Boot continuing\n")

    def test_the_weekly_scan_runs_once_a_week_on_a_machine_off_on_mondays(self):
        """Booted on Tuesdays and Thursdays only, and once inside the range."""
        for clock, scans in (("1991-06-04 10:00:00", 0), ("1991-06-04 18:00:00", 1),
                             ("1991-06-06 08:00:00", 1), ("1991-06-11 08:00:00", 2),
                             ("1991-06-13 08:00:00", 2)):
            run = self.sh(self.script, clock)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(self.lines("jobs").count("scan"), scans, clock)
        with open(os.path.join(self.bin, "weekrun-scan.DAT"), "rb") as f:
            self.assertEqual(f.read(), record("tue", "11", "jun", "08", "00", "1991"))

    def logged(self):
        """What the recipe handed to the system log, through a stand-in logger."""
        return self.lines("logged") and open(self.path("logged")).read().splitlines()

    def sh_logging(self, clock):
        tools = self.path("tools")
        os.makedirs(tools, exist_ok=True)
        with open(os.path.join(tools, "logger"), "w") as f:
            f.write(f'#!/bin/sh\necho "$*" >> {self.path("logged")}\n')
        os.chmod(os.path.join(tools, "logger"), 0o755)
        return subprocess.run(["sh", "-e", self.script], timeout=60, capture_output=True,
                              check=False, env=dict(self.environment(clock),
                                                    PATH=tools + ":" + os.environ["PATH"]))

    def test_a_job_not_due_is_silent_and_a_failure_reaches_the_system_log(self):
        self.assertEqual(self.sh_logging(FRIDAY_0800).returncode, 0)
        self.assertEqual(self.sh_logging("1991-06-07 10:00:00").returncode, 0)
        self.assertEqual(self.logged(), [], "a job that is not due logs nothing")
        # weekrun cannot do its own work for one job: the next still runs.
        os.unlink(os.path.join(self.bin, "weekrun-clean.DAT"))
        os.mkdir(os.path.join(self.bin, "weekrun-clean.DAT"))
        run = self.sh_logging("1991-06-14 08:00:00")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.lines("jobs"), ["clean", "backup", "scan", "reached", "reached",
                                              "backup", "scan", "reached"])
        logged = self.logged()
        self.assertEqual(len(logged), 1, logged)
        self.assertTrue(logged[0].startswith(
            f"-p daemon.err -t weekrun {self.bin}/weekrun-clean ended with 255: Cannot use the "
            f"data file {self.bin}/weekrun-clean.DAT: not a regular file."), logged)


    def test_a_mistyped_line_is_logged_by_the_words_that_name_its_fault(self):
        """Each job's own output: the line logged is never another job's."""
        line = f"job {self.bin}/weekrun-clean --quiet all 1 /none "
        for mistyped, fault in (("all 1 /n0900-14OO ", "Invalid TIME parameter."),
                                ("mnday 1 /none ", "Invalid day parameter."),
                                ("all #", "Insufficient number of parameters.")):
            with self.subTest(mistyped):
                with open(self.script) as f:
                    text = f.read()
                self.assertIn(line, text)
                with open(self.path("typo.sh"), "w") as f:
                    f.write(text.replace(line, f"job {self.bin}/weekrun-clean --quiet {mistyped}"))
                self.script, script = self.path("typo.sh"), self.script
                if os.path.exists(self.path("logged")):
                    os.unlink(self.path("logged"))
                run = self.sh_logging(FRIDAY_0800)
                self.script = script
                self.assertEqual(run.returncode, 0, run.stderr)
                logged = self.logged()
                self.assertEqual(len(logged), 1, logged)
                self.assertTrue(logged[0].startswith(
                    f"-p daemon.err -t weekrun {self.bin}/weekrun-clean ended with 255: {fault}"),
                    logged)
                # The mistyped value is named, with the rest of the job's line
                # (a "#" starts the script's comment).
                typed = mistyped.split("#")[0].strip()
                self.assertIn(f" (the line: --quiet {typed}", logged[0])


class LoginScript(Recipe):
    def test_a_private_link_keeps_its_data_file_beside_it(self):
        user = 54321
        os.chmod(self.dir, 0o755)
        home = self.path("home")
        os.makedirs(os.path.join(home, "bin"))
        report = os.path.join(home, "bin", "weekly-report.sh")
        with open(report, "w") as f:
            f.write(f"#!/bin/sh\necho report >> {home}/reports\n")
        os.chmod(report, 0o755)
        for root, dirs, files in os.walk(home):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.chown(name, user, user)
        profile = os.path.join(home, ".profile")
        with open(profile, "w") as f:
            f.write(example("login", "profile"))

        def as_user():
            os.setgid(user)
            os.setuid(user)

        for clock in (FRIDAY_0800, "1991-06-07 09:00:00", "1991-06-14 08:00:00"):
            run = subprocess.run(["sh", profile],
                                 env=self.environment(clock, HOME=home,
                                                      PATH=self.bin + ":/usr/bin:/bin"),
                                 preexec_fn=as_user, cwd=home, timeout=60, capture_output=True,
                                 check=False)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(run.stderr, b"", "not due is silent")
        self.assertEqual(self.lines("home/reports"), ["report", "report"])
        link = os.path.join(home, ".local", "bin", "weekrun-report")
        self.assertTrue(os.path.islink(link))
        data = link + ".DAT"
        self.assertEqual(os.stat(data).st_uid, user)
        with open(data, "rb") as f:
            self.assertEqual(f.read(), record("fri", "14", "jun", "08", "00", "1991"))
        self.assertEqual(os.listdir(self.bin), ["weekrun"])
        # A failure of WEEKRUN's own shows at login, and the log says why.
        os.unlink(data)
        os.mkdir(data)
        run = subprocess.run(["sh", profile],
                             env=self.environment("1991-06-21 08:00:00", HOME=home,
                                                  PATH=self.bin + ":/usr/bin:/bin"),
                             preexec_fn=as_user, cwd=home, timeout=60, capture_output=True,
                             check=False)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, b"weekrun-report failed; ~/.weekrun.log says why\n")
        with open(os.path.join(home, ".weekrun.log"), "rb") as f:
            self.assertTrue(f.read().endswith(b": not a regular file.  Program WEEKRUN halted.\n"))


class SetUpAsInstalled(Recipe):
    """Each recipe's own set-up lines, run as written where the program is
    where a package puts it (/usr/bin/weekrun) or where a source install
    does (/usr/local/bin/weekrun): every link they make must reach it, and
    the check of the line must pass."""

    RECIPES = (("systemd", "weekly-scan.service"), ("rc.local", "rc.local"))

    def set_up_lines(self, text):
        return [line[1:].strip() for line in text.splitlines()
                if line.startswith("#   ") and ("ln -s" in line or " --check " in line)]

    def test_the_set_up_lines_make_links_that_reach_the_program_and_check_the_line(self):
        for installed in ("usr/bin", "usr/local/bin"):
            for recipe in self.RECIPES:
                with self.subTest(installed=installed, recipe=recipe[1]):
                    root = self.path("root-" + installed.replace("/", "-") + "-" + recipe[0])
                    os.makedirs(os.path.join(root, "usr/local/bin"), exist_ok=True)
                    self.copy(directory=os.path.join(root, installed))
                    lines = self.set_up_lines(example(*recipe))
                    self.assertTrue(any("ln -s" in line for line in lines), lines)
                    self.assertTrue(any("--check" in line for line in lines), lines)
                    script = "\n".join(line.replace("/usr/local/", root + "/usr/local/")
                                       for line in lines)
                    programs = sorted(set(re.findall(r"/usr/local/sbin/\S+", "\n".join(lines))))

                    def set_up(script=script):
                        return subprocess.run(
                            ["sh", "-ec", script], timeout=60, capture_output=True, check=False,
                            env=self.environment(FRIDAY_0800, PATH=os.path.join(root, installed) +
                                                 ":/usr/bin:/bin"))
                    if programs:
                        # Before the jobs' own programs are there, the check says so.
                        run = set_up()
                        self.assertEqual(run.returncode, 255, run.stdout + run.stderr)
                        self.assertIn(b"is not there (the shell would end with 127", run.stdout)
                        for program in programs:
                            path = root + program
                            os.makedirs(os.path.dirname(path), exist_ok=True)
                            with open(path, "w") as f:
                                f.write("#!/bin/sh\n")
                            os.chmod(path, 0o755)
                        # The links are made: the checks once more.
                        run = set_up("\n".join(line for line in script.splitlines()
                                               if "--check" in line))
                    else:
                        run = set_up()
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    self.assertIn(b"A boot now", run.stdout)
                    made = [os.path.join(root, "usr/local/bin", n)
                            for n in os.listdir(os.path.join(root, "usr/local/bin"))]
                    for link in made:
                        if os.path.islink(link):
                            self.assertTrue(os.path.exists(link), f"{link} dangles")
                    # --check creates nothing: only the links are there.
                    self.assertFalse([n for n in made if n.endswith((".DAT", ".lock"))], made)


class ReadOnlyUsr(Recipe):
    def test_the_data_file_lies_in_var_lib_through_a_root_made_link(self):
        state = self.path("var-lib-weekrun")
        setup = subprocess.run(["sh", os.path.join(EXAMPLES, "readonly-usr", "setup.sh"),
                                "weekrun-scan", self.bin, state], capture_output=True,
                               check=False)
        self.assertEqual(setup.returncode, 0, setup.stderr)
        job = os.path.join(self.bin, "weekrun-scan")
        # The program's directory is mounted read-only where the system allows it.
        wrapper = ["unshare", "-m", "sh", "-c",
                   'mount --bind -o ro "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"',
                   self.bin]
        if subprocess.run([*wrapper, "true"], capture_output=True, check=False).returncode != 0:
            wrapper = []
        for clock, expected in ((FRIDAY_0800, 0), ("1991-06-07 09:00:00", 1)):
            out, status = self.run_at(wrapper[0] if wrapper else job,
                                      [*wrapper[1:], job, "all", "1", "/none", *self.command()]
                                      if wrapper else ["all", "1", "/none", *self.command()],
                                      clock)
            self.assertEqual(status, expected, out)
        self.assertEqual(self.launches(), 1)
        with open(os.path.join(state, "weekrun-scan.DAT"), "rb") as f:
            self.assertEqual(f.read(), record("fri", "07", "jun", "09", "00", "1991"))
        self.assertTrue(os.path.islink(job + ".DAT"))


    def test_setup_links_the_packaged_program_where_none_lies_beside_the_job(self):
        bin_dir = self.path("local-bin")
        os.mkdir(bin_dir)
        setup = subprocess.run(["sh", os.path.join(EXAMPLES, "readonly-usr", "setup.sh"),
                                "weekrun-scan", bin_dir, self.path("state")], capture_output=True,
                               check=False)
        self.assertEqual(setup.returncode, 0, setup.stderr)
        self.assertEqual(os.readlink(os.path.join(bin_dir, "weekrun-scan")), "/usr/bin/weekrun")

    def test_setup_refuses_a_state_directory_others_could_swap(self):
        setup = os.path.join(EXAMPLES, "readonly-usr", "setup.sh")
        shared = self.path("shared")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        theirs = self.path("theirs")
        os.mkdir(theirs)
        os.chown(theirs, 54321, 54321)
        for state in (shared, theirs):
            with self.subTest(state=os.path.basename(state)):
                run = subprocess.run(["sh", setup, "weekrun-scan", self.bin, state],
                                     capture_output=True, check=False)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(b"must be a directory", run.stderr)
                self.assertFalse(os.path.lexists(os.path.join(self.bin, "weekrun-scan.DAT")))


class MidnightRange(Recipe):
    def test_one_copy_keeps_the_command_from_running_from_late_evening_to_morning(self):
        program = os.path.join(self.bin, "weekrun")
        cases = [("23:00", 1), ("03:00", 1), ("07:00", 0), ("22:00", 0), ("22:01", 1),
                 ("06:59", 1), ("12:00", 0)]
        for time_of_day, expected in cases:
            with self.subTest(time=time_of_day):
                self.write("bin/weekrun.DAT", FRIDAY)
                out, status = self.run_at(program, ["all", "1", "/n2200-0700", "true"],
                                          f"1991-06-03 {time_of_day}:00")
                self.assertEqual(status, expected)
                self.assertEqual(out.endswith(RESTRICTED), expected == 1)
                with open(os.path.join(self.bin, "weekrun.DAT"), "rb") as f:
                    saved = f.read()
                self.assertEqual(saved == FRIDAY, expected == 1)


@unittest.skipUnless(shutil.which("systemd-analyze"), "systemd-analyze is not installed")
class SystemdUnit(Recipe):
    def unit(self, name, link):
        job = os.path.join(self.bin, link)
        os.symlink("weekrun", job)
        text = example("systemd", name)
        text = text.replace("/usr/local/bin/" + link, job)
        text = text.replace("/usr/local/sbin/scan", "/bin/true")
        unit = self.path(name)
        with open(unit, "w") as f:
            f.write(text)
        verify = subprocess.run(["systemd-analyze", "verify", unit], capture_output=True,
                                check=False)
        self.assertEqual(verify.returncode, 0, verify.stderr)
        self.assertEqual(verify.stdout + verify.stderr, b"")
        # A boot never waits for ever on the job.
        self.assertRegex(text, r"(?m)^TimeoutStartSec=\d+(min|s)?$")
        condition = next(line.split("=", 1)[1] for line in text.splitlines()
                         if line.startswith("ExecCondition="))
        return shlex.split(condition), job

    def test_the_weekly_catch_up_unit_lets_one_boot_a_week_through(self):
        condition, _ = self.unit("weekly-catch-up.service", "weekrun-catch-up")
        for clock, expected in (("1991-06-04 10:00:00", 1), ("1991-06-04 15:00:00", 0),
                                ("1991-06-06 08:00:00", 1), ("1991-06-10 08:00:00", 0),
                                ("1991-06-10 08:30:00", 1), ("1991-06-17 13:00:00", 1)):
            _, status = self.run_at(condition[0], condition[1:], clock)
            self.assertEqual(status, expected, clock)

    def test_the_unit_verifies_and_its_condition_decides(self):
        condition, job = self.unit("weekly-scan.service", "weekrun-scan")
        # The condition as systemd runs it: 0 starts the job, 1 skips it.
        for clock, expected in (("1991-06-03 08:00:00", 0), ("1991-06-03 08:30:00", 1),
                                ("1991-06-04 08:00:00", 1), ("1991-06-10 10:00:00", 1)):
            _, status = self.run_at(condition[0], condition[1:], clock)
            self.assertEqual(status, expected, clock)

        # WEEKRUN's own failure is no skip: systemd counts 255 as a failed condition.
        os.unlink(job + ".DAT")
        os.mkdir(job + ".DAT")
        _, status = self.run_at(condition[0], condition[1:], "1991-06-17 08:00:00")
        self.assertEqual(status, 255)

    def test_a_link_that_reaches_nothing_fails_the_unit_and_is_no_skip(self):
        """The program removed (the link dangles), or the link itself gone:
        the guard ends 255, which systemd counts as a failed unit."""
        for name in ("weekly-scan.service", "weekly-catch-up.service"):
            with self.subTest(unit=name):
                link = "weekrun-scan" if name == "weekly-scan.service" else "weekrun-catch-up"
                condition, job = self.unit(name, link)
                os.rename(os.path.join(self.bin, "weekrun"), os.path.join(self.bin, "gone"))
                try:
                    _, status = self.run_at(condition[0], condition[1:], "1991-06-03 08:00:00")
                    self.assertEqual(status, 255, "the program removed")
                    os.unlink(job)
                    _, status = self.run_at(condition[0], condition[1:], "1991-06-03 08:00:00")
                    self.assertEqual(status, 255, "the link gone")
                finally:
                    os.rename(os.path.join(self.bin, "gone"), os.path.join(self.bin, "weekrun"))


if __name__ == "__main__":
    main(sys.argv)
