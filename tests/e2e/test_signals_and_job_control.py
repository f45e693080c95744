"""Signals, stops and the terminal: on Linux the command becomes the very
process the script started, so each case checks that a job behaves as the
same command under `sh -c` would, and that nothing is left behind."""

import os
import signal
import subprocess
import sys
import time
import unittest

from harness import FRIDAY, LAUNCHER, LIBFAKETIME, main
from hostile import (AS_ROOT, MONDAY, OTHER_USER, TODAY, Hostile, InteractiveShell, as_other_user,
                     end_session, hold, release, state_of)

# An account of this test's own: a process limit counts every process of
# its account, and other tests run theirs as OTHER_USER meanwhile.
# An account of this test process's own: a limit on its processes counts
# those of every run that uses it, and suites may run side by side.
LIMITED_USER = OTHER_USER + 100 + os.getpid() % 30000


def wait_for(test, path, what, timeout=10):
    deadline = time.monotonic() + timeout
    while not (os.path.exists(path) and os.path.getsize(path)):
        test.assertLess(time.monotonic(), deadline, what)
        time.sleep(0.01)


def alive(pid):
    return state_of(pid) not in (None, "Z")


class Signals(Hostile):
    """A signal sent to the job's pid is the command's, as under `sh -c`."""

    def signalled(self, program, sent, command):
        """Starts `command` in a session of its own, through `program` (a
        list), signals its pid once the command is there; gives the exit
        status and whether the command's own child lived on."""
        child = self.path("child")
        for name in (child,):
            if os.path.exists(name):
                os.unlink(name)
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY)
        process = subprocess.Popen([*program, f"{command} & echo $! > {child}; wait"], env=env,
                                   start_new_session=True, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.addCleanup(end_session, process.pid)
        wait_for(self, child, "the command never started")
        time.sleep(0.1)
        process.send_signal(sent)
        status = process.wait(timeout=10)
        with open(child) as f:
            grandchild = int(f.read())
        time.sleep(0.1)
        return status, alive(grandchild)

    def test_a_signal_to_the_jobs_pid_does_what_it_does_to_sh_c(self):
        weekrun = [*LAUNCHER, self.program, "all", "0", "/none"]
        for sent in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sent.name):
                expected = self.signalled(["sh", "-c"], sent, "sleep 30")
                self.assertEqual(self.signalled(weekrun, sent, "sleep 30"), expected)
                self.assertEqual(expected[0], -int(sent))  # as a shell shows it: 128 + N

    def test_a_signal_to_the_jobs_pid_reaches_the_command_it_execs(self):
        pid_file = self.path("pid")
        process = self.start(self.program, ["all", "0", "/none", f"echo $$ > {pid_file}; exec sleep 30"],
                             MONDAY, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        self.addCleanup(end_session, process.pid)
        wait_for(self, pid_file, "the command never started")
        with open(pid_file) as f:
            self.assertEqual(int(f.read()), process.pid, "the command is the process started")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), -signal.SIGTERM)

    def test_the_boot_script_that_started_weekrun_goes_on_with_the_status_a_shell_shows(self):
        after = self.path("after")
        pid_file = self.path("pid")
        script = (f"{' '.join(LAUNCHER)} {self.program} all 0 /none "
                  f"'echo $$ > {pid_file}; sleep 30; :'; echo $? > {after}")
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY)
        boot = subprocess.Popen(["sh", "-c", script], env=env, start_new_session=True,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_session, boot.pid)
        wait_for(self, pid_file, "the command never started")
        with open(pid_file) as f:
            os.kill(int(f.read()), signal.SIGTERM)
        self.assertEqual(boot.wait(timeout=10), 0)
        self.assertEqual(self.read("after"), b"143\n")

    def test_a_command_can_read_the_terminal_weekrun_has(self):
        answer = self.path("answer")
        line = (f"{' '.join(LAUNCHER)} {self.program} all 0 /none "
                f"'read word; echo $word > {answer}'")
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY)
        terminal = subprocess.run(["script", "-qec", line, "/dev/null"], input=b"hello\n",
                                  env=env, timeout=20, capture_output=True, check=False)
        self.assertEqual(terminal.returncode, 0, terminal.stdout)
        self.assertEqual(self.read("answer"), b"hello\n")


