"""WEEKRUN.COM end to end under DOSBox: the exact bytes printed, the exit
status and the data file after each run, and whether the command ran. All
cases share one DOSBox start; each job has a directory of its own."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox_session import Session  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import program_texts  # noqa: E402
from program_texts import crlf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")


BANNER = crlf(program_texts.BANNER)
NOT_FOUND = crlf(program_texts.NOT_FOUND)
BOOTED_EARLIER = crlf(program_texts.BOOTED_EARLIER)
RESTRICTED = crlf(program_texts.RESTRICTED)
RAN_THIS_WEEK = crlf(program_texts.RAN_THIS_WEEK)
FRIDAY = crlf(program_texts.FRIDAY)
TIME_TAIL = program_texts.TIME_TAIL


def record(*fields):
    return b"".join(f.encode() + b"\r\n" for f in fields)


def heading(time_line, echo):
    return BANNER + time_line + b"\r\n" + echo + b"\r\n"


MONDAY_0815 = "1991 06 03 08 15 42"
MONDAY_1020 = "1991 06 03 10 20 00"


class Dos(unittest.TestCase):
    session = None

    @classmethod
    def setUpClass(cls):
        s = cls.session = Session(WEEKRUN, SETCLOCK)
        cls.road = s.job("ROAD", files={"WEEKRUN.DAT": FRIDAY})
        for clock in (MONDAY_0815, MONDAY_1020, "1991 06 10 10 20 00", "1991 06 10 14 30 00",
                      "1991 06 11 08 00 00"):
            cls.road.run(clock, "MON 1 /n0900-1400 ECHO Ran Here")

        cls.weekly = s.job("WEEKLY", files={"WEEKRUN.DAT": FRIDAY})
        for clock in ("1991 06 04 08 00 00", "1991 06 06 08 00 00", "1991 06 10 10 20 00",
                      "1991 06 10 14 30 00"):
            cls.weekly.run(clock, "MON W /n0900-1400 ECHO Ran Weekly")

        cls.quiet = s.job("QUIET", files={"WEEKRUN.DAT": FRIDAY})
        for line in ("--quiet TUE 0 /none ECHO x", "--quiet MON 0 /none ECHO Ran Quietly"):
            cls.quiet.run(MONDAY_0815, line)

        cls.stops = []
        for line, ending, status in (
                ("MON 1", b"time they ran.", 255),
                ("XYZ 0 /none ECHO x", crlf(b"\n ALL, ANY, MON, TUE, WED, THU, FRI, SAT, SUN \n\n"), 255),
                ("TUE 0 /none ECHO x", crlf(b"\nNot Tuesday, continue normal boot\n\n"), 1),
                ("MON 2 /none ECHO x", crlf(b"\n 0 or 1 \n\n"), 255),
                ("MON V /none ECHO x", crlf(b"\n    Dated 18 June 1991\n"), 1),
                ("MON 0 /x0900-1400 ECHO x", crlf(b"\n\n Invalid NOT-TIME Switch.  A valid not-time switch must" + TIME_TAIL + b"\n in military time, seperated by a dash, eg., `/n0900-1400'\n\n"), 255),
                ("MON 0 /n2500-0100 ECHO x", crlf(b"\n\n Invalid TIME parameter.  A valid parameter must" + TIME_TAIL + b"\n in military time, seperated by a dash, eg., `/n0900-1400'\n\n"), 255),
                ("MON 0 /n09a0-1400 ECHO x", crlf(b"\n\n Invalid TIME parameter.  A valid parameter must" + TIME_TAIL + b"\n kin military time, seperated by a dash, eg., `/n0900-1400'\n\n"), 255)):
            job = s.job(f"STOP{len(cls.stops)}", files={"WEEKRUN.DAT": FRIDAY})
            cls.stops.append((job.run(MONDAY_0815, line), ending, status))
        cls.old_clock = s.job("YEAR", files={"WEEKRUN.DAT": FRIDAY})
        cls.old_clock.run("1990 12 31 23 59 00", "ALL 0 /none ECHO x")

        cls.midnight = s.job("MIDNIGHT", files={"WEEKRUN.DAT": FRIDAY})
        for clock in ("1991 06 03 23 00 00", "1991 06 04 03 00 00", "1991 06 04 12 00 00"):
            cls.midnight.run(clock, "ALL 1 /n2200-0700 ECHO Ran")

        cls.variants = {}
        for name, content in (("MISSING", None), ("CRLF", record("mon", "03", "jun", "07", "00", "1991")),
                              ("LF", b"mon\n03\njun\n07\n00\n1991\n"), ("SHORT", b"mon\r\n03\r\n"),
                              ("GARBAGE", b"\x01\xff zz\r\n\r\n9999999999999999 qq")):
            job = s.job(name, files={} if content is None else {"WEEKRUN.DAT": content})
            cls.variants[name] = job.run(MONDAY_0815, "MON 1 /none ECHO Ran")

        cls.read_only = s.job("RONLY", files={"WEEKRUN.DAT": FRIDAY}, read_only=True)
        cls.read_only.run(MONDAY_1020, "MON 1 /n0900-1400 ECHO Ran")
        cls.read_only.run(MONDAY_0815, "MON 1 /n0900-1400 ECHO Ran")

        cls.directory = s.job("DIRECTRY", files={"WEEKRUN.DAT": None})
        cls.directory.run(MONDAY_0815, "ALL 0 /none ECHO Ran")

        cls.copy = s.job("COPY", program="WEEKR#2.COM", files={"WEEKRUN.DAT": FRIDAY})
        cls.copy.run(MONDAY_0815, "ALL 1 /none ECHO Ran")

        cls.leftover = s.job("LEFTOVER", files={"WEEKRUN.$$$": record("mon", "03", "jun", "07", "00", "1991")})
        cls.leftover.run(MONDAY_0815, "MON 1 /none ECHO Ran")
        cls.torn = s.job("TORN", files={"WEEKRUN.$$$": b"mon\r\n03\r\nju"})
        cls.torn.run(MONDAY_0815, "MON 1 /none ECHO Ran")

        # Neither a missing file nor a directory is a program.
        cls.no_comspec = []
        # Nor a text file, which DOS would load as a .COM and run its bytes.
        for name, comspec in (("NOSPEC", "C:\\NOWHERE\\SHELL.COM"), ("DIRSPEC", "C:\\DIRSPEC\\SHELL"),
                              ("TXTSPEC", "C:\\TXTSPEC\\SHELL.TXT")):
            job = s.job(name, files={"WEEKRUN.DAT": FRIDAY, "SHELL": None,
                                     "SHELL.TXT": b"@ECHO this is no program\r\n" * 40},
                        before=[f"SET COMSPEC={comspec}"], after=["SET COMSPEC=Z:\\COMMAND.COM"])
            cls.no_comspec.append(job.run(MONDAY_0815, "ALL 0 /none ECHO found along PATH"))

        # A processor that DOS cannot load: the record the run wrote is put
        # back by the little of the program left in memory.
        cls.unstarted = s.job("NOLOAD", files={"WEEKRUN.DAT": FRIDAY, "BIG.EXE": b"MZ" + b"\xff" * 30},
                              before=["SET COMSPEC=C:\\NOLOAD\\BIG.EXE"],
                              after=["SET COMSPEC=Z:\\COMMAND.COM"]).run(MONDAY_0815, "ALL 1 /none ECHO Ran")

        cls.typed = s.job("TYPED", files={"WEEKRUN.DAT": FRIDAY})
        cls.typed.run(MONDAY_0815, "Monday 1st /N0900-1400 ECHO Case Kept,  Blanks Too")
        s.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.cleanup()

    def test_the_road_of_one_boot_over_several_days(self):
        first, second, restricted, after, tuesday = self.road.steps
        echo = b"mon,1,/n0900-1400,ECHO Ran Here"
        self.assertEqual(first.output, heading(b"mon jun 03 08:15:42 1991", echo) + b"Ran Here\r\n")
        self.assertEqual(first.status, 0)
        self.assertEqual(first.data, record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(second.output, heading(b"mon jun 03 10:20:00 1991", echo) + BOOTED_EARLIER)
        self.assertEqual(second.status, 1)
        self.assertEqual(second.data, record("mon", "03", "jun", "10", "20", "1991"))
        self.assertEqual(restricted.output, heading(b"mon jun 10 10:20:00 1991", echo) + RESTRICTED)
        self.assertEqual(restricted.status, 1)
        self.assertEqual(restricted.data, second.data)  # left as it was
        self.assertEqual(after.output, heading(b"mon jun 10 14:30:00 1991", echo) + b"Ran Here\r\n")
        self.assertEqual(after.data, record("mon", "10", "jun", "14", "30", "1991"))
        self.assertTrue(tuesday.output.endswith(crlf(b"\nNot Monday, continue normal boot\n\n")))
        self.assertEqual(tuesday.status, 1)

    def test_once_a_week_on_a_machine_off_on_monday(self):
        tuesday, thursday, restricted, after = self.weekly.steps
        echo = b"mon,w,/n0900-1400,ECHO Ran Weekly"
        ran_tuesday = record("tue", "04", "jun", "08", "00", "1991")
        self.assertEqual(tuesday.output,
                         heading(b"tue jun 04 08:00:00 1991", echo) + b"Ran Weekly\r\n")
        self.assertEqual((tuesday.status, tuesday.data), (0, ran_tuesday))
        self.assertEqual(thursday.output, heading(b"thu jun 06 08:00:00 1991", echo) + RAN_THIS_WEEK)
        self.assertEqual((thursday.status, thursday.data), (1, ran_tuesday))
        self.assertEqual(restricted.output, heading(b"mon jun 10 10:20:00 1991", echo) + RESTRICTED)
        self.assertEqual((restricted.status, restricted.data), (1, ran_tuesday))
        self.assertEqual(after.output,
                         heading(b"mon jun 10 14:30:00 1991", echo) + b"Ran Weekly\r\n")
        self.assertEqual((after.status, after.data), (0, record("mon", "10", "jun", "14", "30", "1991")))

    def test_quiet_says_only_why_it_stops(self):
        not_today, ran = self.quiet.steps
        self.assertEqual((not_today.output, not_today.status),
                         (b"Not Tuesday, continue normal boot\r\n", 1))
        today = record("mon", "03", "jun", "08", "15", "1991")
        self.assertEqual(not_today.data, today)  # as the line without --quiet writes it
        self.assertEqual((ran.output, ran.status), (b"Ran Quietly\r\n", 0))
        self.assertEqual(ran.data, today)

    def test_every_stop_has_its_text_and_status(self):
        for step, ending, status in self.stops:
            with self.subTest(line=step.line):
                self.assertTrue(step.output.startswith(BANNER), step.output)
                self.assertTrue(step.output.endswith(ending), step.output)
                self.assertEqual(step.status, status)
                self.assertNotIn(b"\r\nx\r\n", step.output)  # nothing ran
                if status == 255:  # a mistyped line counts no boot
                    self.assertEqual(step.data, FRIDAY)
        old = self.old_clock.steps[0]
        self.assertEqual(old.output, heading(b"mon dec 31 23:59:00 1990", b"all,0,/none,ECHO x") + crlf(
            b"\n\n    Your computer's clock has an incorrect year."
            b"\n\n    Please check the Date and Time of the Computer's clock."
            b"\n\n    Program WEEKRUN halted. \n\n"))
        self.assertEqual((old.status, old.data), (1, FRIDAY))

    def test_a_range_across_midnight(self):
        late, early, noon = self.midnight.steps
        self.assertTrue(late.output.endswith(RESTRICTED))
        self.assertTrue(early.output.endswith(RESTRICTED))
        self.assertEqual((late.data, early.data), (FRIDAY, FRIDAY))
        self.assertTrue(noon.output.endswith(b"all,1,/n2200-0700,ECHO Ran\r\nRan\r\n"), noon.output)
        self.assertEqual(noon.data, record("tue", "04", "jun", "12", "00", "1991"))

    def test_data_file_variants(self):
        today = record("mon", "03", "jun", "08", "15", "1991")
        echo = heading(b"mon jun 03 08:15:42 1991", b"mon,1,/none,ECHO Ran")
        expected = {"MISSING": echo + NOT_FOUND + b"Ran\r\n", "CRLF": echo + BOOTED_EARLIER,
                    "LF": echo + BOOTED_EARLIER, "SHORT": echo + b"Ran\r\n",
                    "GARBAGE": echo + b"Ran\r\n"}
        for name, step in self.variants.items():
            with self.subTest(variant=name):
                self.assertEqual(step.output, expected[name])
                self.assertEqual(step.data, today)

    def test_a_data_file_that_cannot_be_written(self):
        inside, outside = self.read_only.steps
        self.assertTrue(inside.output.endswith(RESTRICTED), inside.output)
        self.assertEqual((inside.status, inside.data), (1, FRIDAY))
        # The reason is DOS's own words; DOSBox says "File not found" of a read-only disk.
        self.assertRegex(outside.output, rb"\r\n\r\n    Cannot write the data file C:\\RONLY\\WEEKRUN\.DAT: "
                         rb"C:\\RONLY\\WEEKRUN\.\$\$\$: [A-Za-z -]+\.  Program WEEKRUN halted\. \r\n\r\n\Z")
        self.assertEqual((outside.status, outside.data), (255, FRIDAY))

    def test_a_directory_in_the_data_files_place(self):
        step = self.directory.steps[0]
        self.assertTrue(step.output.endswith(
            b"\r\n\r\n    Cannot use the data file C:\\DIRECTRY\\WEEKRUN.DAT: not a regular file."
            b"  Program WEEKRUN halted. \r\n\r\n"), step.output)
        self.assertEqual(step.status, 255)

    def test_a_copy_under_another_name_keeps_its_own_data_file(self):
        step = self.copy.steps[0]
        self.assertTrue(step.output.endswith(NOT_FOUND + b"Ran\r\n"), step.output)
        self.assertEqual(step.data, record("mon", "03", "jun", "08", "15", "1991"))
        self.assertEqual(self.session.read("COPY/WEEKRUN.DAT"), FRIDAY)

    def test_a_replacement_cut_short_by_a_power_cut_is_finished(self):
        step = self.leftover.steps[0]
        self.assertTrue(step.output.endswith(BOOTED_EARLIER), step.output)  # no notice
        self.assertEqual(step.data, record("mon", "03", "jun", "08", "15", "1991"))
        self.assertIsNone(self.session.read("LEFTOVER/WEEKRUN.$$$"))
        torn = self.torn.steps[0]
        self.assertTrue(torn.output.endswith(NOT_FOUND + b"Ran\r\n"), torn.output)
        self.assertIsNone(self.session.read("TORN/WEEKRUN.$$$"))

    def test_the_command_is_handed_over_as_typed_after_weekruns_lines(self):
        step = self.typed.steps[0]
        # DOSBox's own ECHO makes one blank of two; the echo line shows the line as typed.
        self.assertEqual(step.output, heading(b"mon jun 03 08:15:42 1991",
                                              b"mon,1,/n0900-1400,ECHO Case Kept,  Blanks Too")
                         + b"Case Kept, Blanks Too\r\n")
        self.assertEqual(step.status, 0)

    def test_a_processor_that_cannot_be_loaded_gives_the_day_back(self):
        step = self.unstarted
        # DOSBox takes the header's memory claim before its format.
        self.assertEqual(step.output, heading(b"mon jun 03 08:15:42 1991", b"all,1,/none,ECHO Ran")
                         + b"\r\n\r\n    Cannot start the command processor C:\\NOLOAD\\BIG.EXE: "
                         b"Insufficient memory.  Program WEEKRUN halted. \r\n\r\n")
        self.assertEqual((step.status, step.data), (255, FRIDAY))
        self.assertIsNone(self.session.read("NOLOAD/WEEKRUN.$$$"))

    def test_without_a_comspec_that_names_a_program_command_com_is_found_along_path(self):
        for step in self.no_comspec:
            with self.subTest(job=step.job.name):
                self.assertTrue(step.output.endswith(b"all,0,/none,ECHO found along PATH\r\n"
                                                     b"found along PATH\r\n"), step.output)
                self.assertEqual(step.status, 0)


class AutoexecExample(unittest.TestCase):
    def test_the_autoexec_example_runs_each_job_on_its_own_first_boot(self):
        session = Session(WEEKRUN, SETCLOCK)
        self.addCleanup(session.cleanup)
        util = os.path.join(session.root, "UTIL")
        os.mkdir(util)
        for name in ("WEEKRUN.COM", "WEEKR#2.COM"):
            with open(WEEKRUN, "rb") as f, open(os.path.join(util, name), "wb") as g:
                g.write(f.read())
        for name, word in (("VIRSCAN.BAT", "scan"), ("CLEAN.BAT", "clean")):
            with open(os.path.join(util, name), "wb") as f:
                f.write(f"@ECHO {word}>> C:\\JOBS.TXT\r\n".encode())
        with open(os.path.join(EXAMPLES, "dos", "AUTOEXEC.BAT"), "rb") as f:
            autoexec = f.read()
        with open(os.path.join(session.root, "AUTOEXEC.BAT"), "wb") as f:
            f.write(autoexec)
        # Three boots: Monday morning, Monday noon, Tuesday morning.
        lines = ["@ECHO OFF"]
        for clock in (MONDAY_0815, "1991 06 03 12 00 00", "1991 06 04 08 00 00"):
            lines += [f"C:\\SETCLOCK {clock}", "CALL C:\\AUTOEXEC.BAT > NUL"]
        session.extra_batch = "\r\n".join(lines) + "\r\n"
        session.start()
        self.assertEqual(session.read("JOBS.TXT").split(), [b"scan", b"clean", b"clean"])
        self.assertEqual(session.read("UTIL/WEEKR#2.DAT"), record("tue", "04", "jun", "08", "00", "1991"))


if __name__ == "__main__":
    WEEKRUN, SETCLOCK = (os.path.abspath(p) for p in sys.argv[1:3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
