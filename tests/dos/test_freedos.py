"""WEEKRUN.COM under a real DOS kernel and shell (FreeDOS under qemu), for
what DOSBox cannot show: a write-protected floppy, a full one, a sector that
cannot be read, the read-only, hidden and system attributes set with
ATTRIB, a record a power cut left in the temporary file, the AUTOEXEC
example over real boots, the memory a command gets, a machine with little
free memory, command tails that only other loaders hand over, and a
COMSPEC that names no program. Three boots, a day and a half apart; every
case's batch lines run in them."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import freedos_machine  # noqa: E402
from freedos_machine import Machine, Run, floppy  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from program_texts import (BOOTED_EARLIER, FRIDAY as LF_FRIDAY, RAN_THIS_WEEK,  # noqa: E402
                           RESTRICTED, crlf)

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
# A FreeDOS boot floppy (doc/platforms.md says which), beside the checkout
# unless WEEKRUN_FREEDOS_IMAGE names another.
IMAGE = os.environ.get("WEEKRUN_FREEDOS_IMAGE") or os.path.join(
    HERE, "..", "..", "..", "shared", "freedos", "freedos722.img")

FRIDAY = crlf(LF_FRIDAY)
MONDAY_MORNING = "1991-06-03T08:15:00"
MONDAY_NOON = "1991-06-03T12:00:00"
TUESDAY_MORNING = "1991-06-04T08:00:00"
# mov ah, 9; mov dx, 10Ch; int 21h; mov ax, 4C00h; int 21h; then "ran" CR LF $.
RAN = b"\xb4\x09\xba\x0c\x01\xcd\x21\xb8\x00\x4c\xcd\x21ran\r\n$"
# A command processor of the test's own that meets a critical error: it
# makes B:\X on the write-protected floppy, then ends with status 7.
# mov ah, 3Ch; xor cx, cx; mov dx, 10Eh; int 21h; mov ax, 4C07h; int 21h.
MEETS_CRITICAL_ERROR = b"\xb4\x3c\x31\xc9\xba\x0e\x01\xcd\x21\xb8\x07\x4c\xcd\x21B:\\X\0"
# A command started by WEEKRUN gets at most this much less memory than
# started by the shell directly.
MOST_MEMORY_KEPT = 8 * 1024


def record(*fields):
    return b"".join(f.encode() + b"\r\n" for f in fields)


class FreeDos(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        m = cls.machine = Machine(IMAGE)
        with open(WEEKRUN, "rb") as f:
            weekrun = f.read()
        with open(FREEMEM, "rb") as f:
            freemem = f.read()
        with open(LAUNCH, "rb") as f:
            m.c.write("LAUNCH.COM", f.read())

        with open(os.path.join(EXAMPLES, "dos", "AUTOEXEC.BAT"), "rb") as f:
            m.install_autoexec_example(weekrun, f.read())

        # A command that ran says so on its standard output: FreeCOM's own
        # ECHO under COMMAND /C writes to the console, whatever the output.
        m.c.write("RAN.COM", RAN)
        # Where the output is not redirected, a batch file notes its word.
        m.c.write("MARK.BAT", b"@ECHO %1>> C:\\OUT\\RAN.TXT\r\n")
        for job in ("MEM", "RO", "NOLOAD", "LONG", "HIDDEN", "LEFT", "INNER", "TAIL126", "TAIL127",
                    "TAIL100", "TEXT", "LOW", "ENOUGH", "WEEK"):
            m.c.write(f"{job}\\WEEKRUN.COM", weekrun)
        m.c.write("MEM\\FREEMEM.COM", freemem)
        m.c.write("RO\\WEEKRUN.DAT", FRIDAY)
        m.c.write("NOLOAD\\WEEKRUN.DAT", FRIDAY)
        m.c.write("NOLOAD\\BIG.EXE", b"MZ" + b"\xff" * 30)
        m.c.write("HIDDEN\\WEEKRUN.DAT", FRIDAY)
        m.c.write("INNER\\WEEKRUN.DAT", FRIDAY)
        m.c.write("INNER\\SHELL.COM", MEETS_CRITICAL_ERROR)
        for job in ("TAIL126", "TAIL127", "TAIL100", "TEXT", "LOW", "ENOUGH", "WEEK"):
            m.c.write(f"{job}\\WEEKRUN.DAT", FRIDAY)
        m.c.write("TEXT\\README.TXT", b"Not a program.\r\n")
        cls.left = record("mon", "03", "jun", "07", "00", "1991")
        m.c.write("LEFT\\WEEKRUN.$$$", cls.left)
        m.c.write("OUT\\README", b"")

        # Boot 1: a write-protected floppy; the read-only attribute; memory;
        # a processor that cannot be loaded; the longest batch line.
        protected = cls.protected_disk = floppy(os.path.join(m.root, "protected.img"))
        protected.write("WEEKRUN.COM", weekrun)
        protected.write("WEEKRUN.DAT", FRIDAY)
        cls.protected = Run("P", "B:\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")
        cls.read_only = [Run("R1", "C:\\RO\\WEEKRUN.COM ALL 1 /n0800-0900 C:\\RAN.COM"),
                         Run("R2", "C:\\RO\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")]
        cls.unloadable = Run("N", "C:\\NOLOAD\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")
        cls.inner = Run("I", "C:\\INNER\\WEEKRUN.COM ALL 1 /none anything")
        cls.hidden = Run("H", "C:\\HIDDEN\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")
        # A power cut between the delete and the rename left the new record alone.
        cls.leftover = Run("E", "C:\\LEFT\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")
        # Once a week: the run on Monday's boot, none on Tuesday's.
        cls.weekly = [Run(f"W{n}", "C:\\WEEK\\WEEKRUN.COM MON W /none C:\\RAN.COM")
                      for n in (1, 2)]
        # What follows the program's name, the blank after it included: 125
        # and 126 characters, with no redirection, which would count.
        longest = []
        for size in (125, 126):
            start = f"C:\\LONG\\WEEKRUN.COM ALL 0 /none C:\\MARK.BAT L{size} "
            longest.append(start + "x" * (size - len(start) + len("C:\\LONG\\WEEKRUN.COM")))
        # Tails of 126 characters (as DOS's shell may hand), 127 (past DOS's
        # limit) and 100 with no CR where the length says.
        cls.tails = {length: Run(f"T{length.strip('-')}",
                                 f"C:\\LAUNCH.COM 0 {length} C:\\TAIL{length.strip('-')}"
                                 f"\\WEEKRUN.COM ALL "
                                 f"{0 if length == '126' else 1} /none C:\\RAN.COM")
                     for length in ("126", "127", "100-")}
        cls.text_comspec = Run("X", "C:\\TEXT\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")
        cls.little_memory = Run("M", "C:\\LAUNCH.COM 52 0 C:\\LOW\\WEEKRUN.COM ALL 1 /none "
                                     "C:\\RAN.COM")
        cls.enough_memory = Run("G", "C:\\LAUNCH.COM 200 0 C:\\ENOUGH\\WEEKRUN.COM ALL 0 /none "
                                     "C:\\RAN.COM")
        lines = ["A:\\FDOS\\ATTRIB +R C:\\RO\\WEEKRUN.DAT > NUL",
                 "A:\\FDOS\\ATTRIB +H +S C:\\HIDDEN\\WEEKRUN.DAT > NUL"]
        for run in (cls.protected, *cls.read_only, cls.hidden, cls.leftover, cls.weekly[0]):
            lines += run.lines()
        lines += ["A:\\FDOS\\ATTRIB C:\\RO\\WEEKRUN.DAT > C:\\OUT\\ATTRIB.TXT",
                  "A:\\FDOS\\ATTRIB C:\\HIDDEN\\WEEKRUN.DAT > C:\\OUT\\HIDDEN.TXT",
                  "C:\\MEM\\FREEMEM.COM > C:\\OUT\\DIRECT.TXT",
                  "A:\\COMMAND.COM /C C:\\MEM\\FREEMEM.COM > C:\\OUT\\SHELL.TXT",
                  "C:\\MEM\\WEEKRUN.COM ALL 0 /none C:\\MEM\\FREEMEM.COM > C:\\OUT\\WEEKRUN.TXT",
                  "SET COMSPEC=C:\\NOLOAD\\BIG.EXE", *cls.unloadable.lines(),
                  "SET COMSPEC=C:\\INNER\\SHELL.COM", *cls.inner.lines(),
                  "SET COMSPEC=A:\\COMMAND.COM", *longest,
                  *[line for run in cls.tails.values() for line in run.lines()],
                  # A text file is no processor: COMMAND.COM along PATH is.
                  "SET PATH=A:\\FDOS;A:\\", "SET COMSPEC=C:\\TEXT\\README.TXT",
                  *cls.text_comspec.lines(), "SET COMSPEC=A:\\COMMAND.COM",
                  *cls.little_memory.lines(), *cls.enough_memory.lines()]
        cls.consoles = [m.boot(MONDAY_MORNING, lines, b=protected, b_readonly=True)]

        # Boot 2: a full floppy.
        full = cls.full_disk = floppy(os.path.join(m.root, "full.img"))
        full.write("WEEKRUN.COM", weekrun)
        full.write("WEEKRUN.DAT", FRIDAY)
        full.write("FILLER", b"\0" * full.free_bytes())
        cls.full = Run("F", "B:\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")
        cls.consoles.append(m.boot(MONDAY_NOON, cls.full.lines(), b=full))

        # Boot 3: today's record in a sector that cannot be read.
        unreadable = cls.unreadable_disk = m.hard_disk("unreadable.img")
        unreadable.write("WEEKRUN.COM", weekrun)
        cls.today = record("tue", "04", "jun", "07", "30", "1991")
        unreadable.write("WEEKRUN.DAT", cls.today)
        cls.unreadable = Run("U", "D:\\WEEKRUN.COM ALL 1 /none C:\\RAN.COM")
        cls.consoles.append(m.boot(TUESDAY_MORNING, cls.unreadable.lines() + cls.weekly[1].lines(),
                                   d=unreadable,
                                   d_unreadable=unreadable.first_sector("WEEKRUN.DAT")))

        for run in (cls.protected, *cls.read_only, cls.unloadable, cls.inner, cls.hidden,
                    cls.leftover, *cls.tails.values(), cls.text_comspec, cls.little_memory,
                    cls.enough_memory,
                    cls.full, cls.unreadable, *cls.weekly):
            run.collect(m.c)
        cls.ran = (m.c.read("OUT\\RAN.TXT") or b"").split()

    @classmethod
    def tearDownClass(cls):
        cls.machine.cleanup()

    def assert_stopped(self, run, what, data, disk, name="WEEKRUN.DAT"):
        """`what` a pattern for the words between "Cannot " and the full stop."""
        self.assertIsNotNone(run.output, run.line)
        self.assertRegex(run.output, rb"\r\n\r\n    Cannot " + what
                         + rb"\.  Program WEEKRUN halted\. \r\n\r\n\Z")
        self.assertEqual(run.status, 255)  # and nothing ran: nothing follows the line
        self.assertEqual(disk.read(name), data)
        self.assertIsNone(disk.read(name.replace(".DAT", ".$$$")))

    def test_a_write_protected_floppy_is_named_as_such(self):
        self.assert_stopped(self.protected, re.escape(b"write the data file B:\\WEEKRUN.DAT: "
                            b"B:\\WEEKRUN.$$$: Write-protected disk"), FRIDAY, self.protected_disk)

    def test_a_full_floppy_keeps_its_record(self):
        self.assert_stopped(self.full, re.escape(b"write the data file B:\\WEEKRUN.DAT: "
                            b"B:\\WEEKRUN.$$$: Disk full"), FRIDAY, self.full_disk)

    def test_an_unreadable_record_is_a_failure_and_runs_nothing(self):
        # FreeDOS reports the failed read as 0 bytes read: taken for an empty
        # record, today's job would run a second time.
        self.assert_stopped(self.unreadable, rb"read the data file D:\\WEEKRUN\.DAT: "
                            rb"(Sector not found|Read fault|Data error|Seek error|General failure)",
                            self.today, self.unreadable_disk)

    def test_a_read_only_data_file_cannot_be_written(self):
        inside, outside = self.read_only
        self.assertTrue(inside.output.endswith(crlf(RESTRICTED)), inside.output)
        self.assertEqual(inside.status, 1)
        self.assert_stopped(outside, re.escape(b"write the data file C:\\RO\\WEEKRUN.DAT: "
                            b"Access denied"), FRIDAY, self.machine.c, "RO\\WEEKRUN.DAT")
        self.assertIn(b"R", self.machine.c.read("OUT\\ATTRIB.TXT").split(b"C:\\")[0])

    def test_a_critical_error_inside_the_command_is_the_commands_own(self):
        # The processor ran: its status stands and today's record stays.
        self.assertTrue(self.inner.output.endswith(b"all,1,/none,anything \r\n"), self.inner.output)
        self.assertEqual(self.inner.status, 7)
        self.assertRegex(self.machine.c.read("INNER\\WEEKRUN.DAT"),
                         rb"\Amon\r\n03\r\njun\r\n08\r\n1[5-9]\r\n1991\r\n\Z")
        self.assertIsNone(self.protected_disk.read("X"))

    def test_a_replaced_record_keeps_its_hidden_and_system_attributes(self):
        self.assertTrue(self.hidden.output.endswith(b"\r\nran\r\n"), self.hidden.output)
        self.assertRegex(self.machine.c.read("HIDDEN\\WEEKRUN.DAT"),
                         rb"\Amon\r\n03\r\njun\r\n08\r\n1[5-9]\r\n1991\r\n\Z")
        shown = self.machine.c.read("OUT\\HIDDEN.TXT").split(b"C:\\")[0]
        self.assertIn(b"H", shown)
        self.assertIn(b"S", shown)
        self.assertNotIn(b"R", shown)

    def test_a_record_left_alone_by_a_power_cut_is_taken_and_finished(self):
        self.assertTrue(self.leftover.output.endswith(
            crlf(BOOTED_EARLIER)),
            self.leftover.output)
        self.assertEqual(self.leftover.status, 1)
        self.assertIsNone(self.machine.c.read("LEFT\\WEEKRUN.$$$"))
        self.assertRegex(self.machine.c.read("LEFT\\WEEKRUN.DAT"),
                         rb"\Amon\r\n03\r\njun\r\n08\r\n1[5-9]\r\n1991\r\n\Z")

    def test_a_processor_that_cannot_be_loaded_gives_the_day_back(self):
        self.assert_stopped(self.unloadable, rb"start the command processor "
                            rb"C:\\NOLOAD\\BIG\.EXE: [A-Za-z ]+", FRIDAY, self.machine.c,
                            "NOLOAD\\WEEKRUN.DAT")

    def test_the_command_gets_nearly_all_the_memory(self):
        def figure(name):
            text = self.machine.c.read(f"OUT\\{name}.TXT")
            return int(text.strip().splitlines()[-1])

        direct, shell, weekrun = figure("DIRECT"), figure("SHELL"), figure("WEEKRUN")
        sys.stderr.write(f"memory a command gets: {direct} directly, {shell} through COMMAND /C, "
                         f"{weekrun} through WEEKRUN (its own share {shell - weekrun} bytes)\n")
        self.assertLessEqual(shell - weekrun, MOST_MEMORY_KEPT)

    def test_freecom_passes_125_characters_after_the_program_name_but_not_126(self):
        self.assertIn(b"L125", self.ran)
        self.assertNotIn(b"L126", self.ran)
        self.assertIn(b"Line too long", self.consoles[0])

    def test_a_tail_dos_cut_or_left_unended_launches_nothing_and_gives_the_day_back(self):
        # The launcher hands what it is asked to: the longest tail DOS keeps runs.
        self.assertTrue(self.tails["126"].output.endswith(b"x\r\nran\r\n"),
                        self.tails["126"].output)
        self.assertEqual(self.tails["126"].status, 0)
        for length in ("127", "100-"):
            with self.subTest(length=length):
                self.assert_stopped(self.tails[length], re.escape(
                    b"start the command processor A:\\COMMAND.COM: the command line is too long"),
                    FRIDAY, self.machine.c, f"TAIL{length.strip('-')}\\WEEKRUN.DAT")

    def test_a_comspec_naming_a_text_file_is_passed_over_for_command_com(self):
        self.assertTrue(self.text_comspec.output.endswith(b"\r\nran\r\n"),
                        self.text_comspec.output)
        self.assertEqual(self.text_comspec.status, 0)
        self.assertRegex(self.machine.c.read("TEXT\\WEEKRUN.DAT"),
                         rb"\Amon\r\n03\r\njun\r\n08\r\n1[5-9]\r\n1991\r\n\Z")

    def test_too_little_memory_is_a_reason_that_touches_nothing(self):
        # With room for its 64 KB it runs as anywhere.
        self.assertTrue(self.enough_memory.output.endswith(b"\r\nran\r\n"),
                        self.enough_memory.output)
        self.assertEqual(self.little_memory.output,
                         b"\r\n\r\n    Cannot go on: WEEKRUN.COM needs 64 KB of memory, and DOS"
                         b" has less to give.  Program WEEKRUN halted. \r\n\r\n")
        self.assertEqual(self.little_memory.status, 255)
        self.assertEqual(self.machine.c.read("LOW\\WEEKRUN.DAT"), FRIDAY)
        self.assertIsNone(self.machine.c.read("LOW\\WEEKRUN.$$$"))

    def test_once_a_week_runs_at_mondays_boot_and_not_at_tuesdays(self):
        monday, tuesday = self.weekly
        self.assertTrue(monday.output.endswith(b"\r\nran\r\n"), monday.output)
        self.assertEqual(monday.status, 0)
        self.assertTrue(tuesday.output.endswith(crlf(RAN_THIS_WEEK)), tuesday.output)
        self.assertEqual(tuesday.status, 1)
        # Tuesday's boot wrote nothing: the record is Monday's run.
        self.assertRegex(self.machine.c.read("WEEK\\WEEKRUN.DAT"),
                         rb"\Amon\r\n03\r\njun\r\n08\r\n1[5-9]\r\n1991\r\n\Z")

    def test_the_autoexec_example_runs_each_job_on_its_own_first_boot(self):
        # Monday morning: both; Monday noon: neither (the scan's hours, and
        # the day's first boot is past); Tuesday: the daily clean only.
        self.assertEqual(self.machine.c.read("JOBS.TXT").split(), [b"scan", b"clean", b"clean"])
        self.assertRegex(self.machine.c.read("UTIL\\WEEKR#2.DAT"),
                         rb"\Atue\r\n04\r\njun\r\n08\r\n0[0-2]\r\n1991\r\n\Z")


def main():
    global WEEKRUN, FREEMEM, LAUNCH
    reason = freedos_machine.missing() or (None if os.path.exists(IMAGE) else
                                           f"no FreeDOS image at {os.path.normpath(IMAGE)} "
                                           "(WEEKRUN_FREEDOS_IMAGE names another)")
    if reason:
        print(f"freedos: skipped, {reason}")
        sys.exit(77)
    WEEKRUN, FREEMEM, LAUNCH = (os.path.abspath(p) for p in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)


if __name__ == "__main__":
    main()