class InheritedSignals(Hostile):
    """The command gets exactly the signal state WEEKRUN inherited: what was
    ignored stays ignored, the mask is the inherited one."""

    @staticmethod
    def bits(*signals):
        return sum(1 << (int(s) - 1) for s in signals)

    @unittest.skipIf(LAUNCHER, "qemu-user hands the emulated program no inherited SIG_IGN")
    def test_a_command_starts_with_the_signal_state_weekrun_inherited(self):
        def inherit():
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1, signal.SIGTERM})
            signal.signal(signal.SIGHUP, signal.SIG_IGN)
            signal.signal(signal.SIGINT, signal.SIG_IGN)

        cases = (
            ("nothing inherited", None, 0, 0),
            ("blocked and ignored", inherit, self.bits(signal.SIGUSR1, signal.SIGTERM),
             self.bits(signal.SIGHUP, signal.SIGINT)),
            # WEEKRUN ignores these for its own writes; the command gets them
            # at their default unless they were ignored already.
            ("broken pipes ignored on entry",
             lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN), 0, self.bits(signal.SIGPIPE)),
            ("file size limits ignored on entry",
             lambda: signal.signal(signal.SIGXFSZ, signal.SIG_IGN), 0, self.bits(signal.SIGXFSZ)),
        )
        for name, preexec, blocked, ignored in cases:
            with self.subTest(name):
                # exec: dash clears the mask of the children it forks.
                _, status = self.run_now(
                    ["all", "0", "/none",
                     f"exec grep -E 'SigBlk|SigIgn' /proc/self/status > {self.path('mask')}"],
                    preexec_fn=preexec)
                self.assertEqual(status, 0)
                masks = dict(line.split(b":") for line in self.read("mask").splitlines())
                self.assertEqual(int(masks[b"SigBlk"], 16), blocked)
                self.assertEqual(int(masks[b"SigIgn"], 16), ignored)

    @unittest.skipIf(LAUNCHER, "qemu-user hands the emulated program no inherited SIG_IGN")
    def test_a_hangup_ignored_on_entry_stays_ignored(self):
        """nohup weekrun ... &, then the terminal goes away."""
        done = self.path("done")
        started = self.path("started")
        process = self.start(self.program, ["all", "0", "/none",
                                            f"echo x > {started}; sleep 1; touch {done}"], MONDAY,
                             stdout=subprocess.DEVNULL,
                             preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        wait_for(self, started, "the command never started")
        process.send_signal(signal.SIGHUP)
        self.assertEqual(process.wait(timeout=10), 0)
        self.assertTrue(os.path.exists(done))

    def test_ignored_child_signals_still_give_the_commands_status(self):
        _, status = self.run_now(["all", "0", "/none", "exit 7"],
                                 preexec_fn=lambda: signal.signal(signal.SIGCHLD, signal.SIG_IGN))
        self.assertEqual(status, 7)

    @unittest.skipUnless(AS_ROOT, "only root can start a run as another account")
    @unittest.skipIf(LAUNCHER, "qemu-user starts threads of its own, which count against the limit")
    def test_a_process_limit_that_allows_no_new_process_still_runs_the_command(self):
        """The account may run no second process: nothing needs one."""
        self.write("weekrun.DAT", FRIDAY)
        os.chown(self.data, LIMITED_USER, LIMITED_USER)
        os.chown(self.dir, LIMITED_USER, LIMITED_USER)
        self.launcher = ["prlimit", "--nproc=1", "setpriv", f"--reuid={LIMITED_USER}",
                         f"--regid={LIMITED_USER}", "--clear-groups", "env",
                         f"LD_PRELOAD={LIBFAKETIME}", *LAUNCHER]
        env = {"LD_PRELOAD": ""}
        if "ASAN_OPTIONS" in os.environ:
            # The leak check at the end needs a process of its own.
            env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"
        # Another test's processes of the common test account count for nothing here.
        other_test = hold(as_other_user("sleep", "60"))
        try:
            out, status = self.run_at(self.program, ["mon", "1", "/none", *self.command()],
                                      MONDAY, env=env)
        finally:
            release(other_test)
        self.assertEqual((status, self.launches()), (0, 1), out)
        self.assertEqual(self.read("weekrun.DAT"), TODAY)


@unittest.skipIf(LAUNCHER, "job control is tested on the native build")
class JobControl(Hostile):
    """At a terminal the job stops, continues and gives the prompt back as
    the same command typed without WEEKRUN."""

    def line(self, command, background=False):
        return (f"LD_PRELOAD='{LIBFAKETIME}' FAKETIME='{MONDAY}' TZ=UTC "
                f"{self.program} all 0 /none '{command}' >/dev/null{' &' if background else ''}\n")

    def test_ctrl_z_stops_the_job_and_fg_continues_it(self):
        shell = InteractiveShell(self)
        shell.prompt()
        mark = self.path("mark")
        started = self.path("started")
        shell.type(self.line(f"echo x > {started}; read word; echo $word >> {mark}"))
        wait_for(self, started, "the command never started")
        shell.type("\x1a")  # Ctrl-Z
        shell.prompt(r"Stopped[^\n]*\n[^\n]*\$ ")
        shell.type("fg\n")
        shell.type("hello\n")  # the command has the terminal again: it reads what is typed
        shell.type("echo status=$?\n")
        shell.expect(r"status=0")
        self.assertEqual(self.read("mark"), b"hello\n")

    def test_ctrl_z_under_a_script_gives_the_prompt_back_at_once(self):
        shell = InteractiveShell(self)
        shell.prompt()
        started = self.path("started")
        inner = self.line(f"echo x > {started}; read word; exit 3").strip().replace("'", "\"")
        shell.type(f"sh -c '{inner}; echo after=$?'\n")
        wait_for(self, started, "the command never started")
        shell.type("\x1a")
        shell.prompt(r"Stopped[^\n]*\n[^\n]*\$ ", timeout=3)  # the prompt, at once
        shell.type("echo prompt\n")
        shell.expect(r"\nprompt")
        shell.prompt()
        shell.type("fg\n")
        shell.type("hello\n")
        shell.expect(r"after=3")

    def test_a_command_started_in_the_background_reads_the_terminal_after_fg(self):
        shell = InteractiveShell(self)
        shell.prompt()
        mark = self.path("mark")
        shell.type(self.line(f"read word; echo $word > {mark}", background=True))
        shell.type("sleep 1; jobs\n")
        shell.expect(r"Stopped")  # by the terminal, as any background reader is
        shell.type("fg\n")
        shell.type("hello\n")
        wait_for(self, mark, shell.seen)
        self.assertEqual(self.read("mark"), b"hello\n")

    def test_a_command_in_an_orphaned_background_group_reads_end_of_file(self):
        """(job ... </dev/tty &): no shell can continue it, and its read of
        the terminal fails at once, as for the command without WEEKRUN."""
        shell = InteractiveShell(self)
        shell.prompt()
        mark = self.path("mark")
        line = self.line(f"read x; echo read=$? > {mark}").strip()
        shell.type(f"({line} </dev/tty &)\n")
        wait_for(self, mark, "the command never got past its read")
        self.assertNotEqual(self.read("mark"), b"read=0\n")

    def test_a_stop_sent_on_purpose_stops_the_job_and_fg_continues_it(self):
        """trap '' TSTP: the job stops all the same, the shell gets the
        terminal back, and fg continues it."""
        shell = InteractiveShell(self)
        shell.prompt()
        mark = self.path("mark")
        shell.type("trap '' TSTP\n")
        shell.type(self.line(f"kill -STOP $$; echo after > {mark}"))
        shell.expect(r"Stopped")
        self.assertFalse(os.path.exists(mark))
        shell.type("fg\n")
        wait_for(self, mark, shell.seen)
        shell.type("echo status=$?\n")
        shell.expect(r"status=0")

    def test_a_script_without_job_control_has_the_terminal_again_after_the_command(self):
        """The script goes on reading its terminal once the command has ended."""
        import pty
        import re
        import select
        pid, fd = pty.fork()
        if pid == 0:
            line = self.line("true").strip()
            os.execvp("sh", ["sh", "-c", f"{line}; echo weekrun=$?; read word; "
                                         f"echo got=$word; sleep 5"])
        self.addCleanup(lambda: (end_session(pid), os.waitpid(pid, 0), os.close(fd)))
        seen = b""
        deadline = time.monotonic() + 10

        def until(pattern):
            nonlocal seen
            while not re.search(pattern, seen):
                left = deadline - time.monotonic()
                self.assertGreater(left, 0, seen)
                if select.select([fd], [], [], left)[0]:
                    seen += os.read(fd, 4096)

        until(rb"weekrun=0")
        os.write(fd, b"hello\n")
        until(rb"got=[^\r\n]*\r?\n")
        self.assertIn(b"got=hello", seen)

    def test_a_command_that_ends_leaves_no_stopped_job(self):
        shell = InteractiveShell(self)
        shell.prompt()
        shell.type(self.line("exit 3"))
        shell.type("echo status=$?\n")
        shell.expect(r"status=3")
        shell.type("jobs; echo listed\n")
        shell.expect(r"listed")
        self.assertNotIn(b"Stopped", shell.seen)


class NoShellToContinue(Hostile):
    """In a session of its own (as at boot) no shell can continue a stopped
    job: the kernel drops its job-control stops, as for `setsid sh -c`."""

    def start_alone(self, command):
        process = self.start(self.program, ["all", "0", "/none", command], MONDAY,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             start_new_session=True)
        self.addCleanup(end_session, process.pid)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.stderr.close)
        return process

    def test_a_job_control_stop_of_the_command_is_dropped(self):
        for stop in ("TSTP", "TTIN", "TTOU"):
            with self.subTest(stop):
                process = self.start_alone(f"kill -{stop} $$; echo after")
                out, _ = process.communicate(timeout=10)
                self.assertEqual(process.returncode, 0)
                self.assertTrue(out.endswith(b"\nafter\n"), out)

    def test_a_stop_of_the_commands_own_child_is_dropped_too(self):
        """Nested: the stop lands on a process WEEKRUN never knew of."""
        program = " ".join(LAUNCHER + [self.program])
        for command in ("sh -c 'kill -TSTP $$; echo inner'; echo outer",
                        f"{program} all 0 /none \"kill -TSTP \\$\\$; echo inner\"; echo outer"):
            with self.subTest(command):
                process = self.start_alone(command)
                try:
                    out, _ = process.communicate(timeout=10)
                except subprocess.TimeoutExpired:
                    self.fail("the job never ended")
                self.assertEqual(process.returncode, 0, out)
                self.assertTrue(out.endswith(b"inner\nouter\n"), out)

    def test_started_by_a_script_in_a_session_of_its_own_it_never_stops(self):
        program = " ".join(LAUNCHER + [self.program])
        line = f"{program} all 0 /none 'kill -TSTP $$; echo after'"
        process = subprocess.Popen(
            ["sh", "-c", line], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            stdin=subprocess.DEVNULL, start_new_session=True,
            env=dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY))
        self.addCleanup(end_session, process.pid)
        out, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 0)
        self.assertTrue(out.endswith(b"\nafter\n"), out)

    @unittest.skipUnless(AS_ROOT, "only root may make a PID namespace")
    def test_in_a_pid_namespace_whose_first_process_is_a_script_it_never_stops(self):
        if subprocess.run(["unshare", "-p", "-f", "--mount-proc", "true"],
                          check=False).returncode != 0:
            self.skipTest("no PID namespace can be made here")
        program = " ".join(LAUNCHER + [self.program])
        line = f"{program} all 0 /none 'kill -TSTP $$; echo after'; echo status=$?"
        process = subprocess.Popen(
            ["unshare", "-p", "-f", "--mount-proc", "sh", "-c", line], stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, start_new_session=True,
            env=dict(os.environ, TZ="UTC", LD_PRELOAD=LIBFAKETIME, FAKETIME=MONDAY))
        self.addCleanup(end_session, process.pid)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.stderr.close)
        try:
            out, _ = process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the job stays stopped")
        self.assertTrue(out.endswith(b"\nafter\nstatus=0\n"), out)

    def test_a_stop_sent_on_purpose_stays_until_someone_continues_it(self):
        pid_file = self.path("pid")
        process = self.start_alone(f"echo $$ > {pid_file}; kill -STOP $$; echo after")
        wait_for(self, pid_file, "the command never started")
        with open(pid_file) as f:
            self.assertEqual(int(f.read()), process.pid, "the command is the process started")
        deadline = time.monotonic() + 10
        while state_of(process.pid) != "T":
            self.assertLess(time.monotonic(), deadline, "the command never stopped")
            time.sleep(0.02)
        os.kill(process.pid, signal.SIGCONT)
        out, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 0)
        self.assertTrue(out.endswith(b"\nafter\n"), out)


if __name__ == "__main__":
    main(sys.argv)
