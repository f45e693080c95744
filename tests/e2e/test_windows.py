"""weekrun.exe under Wine, with a real cmd.exe and the clock set by faketime."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness
from harness import Workspace, main
from program_texts import RAN_THIS_WEEK

PREFIX = None


def crlf(text):
    return text.replace(b"\n", b"\r\n")


def record(*fields):
    return b"".join(field.encode() + b"\r\n" for field in fields)


def setUpModule():
    global PREFIX
    PREFIX = tempfile.mkdtemp(prefix="weekrun-wine-")
    os.environ.update(WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    subprocess.run(["wineboot", "-i"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, timeout=300)
    subprocess.run(["wineserver", "-w"], check=True, timeout=300)
    # A server started outside faketime, and a first program run there too:
    # a frozen clock would stall the timers of the prefix's first start.
    subprocess.run(["wineserver", "-p"], check=True, timeout=60)
    subprocess.run(["wine", "cmd", "/c", "exit"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=300)


def tearDownModule():
    subprocess.run(["wineserver", "-k"], check=False, timeout=60)
    shutil.rmtree(PREFIX, True)


class Wine(Workspace):
    """A workspace inside the Wine prefix's drive C."""

    launcher = ["wine"]

    def setUp(self):
        self.parent = os.path.join(PREFIX, "drive_c")
        super().setUp()
        self.windows_dir = "C:\\" + os.path.basename(self.dir)

    def program(self, name="WEEKRUN.EXE"):
        self.copy(name)
        return self.windows_dir + "\\" + name

    def run_at(self, program, parameters, clock, **kwargs):
        return super().run_at(program, parameters, clock, command_may_complain=True, **kwargs)



