#!/usr/bin/env python3
"""Cost of one boot: weekrun against the floors that bound it.

Builds the release binary and the floor programs, then measures, side by
side in one run: wall time (alternating runs, medians), peak resident memory
(/usr/bin/time -v), user-space instructions (callgrind, shown, not judged)
and the binary's size. Prints a table with a verdict for each target; fails
nothing.

    python3 bench/bench.py            # full run
    python3 bench/bench.py --short    # a quick pass that only keeps it working
"""

import argparse
import datetime
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# One small, fixed environment for every run: the dynamic loader's work
# depends on it, and instruction counts must compare like with like.
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C"}
WEEKDAYS = ["mon", "tue", "wed", "thu", "fri", "sat", "sun"]


def build(work):
    build_dir = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DWEEKRUN_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2)], check=True,
                   stdout=subprocess.DEVNULL)
    programs = []
    for name in ("io_floor", "spawn_floor"):
        programs.append(os.path.join(work, name))
        subprocess.run(["cc", "-O2", "-o", programs[-1],
                        os.path.join(ROOT, "bench", name + ".c")], check=True)
    return (os.path.join(build_dir, "weekrun"), *programs)


class Arm:
    """One command to measure; `prepare` runs untimed before each run."""

    def __init__(self, name, argv, prepare=None, cwd=None):
        self.name, self.argv, self.prepare, self.cwd = name, argv, prepare, cwd
        self.samples = []

    def once(self):
        if self.prepare:
            self.prepare()
        began = time.perf_counter_ns()
        pid = os.posix_spawn(self.argv[0], self.argv, ENV, file_actions=self.silence())
        os.waitpid(pid, 0)
        self.samples.append(time.perf_counter_ns() - began)

    def silence(self):
        return [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]

    def median_us(self):
        return statistics.median(self.samples) / 1000

    def instructions(self):
        if self.prepare:
            self.prepare()
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                 *self.argv], env=ENV, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, check=False)
        found = re.search(r"Collected : (\d+)", result.stderr)
        return int(found.group(1)) if found else None

    def peak_kib(self, runs):
        peaks = []
        for _ in range(runs):
            if self.prepare:
                self.prepare()
            result = subprocess.run(["/usr/bin/time", "-v", *self.argv], env=ENV,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                    check=False)
            found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
            if found:
                peaks.append(int(found.group(1)))
        return statistics.median(peaks) if peaks else None


def alternate(arms, rounds):
    for arm in arms:  # warm the page cache and the directory
        arm.once()
        arm.samples.clear()
    for _ in range(rounds):
        for arm in arms:
            arm.once()


def linker(source, target):
    """Puts `source` in place as `target` by a hard link: the run replaces
    `target` by rename, so the source stays as it was for the next run."""

    def prepare():
        try:
            os.unlink(target)
        except FileNotFoundError:
            pass
        os.link(source, target)

    return prepare


