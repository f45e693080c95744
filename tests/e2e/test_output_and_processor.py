"""A standard output that cannot take the texts, and a command processor
that cannot start: neither changes the launch, the status or the record
but as said."""

import os
import resource
import signal
import subprocess
import sys
import unittest

from harness import FRIDAY, LAUNCHER, LIBFAKETIME, main
from hostile import MONDAY, OTHER_USER, TODAY, Hostile
from program_texts import HALTED


class StandardOutput(Hostile):
    """An output that cannot take the texts changes neither launch nor status."""

    def check(self, shell_line, expected_status=3):
        self.write("weekrun.DAT", FRIDAY)
        script = (f"{shell_line}; echo $? > {self.path('status')}")
        subprocess.run(["sh", "-c", script], env=dict(
            os.environ, TZ="UTC", LD_PRELOAD=self.env_preload(), FAKETIME=MONDAY), timeout=20,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(self.read("status"), f"{expected_status}\n".encode())
        self.assertEqual(self.read("weekrun.DAT"), TODAY)

    def env_preload(self):
        from harness import LIBFAKETIME
        return LIBFAKETIME

    def command_line(self):
        program = " ".join(LAUNCHER + [self.program])
        return f"{program} mon 1 /none 'echo ran >> {self.marker}; exit 3'"

    def test_a_pipe_whose_reader_has_gone(self):
        status = self.path("status")
        self.write("weekrun.DAT", FRIDAY)
        script = f"{{ sleep 0.3; {self.command_line()}; echo $? > {status}; }} | true"
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=self.env_preload(), FAKETIME=MONDAY)
        subprocess.run(["sh", "-c", script], env=env, timeout=20, check=False)
        self.assertEqual(self.launches(), 1)
        self.assertEqual(self.read("status"), b"3\n")

    def test_a_start_that_fails_into_an_output_that_takes_nothing_ends_255(self):
        """The exec refused (one argument past the kernel's limit), and the
        reason written where no byte goes: a pipe whose reader has gone, or a
        boot log already past the file size limit. The run gives the day
        back and ends with 255, killed neither by SIGPIPE nor by SIGXFSZ."""
        def pipe_nobody_reads():
            reader, writer = os.pipe()
            os.close(reader)
            return writer, None

        def log_past_the_size_limit():
            log = os.open(self.path("boot.log"), os.O_WRONLY | os.O_CREAT | os.O_APPEND)
            os.write(log, b"x" * 200)
            # Room for the record's own small files, none for the log.
            return log, lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))

        for name, output in (("a pipe nobody reads", pipe_nobody_reads),
                             ("a log past the file size limit", log_past_the_size_limit)):
            with self.subTest(name):
                self.write("weekrun.DAT", FRIDAY)
                descriptor, limit = output()
                try:
                    run = self.start(self.program,
                                     ["mon", "1", "/none", "echo", *map(str, range(30000))],
                                     MONDAY, stdout=descriptor, stderr=subprocess.DEVNULL,
                                     preexec_fn=limit)
                    self.addCleanup(lambda r=run: r.poll() is None and (r.kill(), r.wait()))
                    run.wait(timeout=20)
                finally:
                    os.close(descriptor)
                self.assertEqual(run.returncode, 255)
                self.assertEqual(self.read("weekrun.DAT"), FRIDAY)  # the day given back

    def test_a_closed_standard_output(self):
        self.check(f"{self.command_line()} >&-")

    def test_every_mix_of_closed_standard_descriptors_is_dev_null_for_the_command(self):
        # Without faketime, whose own descriptors would take the numbers.
        self.write("weekrun.DAT", FRIDAY)
        given = self.path("given")
        program = " ".join(LAUNCHER + [self.program])
        seen = self.path("seen")
        # The shell's own descriptors, each with what it reaches: the loop
        # runs in the shell itself, and each $(...) before its line's redirection.
        command = (f'for f in /proc/$$/fd/*; do echo "${{f##*/}} $(readlink $f)" >> {seen}; done')
        for closed in range(1, 8):
            names = [n for n in (0, 1, 2) if closed & (1 << n)]
            with self.subTest(closed=names):
                self.write("given", b"")
                self.write("seen", b"")
                redirections = " ".join(f"{n}>&-" for n in names)
                with open(given, "rb") as i, open(given, "ab") as o:
                    subprocess.run(["sh", "-c", f"{program} all 0 /none '{command}' {redirections}"],
                                   stdin=i, stdout=o, stderr=o, timeout=20, check=False)
                fds = dict(line.split(b" ", 1) for line in self.read("seen").splitlines())
                for n in (0, 1, 2):
                    self.assertEqual(fds.get(str(n).encode()),
                                     b"/dev/null" if n in names else given.encode(), (names, fds))
                # Below the shell's own (10 and up) only the pipe of its $(...):
                # nothing that WEEKRUN opened is left to the command.
                low = {k: v for k, v in fds.items() if 3 <= int(k) < 10}
                self.assertTrue(len(low) <= 1 and all(v.startswith(b"pipe:") for v in low.values()),
                                (names, fds))

    def test_a_full_device(self):
        full = self.device("full")
        self.check(f"{self.command_line()} > {full}")

    def test_the_command_starts_with_broken_pipes_at_their_default(self):
        self.write("weekrun.DAT", FRIDAY)
        _, status = self.run_now(["all", "0", "/none", f"grep SigIgn /proc/$$/status > {self.path('ignored')}"])
        self.assertEqual(status, 0)
        ignored = int(self.read("ignored").split()[1], 16)
        self.assertFalse(ignored & (1 << (signal.SIGPIPE - 1)), hex(ignored))

