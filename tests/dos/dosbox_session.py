"""Runs WEEKRUN.COM under DOSBox: many runs in one DOSBox start, through one
generated batch file. Each job has a directory of its own on drive C:; what a
run prints, its exit status and the data file after it land in C:\\OUT."""

import os
import shutil
import subprocess
import tempfile

CONFIG = """[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
"""
# The exit statuses a run may end with. IF ERRORLEVEL N holds for N or more;
# DOS shells may make a redirection's file even where the IF fails, so each
# N has a file of its own, and the highest N whose file holds a line is the
# status.
STATUSES = (0, 1, 2, 3, 4, 5, 7, 255)


def status_lines(tag):
    """The batch lines that note the status of the run just before them."""
    return [f"IF ERRORLEVEL {s} ECHO {s} > C:\\OUT\\S{tag}.{s}" for s in STATUSES]


def noted_status(read, tag):
    """The status those lines noted, given `read` of a name under C:\\OUT."""
    held = [s for s in STATUSES if read(f"S{tag}.{s}")]
    return max(held) if held else None


class Step:
    def __init__(self, job, number, clock, line):
        self.job, self.number, self.clock, self.line = job, number, clock, line
        self.output = self.status = self.data = None

    @property
    def tag(self):
        """Short enough for an 8.3 name with one letter in front."""
        return f"{self.job.index}_{self.number}"


class Job:
    """A directory of its own with WEEKRUN.COM in it, and the runs made there in order."""

    def __init__(self, session, name, program="WEEKRUN.COM", files=None, read_only=False,
                 before=(), after=()):
        self.session, self.name, self.program = session, name, program
        self.before, self.after = list(before), list(after)  # batch lines around the runs
        self.index = len(session.jobs)
        self.files = dict(files or {})
        self.read_only = read_only
        self.steps = []
        self.data_name = program.rsplit(".", 1)[0] + ".DAT"

    def run(self, clock, line):
        """`clock` as 'YYYY MM DD HH MM SS'; `line` what follows the program's name."""
        step = Step(self, len(self.steps) + 1, clock, line)
        self.steps.append(step)
        return step


class Session:
    def __init__(self, weekrun, setclock):
        self.weekrun, self.setclock = weekrun, setclock
        self.jobs = []
        self.extra_batch = ""  # lines of the test's own, after the jobs
        self.root = tempfile.mkdtemp(prefix="weekrun-dos-")

    def job(self, name, **kwargs):
        job = Job(self, name, **kwargs)
        self.jobs.append(job)
        return job

    def cleanup(self):
        shutil.rmtree(self.root, True)

    def batch(self):
        lines = ["@ECHO OFF"]
        for job in self.jobs:
            lines.append(f"CD \\{job.name}")
            lines += job.before
            for step in job.steps:
                tag = step.tag
                lines.append(f"C:\\SETCLOCK {step.clock}")
                lines.append(f"{job.program} {step.line} > C:\\OUT\\O{tag}.TXT")
                lines += status_lines(tag)
                lines.append(f"IF EXIST {job.data_name} COPY {job.data_name} C:\\OUT\\D{tag}.TXT > NUL")
            lines += job.after
            lines.append("CD \\")
        return "\r\n".join(lines) + "\r\n" + self.extra_batch

    def start(self):
        os.mkdir(os.path.join(self.root, "OUT"))
        shutil.copy(self.setclock, os.path.join(self.root, "SETCLOCK.COM"))
        read_only = []
        for job in self.jobs:
            directory = os.path.join(self.root, job.name)
            os.mkdir(directory)
            shutil.copy(self.weekrun, os.path.join(directory, job.program))
            for name, content in job.files.items():
                path = os.path.join(directory, name)
                if content is None:
                    os.mkdir(path)
                else:
                    with open(path, "wb") as f:
                        f.write(content)
            if job.read_only:
                read_only.append(directory)
        with open(os.path.join(self.root, "RUN.BAT"), "wb") as f:
            f.write(self.batch().encode())
        with open(os.path.join(self.root, "dosbox.conf"), "w") as f:
            f.write(CONFIG)
        command = ["dosbox", "-conf", os.path.join(self.root, "dosbox.conf"),
                   "-c", f"MOUNT C {self.root}", "-c", "C:", "-c", "CALL RUN.BAT", "-c", "EXIT"]
        if read_only:
            # A directory the program cannot write, in a mount namespace of its own.
            mounts = " && ".join(f'mount --bind -o ro "{d}" "{d}" && mount -o remount,bind,ro "{d}"'
                                 for d in read_only)
            command = ["unshare", "-m", "sh", "-c", f'{mounts} && exec "$@"', "sh", *command]
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   HOME=self.root)
        subprocess.run(["timeout", "300", *command], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False, cwd=self.root)
        for job in self.jobs:
            for step in job.steps:
                tag = step.tag
                step.output = self.read(f"OUT/O{tag}.TXT")
                step.status = noted_status(lambda name: self.read(f"OUT/{name}"), tag)
                step.data = self.read(f"OUT/D{tag}.TXT")

    def read(self, name):
        path = os.path.join(self.root, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()
