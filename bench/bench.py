#!/usr/bin/env python3
"""Cost of one boot: weekrun against the floors that bound it.

Builds the release binary and the floor programs, then measures each ratio
in an alternation of its own programs only, so that no program pays for what
another left behind (a rejection run right after a launch's write and shell
is slower): wall time (medians) and peak resident memory (/usr/bin/time -v,
alternated too), user-space instructions (callgrind, shown, not judged) and
the sizes of the binary and of WEEKRUN.COM. Prints a table with a verdict
for each target; fails nothing.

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
        # The version the banner shows comes from the build, as the program's does.
        subprocess.run(["cc", "-O2", "-I", os.path.join(build_dir, "generated"), "-o",
                        programs[-1], os.path.join(ROOT, "bench", name + ".c")], check=True)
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

    def peak_once(self):
        if self.prepare:
            self.prepare()
        result = subprocess.run(["/usr/bin/time", "-v", *self.argv], env=ENV,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                check=False)
        found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
        return int(found.group(1)) if found else None


def alternate(arms, rounds):
    """Medians in us of each arm, from an alternation of these arms alone."""
    for arm in arms:  # warm the page cache and the directory
        arm.samples.clear()
        arm.once()
        arm.samples.clear()
    for _ in range(rounds):
        for arm in arms:
            arm.once()
    return [arm.median_us() for arm in arms]


def alternate_peaks(arms, runs):
    """Median peak memory in KiB of each arm, measured in alternation too: a
    peak measured apart drifts with the page cache."""
    peaks = [[] for _ in arms]
    for _ in range(runs):
        for arm, found in zip(arms, peaks):
            peak = arm.peak_once()
            if peak:
                found.append(peak)
    return [statistics.median(found) if found else None for found in peaks]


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

        rows = []

        def ratio(a, b):
            return a / b if a and b else None

        def pair(arm, floor, target=None):
            ours, theirs = alternate([arm, floor], rounds)
            rows.append((f"{arm.name} / {floor.name}, wall time", f"{ours:.0f} / {theirs:.0f} us",
                         ratio(ours, theirs), target))

        pair(reject, io_floor, 1.1)
        ours, theirs = alternate_peaks([reject, io_floor], peak_runs)
        rows.append(("rejection run / I/O floor, peak memory", f"{ours} / {theirs} KiB",
                     ratio(ours, theirs), 1.2))
        pair(reject, true)
        launched, rejected, shelled = alternate([launch, reject, shell], rounds)
        rows.append(("launch of true / (rejection run + sh -c true), wall time",
                     f"{launched:.0f} / {rejected + shelled:.0f} us",
                     ratio(launched, rejected + shelled), 1.1))
        pair(reject_big, big_floor, 1.1)
        pair(booted, io_floor)
        pair(restricted, io_floor)
        # A program that does nothing but start `sh -c true` and wait: what the
        # wait itself adds over the two processes run one after the other.
        spawned, alone, shelled = alternate([spawn, true, shell], rounds)
        rows.append(("spawn floor / (/bin/true + sh -c true), wall time",
                     f"{spawned:.0f} / {alone + shelled:.0f} us",
                     ratio(spawned, alone + shelled), None))
        counts = {arm.name: arm.instructions()
                  for arm in (reject, booted, restricted, reject_big, true)}
        for arm in (reject, booted, restricted, reject_big):
            rows.append((f"{arm.name} / /bin/true, instructions",
                         f"{counts[arm.name]} / {counts[true.name]}",
                         ratio(counts[arm.name], counts[true.name]), None))
        ours, theirs = alternate_peaks([reject, true], peak_runs)
        rows.append(("rejection run / /bin/true, peak memory", f"{ours} / {theirs} KiB",
                     ratio(ours, theirs), None))
        size = os.path.getsize(weekrun)
    finally:
        shutil.rmtree(work, True)

    print(f"\nweekrun cost per boot ({'short' if args.short else 'full'} run: {rounds} "
          f"alternating rounds for each ratio, medians; peak memory median of {peak_runs}, "
          f"alternated; callgrind once, shown, not judged)\n")
    print("| measure | figures | ratio | target | verdict |")
    print("|---|---|---|---|---|")
    for name, figures, value, target in rows:
        shown = f"{value:.3f}" if value is not None else "-"
        goal = f"<= {target}" if target else "-"
        print(f"| {name} | {figures} | {shown} | {goal} | "
              f"{verdict(value, target) if target else '-'} |")
    print(f"| binary size | {size} bytes | - | - | - |")
    dos = dos_programs()
    if dos:
        # A .COM is loaded in one read: on the machines DOS still runs on, its
        # size is its start-up cost. Only a small resident part stays while
        # the command runs, so its size costs the command no memory.
        size = os.path.getsize(dos["WEEKRUN.COM"])
        print(f"| WEEKRUN.COM / its 64 KB segment | {size} / 65536 bytes | {size / 65536:.3f} | "
              f"< 56 KB | {'met' if size < 56 * 1024 else 'missed'} |")
        kept = dos_memory_kept(dos)
        if kept is not None:
            direct, through = kept
            print(f"| memory a command gets, directly - through WEEKRUN.COM, under DOSBox | "
                  f"{direct} - {through} = {direct - through} bytes | - | <= 8 KB | "
                  f"{'met' if direct - through <= 8 * 1024 else 'missed'} |")
    return 0


def dos_programs():
    """WEEKRUN.COM and FREEMEM.COM, built where the DOS toolchain is at hand."""
    build_dir = os.path.join(ROOT, "build-bench-dos")
    toolchain = os.path.join(ROOT, "cmake", "dos-i386.cmake")
    for step in (["cmake", "-S", ROOT, "-B", build_dir, "-DWEEKRUN_TESTS=ON",
                  f"-DCMAKE_TOOLCHAIN_FILE={toolchain}"],
                 ["cmake", "--build", build_dir, "--target", "weekrun", "freemem"]):
        if subprocess.run(step, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False).returncode != 0:
            return None
    return {name: os.path.join(build_dir, name) for name in ("WEEKRUN.COM", "FREEMEM.COM")}


DOSBOX_CONFIG = "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n[autoexec]\n"


def dos_memory_kept(dos):
    """The bytes of conventional memory FREEMEM.COM gets started by DOSBox's
    shell and started by WEEKRUN.COM, or None without DOSBox."""
    if shutil.which("dosbox") is None:
        return None
    work = tempfile.mkdtemp(prefix="weekrun-bench-dos-")
    try:
        for name, path in dos.items():
            shutil.copy(path, os.path.join(work, name))
        with open(os.path.join(work, "RUN.BAT"), "wb") as f:
            f.write(b"@ECHO OFF\r\nFREEMEM > DIRECT.TXT\r\n"
                    b"WEEKRUN ANY 0 /none FREEMEM > THROUGH.TXT\r\n")
        with open(os.path.join(work, "dosbox.conf"), "w") as f:
            f.write(DOSBOX_CONFIG)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
        subprocess.run(["timeout", "120", "dosbox", "-conf", os.path.join(work, "dosbox.conf"),
                        "-c", f"MOUNT C {work}", "-c", "C:", "-c", "CALL RUN.BAT", "-c", "EXIT"],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        figures = []
        for name in ("DIRECT.TXT", "THROUGH.TXT"):
            with open(os.path.join(work, name), "rb") as f:
                figures.append(int(f.read().split()[-1]))
        return tuple(figures)
    except (OSError, ValueError, IndexError):
        return None
    finally:
        shutil.rmtree(work, True)


if __name__ == "__main__":
    sys.exit(main())