@unittest.skipIf("qemu" in " ".join(LAUNCHER),
                 "user-mode emulation turns the start of a process into a fork, after which a "
                 "failed start can only show as the command's status 127")
class Processor(Hostile):
    def test_a_set_user_id_copy_starts_the_command_with_the_callers_ids_alone(self):
        """A shell that keeps the ids it inherits (a stand-in at /bin/sh in
        a mount namespace of the test's own) gets only the caller's: real,
        effective and saved."""
        if subprocess.run(["unshare", "-m", "true"], check=False).returncode != 0:
            self.skipTest("no mount namespace can be made here")
        job = self.path("job")
        os.mkdir(job)
        program = self.copy(directory=job)
        os.chown(job, OTHER_USER, OTHER_USER)
        os.chmod(job, 0o755)
        os.chown(program, OTHER_USER, OTHER_USER)
        os.chmod(program, 0o6755)
        os.chmod(self.dir, 0o755)
        shell = self.path("keeps-its-ids")
        with open(shell, "w") as f:
            f.write("#!/usr/bin/python3\nimport os\n"
                    "print(*os.getresuid(), *os.getresgid(), flush=True)\n")
        os.chmod(shell, 0o755)
        third = OTHER_USER + 2
        script = ('mount --bind "$1" /bin/sh && exec setpriv --reuid="$2" --regid="$2" '
                  '--clear-groups "$3" all 0 /none ids')
        run = subprocess.run(["unshare", "-m", "--propagation", "private", "/bin/bash", "-c",
                              script, "-", shell, str(third), program],
                             capture_output=True, timeout=20, check=False)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertTrue(run.stdout.endswith(f"{third} {third} {third} {third} {third} {third}\n"
                                            .encode()), run.stdout)

    def test_a_command_line_past_the_systems_limit_gives_the_day_back(self):
        self.write("weekrun.DAT", FRIDAY)
        words = ["x" * 100000, "y" * 100000]  # each fits one argument; joined they do not
        out, status = self.run_now(["mon", "1", "/none", "true", *words])
        self.assertEqual(status, 255)
        self.assertTrue(out.endswith(b"\n\n    Cannot start the command processor /bin/sh: "
                                     b"Argument list too long" + HALTED))
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        out, status = self.run_now(["mon", "1", "/none", *self.command()])
        self.assertEqual((status, self.launches()), (0, 1))

    def test_a_shell_that_is_not_executable_gives_the_day_back(self):
        if subprocess.run(["unshare", "-m", "true"], check=False).returncode != 0:
            self.skipTest("no mount namespace to hide the shell in")
        self.write("weekrun.DAT", FRIDAY)
        self.write("blocked", b"")
        os.chmod(self.path("blocked"), 0o644)
        self.launcher = []  # the launcher goes inside the namespace
        out, status = self.run_at("unshare", [
            "-m", "sh", "-c", 'mount --bind "$0" /bin/sh && exec "$@"', self.path("blocked"),
            *LAUNCHER, self.program, "mon", "1", "/none", *self.command()], MONDAY)
        self.assertEqual(status, 255)
        self.assertTrue(out.endswith(b"\n\n    Cannot start the command processor /bin/sh: "
                                     b"Permission denied" + HALTED), out)
        self.assertEqual(self.read("weekrun.DAT"), FRIDAY)
        self.assertEqual(self.launches(), 0)


if __name__ == "__main__":
    main(sys.argv)