def verdict(ratio, target):
    if ratio is None:
        return "not measured"
    return "met" if ratio <= target else f"missed by {100 * (ratio / target - 1):.1f}%"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--short", action="store_true", help="few rounds, to keep it working")
    args = parser.parse_args()
    rounds, peak_runs = (20, 3) if args.short else (400, 15)

    work = tempfile.mkdtemp(prefix="weekrun-bench-")
    try:
        weekrun_built, floor, spawner = build(work)
        weekrun = os.path.join(work, "weekrun")
        shutil.copy(weekrun_built, weekrun)
        data = os.path.join(work, "weekrun.DAT")
        # Not today's weekday, so the run is rejected by the day filter.
        other_day = WEEKDAYS[(datetime.datetime.now().weekday() + 1) % 7]

        normal = os.path.join(work, "normal.master")
        with open(normal, "wb") as f:
            f.write(b"fri\n31\nmay\n17\n02\n1991\n")
        big = os.path.join(work, "big.master")
        with open(big, "wb") as f:
            f.write(b"x" * (64 << 20))  # one 64 MiB token, no white space
        floor_data = os.path.join(work, "floor.DAT")

        reject = Arm("rejection run", [weekrun, other_day, "0", "/none", "true"],
                     linker(normal, data))
        booted = Arm("booted-earlier run", [weekrun, "all", "1", "/none", "true"])
        restricted = Arm("restricted-range run", [weekrun, "all", "1", "/n0000-2359", "true"],
                         linker(normal, data))
        launch = Arm("launch of true", [weekrun, "all", "0", "/none", "true"],
                     linker(normal, data))
        reject_big = Arm("rejection run, 64 MiB data file",
                         [weekrun, other_day, "0", "/none", "true"], linker(big, data))
        true = Arm("/bin/true", ["/bin/true"])
        # Every arm that replaces a data file gets it by a hard link first, so
        # that no replace frees blocks (a cost of the file system, not of the
        # program): the floors do the same file-system work as weekrun.
        io_floor = Arm("I/O floor", [floor, work, "floor.DAT"], linker(normal, floor_data))
        big_floor = Arm("I/O floor, 64 MiB data file", [floor, work, "floor-big.DAT"],
                        linker(big, os.path.join(work, "floor-big.DAT")))
        shell = Arm("sh -c true", ["/bin/sh", "-c", "true"])
        spawn = Arm("spawn floor", [spawner])

        # The booted-earlier arm needs a run already counted today.
        linker(normal, data)()
        subprocess.run([weekrun, "all", "0", "/none"], env=ENV, stdout=subprocess.DEVNULL,
                       check=True)

        arms = [true, io_floor, shell, spawn, reject, booted, restricted, launch, reject_big,
                big_floor]
        alternate(arms, rounds)
        counts = {arm.name: arm.instructions() for arm in arms}
        peaks = {arm.name: arm.peak_kib(peak_runs) for arm in arms}
        size = os.path.getsize(weekrun)
    finally:
        shutil.rmtree(work, True)

    def ratio(a, b):
        return a / b if a and b else None

    rows = []

    def wall(arm, floor, target=None):
        rows.append((f"{arm.name} / {floor.name}, wall time",
                     f"{arm.median_us():.0f} / {floor.median_us():.0f} us",
                     ratio(arm.median_us(), floor.median_us()), target))

    wall(reject, io_floor, 1.25)
    rows.append(("rejection run / I/O floor, peak memory",
                 f"{peaks[reject.name]} / {peaks[io_floor.name]} KiB",
                 ratio(peaks[reject.name], peaks[io_floor.name]), 1.1))
    floor_sum = reject.median_us() + shell.median_us()
    rows.append(("launch of true / (rejection run + sh -c true), wall time",
                 f"{launch.median_us():.0f} / {floor_sum:.0f} us",
                 ratio(launch.median_us(), floor_sum), 1.1))
    wall(reject_big, big_floor, 1.1)
    wall(booted, io_floor)
    wall(restricted, io_floor)
    wall(reject, true)
    # A program that does nothing but start `sh -c true` and wait: what the
    # wait itself adds over the two processes run one after the other.
    alone = true.median_us() + shell.median_us()
    rows.append(("spawn floor / (/bin/true + sh -c true), wall time",
                 f"{spawn.median_us():.0f} / {alone:.0f} us", ratio(spawn.median_us(), alone),
                 None))
    for arm in (reject, booted, restricted, reject_big):
        rows.append((f"{arm.name} / /bin/true, instructions",
                     f"{counts[arm.name]} / {counts[true.name]}",
                     ratio(counts[arm.name], counts[true.name]), None))
    rows.append(("rejection run / /bin/true, peak memory",
                 f"{peaks[reject.name]} / {peaks[true.name]} KiB",
                 ratio(peaks[reject.name], peaks[true.name]), None))

    print(f"\nweekrun cost per boot ({'short' if args.short else 'full'} run: {rounds} "
          f"alternating rounds, medians; peak memory median of {peak_runs}; callgrind once, "
          f"shown, not judged)\n")
    print("| measure | figures | ratio | target | verdict |")
    print("|---|---|---|---|---|")
    for name, figures, value, target in rows:
        shown = f"{value:.3f}" if value is not None else "-"
        goal = f"<= {target}" if target else "-"
        print(f"| {name} | {figures} | {shown} | {goal} | "
              f"{verdict(value, target) if target else '-'} |")
    print(f"| binary size | {size} bytes | - | - | - |")
    print(f"| launch of true, wall time | {launch.median_us():.0f} us | - | - | - |")
    print(f"| sh -c true, wall time | {shell.median_us():.0f} us | - | - | - |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