class Windows(Wine):
    def test_road_of_one_boot(self):
        program = self.program()
        self.write("WEEKRUN.DAT", b"fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n")
        out, status = self.run_at(program, ["MON", "1", "/n0900-1400", "ECHO", "Ran", "Here"],
                                  "1991-06-03 08:15:42")
        self.assertEqual(out, crlf(harness.BANNER + b"mon jun 03 08:15:42 1991\n"
                                   b"mon,1,/n0900-1400,ECHO Ran Here\n") + b"Ran Here\r\n")
        self.assertEqual(status, 0)
        self.assertEqual(self.read("WEEKRUN.DAT"), record("mon", "03", "jun", "08", "15", "1991"))

        out, status = self.run_at(program, ["MON", "1", "/n0900-1400", "ECHO", "Ran"],
                                  "1991-06-03 10:20:00")
        self.assertTrue(out.endswith(crlf(harness.BOOTED_EARLIER)))
        self.assertEqual(status, 1)

    def test_once_a_week_runs_at_the_first_boot_on_or_after_its_day(self):
        program = self.program()
        self.write("WEEKRUN.DAT", b"fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n")
        ran_tuesday = record("tue", "04", "jun", "08", "00", "1991")
        for clock, status, ending, data in (
                ("1991-06-04 08:00:00", 0, b"Ran\r\n", ran_tuesday),
                ("1991-06-06 08:00:00", 1, crlf(RAN_THIS_WEEK), ran_tuesday),
                ("1991-06-10 08:00:00", 0, b"Ran\r\n", record("mon", "10", "jun", "08", "00",
                                                              "1991"))):
            out, got = self.run_at(program, ["MON", "W", "/n0900-1400", "ECHO", "Ran"], clock)
            self.assertTrue(out.endswith(ending), (clock, out))
            self.assertEqual(got, status, clock)
            self.assertEqual(self.read("WEEKRUN.DAT"), data, clock)

    def test_quiet_says_only_why_it_stops_and_passes_the_command_as_typed(self):
        program = self.program()
        self.write("WEEKRUN.DAT", b"fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n")
        out, status = self.run_at(program, ["--quiet", "TUE", "1", "/none", "ECHO", "Ran"],
                                  "1991-06-03 08:15:42")
        self.assertEqual((out, status), (b"Not Tuesday, continue normal boot\r\n", 1))
        self.write("WEEKRUN.DAT", b"fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n")
        out, status = self.run_at(program, ["--quiet", "MON", "1", "/none", "ECHO", "Ran", "Here"],
                                  "1991-06-03 08:15:42")
        self.assertEqual((out, status), (b"Ran Here\r\n", 0))

    def test_the_check_finds_a_program_as_cmd_does(self):
        program = self.program()
        out, status = self.run_at(program, ["--check", "ALL", "0", "/none", "C:\\nothere.exe"],
                                  "1991-06-03 08:15:42")
        self.assertEqual(status, 255, out)
        self.assertIn(b"would fail: the command's program C:\\nothere.exe is not there (cmd.exe "
                      b"would say it is not recognized, and the day would be counted).", out)
        out, status = self.run_at(program, ["--check", "ALL", "0", "/none", "cmd", "/c", "exit"],
                                  "1991-06-03 08:15:42")
        self.assertEqual(status, 0, out)
        self.assertRegex(out, rb"A boot would start [A-Za-z]:\\windows\\system32\\cmd\.(exe|EXE)\.")
        self.write("HERE.BAT", b"@echo here\r\n")
        out, status = self.run_at(program, ["--check", "ALL", "0", "/none", "HERE"],
                                  "1991-06-03 08:15:42", cwd=self.dir)
        self.assertEqual(status, 0, out)
        self.assertIn(b"a boot would start here.bat.", out.lower())

    def test_the_exit_status_of_cmd(self):
        program = self.program()
        for command, expected in ((["exit", "3"], 3), (["EXIT", "0"], 0), ([], 0)):
            with self.subTest(command=command):
                _, status = self.run_at(program, ["all", "0", "/none", *command],
                                        "1991-06-03 08:15:42")
                self.assertEqual(status, expected)

    def test_copies_side_by_side_keep_their_own_data_files(self):
        first, second = self.program("WEEKRUN.EXE"), self.program("WEEKR#2.EXE")
        self.run_at(first, ["all", "1", "/n2200-2359", "rem"], "1991-06-03 08:15:42")
        self.run_at(second, ["all", "1", "/n0000-0700", "rem"], "1991-06-03 09:30:00")
        self.assertEqual(self.read("WEEKRUN.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(self.read("WEEKR#2.DAT"), record("mon", "03", "jun", "09", "30", "1991"))

    def test_an_lf_data_file_is_read_and_rewritten_with_crlf(self):
        program = self.program()
        self.write("WEEKRUN.DAT", b"mon\n03\njun\n07\n00\n1991\n")
        out, status = self.run_at(program, ["mon", "1", "/none", "rem"], "1991-06-03 08:15:42")
        self.assertTrue(out.endswith(crlf(harness.BOOTED_EARLIER)))
        self.assertEqual(self.read("WEEKRUN.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["WEEKRUN.DAT", "WEEKRUN.DAT.lock", "WEEKRUN.EXE"])

    def test_simultaneous_first_boots_launch_once(self):
        program = self.program()
        self.write("WEEKRUN.DAT", b"fri\r\n31\r\nmay\r\n17\r\n02\r\n1991\r\n")
        marker = self.windows_dir + "\\ran.txt"
        runs = [self.start(program, ["all", "1", "/none", "echo", "ran>>" + marker],
                           "1991-06-03 08:15:42", stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
                for _ in range(40)]
        outputs = [run.communicate(timeout=120)[0] for run in runs]
        statuses = sorted(run.returncode for run in runs)
        failures = [out for run, out in zip(runs, outputs) if run.returncode not in (0, 1)]
        self.assertEqual(failures, [])
        self.assertEqual(statuses, [0] + [1] * 39)
        self.assertEqual(self.read("ran.txt").count(b"ran"), 1)

    def test_a_lock_others_can_open_is_made_private_where_it_stands(self):
        # Wine shows a file's rights as its Unix mode: read for others there
        # is read for Everyone here, as a folder's inherited rights give.
        program = self.program()
        lock = os.path.join(self.dir, "WEEKRUN.DAT.lock")
        self.write("WEEKRUN.DAT.lock", b"")
        os.chmod(lock, 0o644)
        planted = os.stat(lock).st_ino
        out, status = self.run_at(program, ["all", "0", "/none", "echo", "ran"],
                                  "1991-06-03 08:15:42")
        self.assertEqual(status, 0, out)
        self.assertTrue(out.endswith(b"ran\r\n"), out)
        st = os.stat(lock)
        # Everyone's read is gone; Wine shows Administrators as the group.
        self.assertEqual((st.st_ino, st.st_mode & 0o007), (planted, 0))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["WEEKRUN.DAT", "WEEKRUN.DAT.lock", "WEEKRUN.EXE"])
        self.assertEqual(os.stat(os.path.join(self.dir, "WEEKRUN.DAT")).st_mode & 0o022, 0)
        # Private now: the next run takes it as it is.
        _, status = self.run_at(program, ["all", "0", "/none", "rem"], "1991-06-03 08:16:00")
        self.assertEqual(status, 0)
        self.assertEqual(os.stat(lock).st_ino, planted)

    def test_names_and_parameters_outside_ascii(self):
        program = self.program("WÉEKRUN.EXE")
        out, status = self.run_at(program, ["all", "0", "/none", "rem", "café"],
                                  "1991-06-03 08:15:42")
        self.assertEqual(status, 0)
        self.assertIn("all,0,/none,rem café\r\n".encode(), out)
        self.assertEqual(self.read("WÉEKRUN.DAT"), record("mon", "03", "jun", "08", "15", "1991"))


USER = 54323  # a signed-in user of the test's own: no account needed, only the number


@unittest.skipUnless(os.geteuid() == 0, "only root can run Wine as another account")
class LogOnAsASignedInUser(Workspace):
    """The log-on recipe as a user who may not write the program's folder,
    as Users may not in "%ProgramFiles%\\WEEKRUN": in a Wine prefix of that
    account's own, the folder root's and not theirs to write."""

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="weekrun-wine-user-")
        os.chown(cls.home, USER, USER)
        cls.prefix = os.path.join(cls.home, "prefix")
        cls.as_user = ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups", "env",
                       f"HOME={cls.home}", "USER=signedin", f"WINEPREFIX={cls.prefix}"]
        for step in (["wineboot", "-i"], ["wineserver", "-w"], ["wineserver", "-p"],
                     ["wine", "cmd", "/c", "exit"]):
            subprocess.run(cls.as_user + step, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True, timeout=300)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(cls.as_user + ["wineserver", "-k"], check=False, timeout=60)
        shutil.rmtree(cls.home, True)

    def setUp(self):
        self.parent = os.path.join(self.prefix, "drive_c")
        super().setUp()
        os.chown(self.dir, USER, USER)  # the user's own scratch folder
        self.windows_dir = "C:\\" + os.path.basename(self.dir)
        # faketime only once the account is the user's: a semaphore root made
        # for the process is not the user's to open.
        self.launcher = self.as_user + [f"LD_PRELOAD={harness.LIBFAKETIME}", "wine"]
        # As install.cmd leaves it: root's, and not this user's to write.
        self.installed = os.path.join(self.parent, "Program Files", "WEEKRUN")
        os.makedirs(self.installed, exist_ok=True)
        shutil.copy(harness.BINARY, os.path.join(self.installed, "WEEKRUN.EXE"))
        os.chmod(self.installed, 0o755)
        os.makedirs(self.path("Scanner"))
        with open(self.path("Scanner/scan.bat"), "wb") as f:
            f.write(b'@echo scanned %1>>"%~dp0scans.txt"\r\n')
        os.chown(self.path("Scanner"), USER, USER)

    def recipe(self, name):
        examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
        with open(os.path.join(examples, "windows", name), "rb") as f:
            text = f.read().decode()
        text = text.replace("C:\\Program Files\\Scanner", self.windows_dir + "\\Scanner")
        text = text.replace("%TEMP%", self.windows_dir)
        with open(self.path(name), "wb") as f:
            f.write(text.encode())
        return self.windows_dir + "\\" + name

    def run_at(self, program, parameters, clock, **kwargs):
        return super().run_at(program, parameters, clock, command_may_complain=True,
                              env={"LD_PRELOAD": ""}, **kwargs)

    def cmd(self, script, clock):
        return self.run_at("cmd", ["/c", script], clock)

    def test_the_users_own_copy_runs_the_job_once_a_day(self):
        out, status = self.cmd(self.recipe("user-setup.cmd"), "1991-06-03 08:00:00")
        self.assertEqual(status, 0, out)
        startup = self.recipe("startup.cmd")
        for clock in ("1991-06-03 08:15:42", "1991-06-03 08:20:00", "1991-06-10 08:00:00"):
            self.cmd(startup, clock)
        self.assertEqual(self.read("Scanner/scans.txt"), b'scanned "C:\\Users"\r\n' * 2)
        self.assertIn(crlf(harness.BOOTED_EARLIER), self.read("weekrun.log"))
        self.assertEqual(os.listdir(self.installed), ["WEEKRUN.EXE"])

    def test_the_installed_copy_itself_cannot_keep_a_users_data_file(self):
        """What a user meets who calls the program in its installed folder."""
        program = "C:\\Program Files\\WEEKRUN\\WEEKRUN.EXE"
        out, status = self.run_at(program, ["MON", "1", "/none", "rem"], "1991-06-03 08:15:42")
        self.assertEqual(status, 255, out)
        self.assertIn(b"Cannot lock the data file " + program[:-3].encode() + b"DAT", out)
        self.assertEqual(os.listdir(self.installed), ["WEEKRUN.EXE"])


class StartUpLines(Wine):
    """Lines of a start-up .cmd file, run by a real cmd.exe as Windows runs one."""

    def run_lines(self, lines, clock="1991-06-03 08:15:42"):
        script = self.path("start.cmd")
        with open(script, "wb") as f:
            f.write(b"@echo off\r\n" + b"".join(line.encode() + b"\r\n" for line in lines) +
                    b"exit /b %ERRORLEVEL%\r\n")
        return self.run_at("cmd", ["/c", self.windows_dir + "\\start.cmd"], clock)

    def test_the_install_and_startup_folder_recipes(self):
        """install.cmd puts the program where user-setup.cmd finds it, and
        startup.cmd calls the user's own copy. Wine's icacls does nothing:
        that the folder's rights are set cannot be seen here, only that the
        script gets through (LogOnAsASignedInUser shows what they do)."""
        self.copy("weekrun.exe")
        installed = os.path.join(PREFIX, "drive_c", "Program Files", "WEEKRUN")
        self.addCleanup(shutil.rmtree, installed, True)
        examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
        shutil.copy(os.path.join(examples, "windows", "install.cmd"), self.path("install.cmd"))
        subprocess.run(["wine", "cmd", "/c", self.windows_dir + "\\install.cmd",
                        self.windows_dir + "\\weekrun.exe"], check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(installed, "WEEKRUN.EXE"), "rb") as f:
            self.assertTrue(f.read().startswith(b"MZ"))

        os.makedirs(self.path("Program Files/Scanner"))
        with open(self.path("Program Files/Scanner/scan.bat"), "wb") as f:
            f.write(b'@echo scanned %1>>"%~dp0scans.txt"\r\n')
        for name in ("user-setup.cmd", "startup.cmd"):
            with open(os.path.join(examples, "windows", name), "rb") as f:
                recipe = f.read().decode()
            recipe = recipe.replace("C:\\Program Files\\Scanner",
                                    self.windows_dir + "\\Program Files\\Scanner")
            recipe = recipe.replace("%TEMP%", self.windows_dir)
            with open(self.path(name), "wb") as f:
                f.write(recipe.encode())
        local = os.path.join(PREFIX, "drive_c", "users", os.environ.get("USER", "root"), "AppData",
                             "Local", "WEEKRUN")
        self.addCleanup(shutil.rmtree, local, True)
        out, status = self.run_at("cmd", ["/c", self.windows_dir + "\\user-setup.cmd"],
                                  "1991-06-03 08:00:00")
        self.assertEqual(status, 0, out)
        self.assertIn(b"A boot now", out)
        for clock in ("1991-06-03 08:15:42", "1991-06-03 08:20:00"):
            self.run_at("cmd", ["/c", self.windows_dir + "\\startup.cmd"], clock)
        self.assertEqual(self.read("Program Files/Scanner/scans.txt"), b'scanned "C:\\Users"\r\n')
        log = self.read("weekrun.log")
        self.assertIn(b"mon,1,/n0900-1400,\"" + self.windows_dir.encode(), log)
        self.assertIn(crlf(harness.BOOTED_EARLIER), log)
        self.assertEqual(sorted(os.listdir(local)), ["SCAN.DAT", "SCAN.DAT.lock", "SCAN.EXE"])
        self.assertFalse(os.path.exists(os.path.join(installed, "WEEKRUN.DAT")))

    def test_the_command_keeps_its_case(self):
        program = self.program()
        out, status = self.run_lines([program + " all 0 /none ECHO Hello World"])
        self.assertEqual(status, 0)
        self.assertIn(b"all,0,/none,ECHO Hello World\r\n", out)
        self.assertTrue(out.endswith(b"Hello World\r\n"), out)

    def test_a_quoted_path_with_blanks_and_a_quoted_argument_arrive_as_typed(self):
        program = self.program()
        os.mkdir(self.path("my tool"))
        with open(self.path("my tool/t.bat"), "wb") as f:
            f.write(b'@echo %1>"%~dp0seen.txt"\r\n@exit /b 5\r\n')
        line = '"' + self.windows_dir + '\\my tool\\t.bat" "two words"'
        out, status = self.run_lines([program + " all 0 /none " + line])
        self.assertIn(b"all,0,/none," + line.encode() + b"\r\n", out)
        self.assertEqual(status, 5)
        self.assertEqual(self.read("my tool/seen.txt"), b'"two words"\r\n')

    def test_an_ampersand_inside_quotes_separates_no_commands(self):
        program = self.program()
        out, status = self.run_lines([program + ' all 0 /none echo "a & b"'])
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith(b'"a & b"\r\n'), out)

    def test_an_exit_code_of_minus_one_runs_the_command_once(self):
        program = self.program()
        marker = self.windows_dir + "\\m.txt"
        _, status = self.run_at(program, ["all", "0", "/none", "echo", "ran>>" + marker, "&",
                                          "exit", "-1"], "1991-06-03 08:15:42")
        self.assertEqual(self.read("m.txt"), b"ran \r\n")
        self.assertEqual(status, 255)  # what Wine makes of 0xFFFFFFFF

    def test_a_data_file_that_is_a_directory_is_refused(self):
        program = self.program()
        os.mkdir(self.path("WEEKRUN.DAT"))
        out, status = self.run_at(program, ["all", "0", "/none", "echo", "ran"],
                                  "1991-06-03 08:15:42")
        self.assertEqual(status, 255)
        self.assertTrue(out.endswith(b"WEEKRUN.DAT: not a regular file.  Program WEEKRUN halted."
                                     b" \r\n\r\n"), out)
        self.assertTrue(os.path.isdir(self.path("WEEKRUN.DAT")))

    def test_a_temporary_name_that_cannot_be_had_is_passed_over(self):
        program = self.program()
        self.write("WEEKRUN.DAT", record("fri", "31", "may", "17", "02", "1991"))
        os.mkdir(self.path("WEEKRUN.DAT.tmp"))
        self.write("WEEKRUN.DAT.tmp/inside", b"")
        out, status = self.run_at(program, ["all", "0", "/none", "echo", "ran"],
                                  "1991-06-03 08:15:42")
        self.assertEqual(status, 0, out)
        self.assertTrue(out.endswith(b"ran\r\n"), out)
        self.assertEqual(self.read("WEEKRUN.DAT"), record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if ".tmp" in n),
                         ["WEEKRUN.DAT.tmp"])


if __name__ == "__main__":
    main(sys.argv)
