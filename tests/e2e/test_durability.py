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
# Any record a run could leave: six lines of the fields' forms.
WELL_FORMED = re.compile(rb"[a-z]{3}\n\d\d\n[a-z]{3}\n\d\d\n\d\d\n\d{4}\n")


class KilledRuns(Workspace):
    def test_a_kill_at_any_moment_leaves_the_old_or_the_new_record(self):
        program = self.copy()
        self.write("weekrun.DAT", FRIDAY)
        # Inside the range: the run saves today, then puts Friday back.
        parameters = ["mon", "1", "/n0900-1400", "true"]
        began = time.monotonic()
        for _ in range(10):
            self.run_at(program, parameters, "1991-06-03 10:20:00")
        typical = (time.monotonic() - began) / 10

        rng = random.Random(1991)
        cut_short = mid_write = 0
        for _ in range(KILLS):
            process = self.start(program, parameters, "1991-06-03 10:20:00",
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, typical))
            process.send_signal(signal.SIGKILL)
            if process.wait() == -signal.SIGKILL:
                cut_short += 1
            self.assertIn(self.read("weekrun.DAT"), (FRIDAY, TODAY_1020))
            leftovers = set(os.listdir(self.dir)) - {"weekrun", "weekrun.DAT"}
            self.assertLessEqual(leftovers, {"weekrun.DAT.tmp"})
            mid_write += bool(leftovers)

        self.run_at(program, ["mon", "0", "/none"], "1991-06-03 10:20:00")
        self.assertEqual(sorted(os.listdir(self.dir)), ["weekrun", "weekrun.DAT"])
        print(f"\n{KILLS} runs killed, {cut_short} before they ended, {mid_write} while "
              f"writing; the data file was whole after every one", file=sys.stderr)
        self.assertGreater(cut_short, KILLS // 4, "the kills must land inside runs")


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


if __name__ == "__main__":
    main(sys.argv)
