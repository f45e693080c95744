"""The data file under kills and simultaneous boots."""

import os
import random
import re
import signal
import subprocess
import sys
import time

from harness import FRIDAY, Workspace, main, record

KILLS = int(os.environ.get("WEEKRUN_KILLS", "300"))
SIMULTANEOUS = int(os.environ.get("WEEKRUN_SIMULTANEOUS", "60"))

TODAY_1020 = record("mon", "03", "jun", "10", "20", "1991")
TODAY_1021 = record("mon", "03", "jun", "10", "21", "1991")
# Any record a run could leave: six lines of the fields' forms.
WELL_FORMED = re.compile(rb"[a-z]{3}\n\d\d\n[a-z]{3}\n\d\d\n\d\d\n\d{4}\n")


class KilledRuns(Workspace):
    def test_a_kill_at_any_moment_leaves_the_old_or_the_new_record(self):
        program = self.copy()
        self.write("weekrun.DAT", FRIDAY)
        clocks = ["1991-06-03 10:20:00", "1991-06-03 10:21:00"]
        whole = (FRIDAY, TODAY_1020, TODAY_1021)
        parameters = ["mon", "0", "/none", "true"]
        began = time.monotonic()
        for i in range(10):
            self.run_at(program, parameters, clocks[i % 2])
        bound = (time.monotonic() - began) / 10

        # A kill lands inside a run or after its end, which the wait tells; the
        # delays shrink after a miss, so that the kills land under any load.
        rng = random.Random(1991)
        landed = mid_write = tries = 0
        while landed < KILLS and tries < 4 * KILLS:
            tries += 1
            process = self.start(program, parameters, clocks[tries % 2],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, bound))
            process.send_signal(signal.SIGKILL)
            if process.wait() == -signal.SIGKILL:
                landed += 1
                bound *= 1.02
            else:
                bound *= 0.8
            self.assertIn(self.read("weekrun.DAT"), whole)
            leftovers = set(os.listdir(self.dir)) - {"weekrun", "weekrun.DAT", "weekrun.DAT.lock"}
            self.assertLessEqual(leftovers, {"weekrun.DAT.tmp"})
            mid_write += bool(leftovers)

        self.run_at(program, ["mon", "0", "/none"], clocks[0])
        self.assertEqual(sorted(os.listdir(self.dir)), ["weekrun", "weekrun.DAT", "weekrun.DAT.lock"])
        print(f"\n{landed} runs killed before they ended in {tries} tries, {mid_write} while "
              f"writing; the data file was whole after every one", file=sys.stderr)
        self.assertEqual(landed, KILLS, "the kills must land inside runs")


class SimultaneousBoots(Workspace):
    def wave(self, program, clock):
        processes = [
            self.start(program, ["all", "1", "/none", *self.command()], clock,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            for _ in range(SIMULTANEOUS)
        ]
        results = [(p.communicate(timeout=120), p.returncode) for p in processes]
        for (out, err), _ in results:
            self.assertEqual(err, b"")
            self.assertNotIn(b"Cannot lock", out)
        return [status for _, status in results]

    def test_once_a_day_means_once_however_many_boot_together(self):
        program = self.copy()
        self.write("weekrun.DAT", FRIDAY)
        statuses = self.wave(program, "1991-06-03 10:20:00")
        self.assertEqual(self.launches(), 1)
        self.assertEqual(sorted(statuses), [0] + [1] * (SIMULTANEOUS - 1))
        self.assertTrue(WELL_FORMED.fullmatch(self.read("weekrun.DAT")))

        self.wave(program, "1991-06-03 11:00:00")
        self.assertEqual(self.launches(), 1)
        print(f"\n{SIMULTANEOUS} simultaneous runs twice: 1 launch", file=sys.stderr)

    def test_a_first_boot_with_no_data_file_launches_once(self):
        program = self.copy()
        self.wave(program, "1991-06-03 10:20:00")
        self.assertEqual(self.launches(), 1)

    def test_a_lock_others_could_open_is_made_private_by_one_and_kept_by_all(self):
        """A lock made by hand (0644): every run holds that same file."""
        program = self.copy()
        for first_boot in (True, False):
            with self.subTest(first_boot=first_boot):
                for name in ("weekrun.DAT", "ran"):
                    if os.path.exists(self.path(name)):
                        os.unlink(self.path(name))
                if not first_boot:
                    self.write("weekrun.DAT", FRIDAY)
                self.write("weekrun.DAT.lock", b"")
                os.chmod(self.path("weekrun.DAT.lock"), 0o644)
                lock = os.stat(self.path("weekrun.DAT.lock")).st_ino
                statuses = self.wave(program, "1991-06-03 10:20:00")
                self.assertEqual(self.launches(), 1)
                self.assertEqual(sorted(statuses), [0] + [1] * (SIMULTANEOUS - 1))
                st = os.stat(self.path("weekrun.DAT.lock"))
                self.assertEqual((st.st_ino, st.st_mode & 0o777), (lock, 0o600))
                self.assertEqual(sorted(os.listdir(self.dir)),
                                 ["ran", "weekrun", "weekrun.DAT", "weekrun.DAT.lock"])
                os.unlink(self.path("weekrun.DAT.lock"))


if __name__ == "__main__":
    main(sys.argv)
