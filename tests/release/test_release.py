"""The packages that scripts/release.sh made, checked as their users get
them: the Debian package through lintian and unpacked (never installed on
this machine), the static Linux archives, the Windows zip and the FreeDOS
package listed and unpacked, and each program run once on a real example
(in Debian 11 and 13 roots and under qemu-aarch64 for the archives, Wine
and DOSBox for the zips).

    python3 tests/release/test_release.py dist
"""

import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "dos"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from dosbox_session import Session  # noqa: E402
import freedos_machine  # noqa: E402
sys.path.insert(0, os.path.join(ROOT, "tests"))
from program_texts import NOT_FOUND  # noqa: E402

DIST = None
VERSION = re.search(r"project\(weekrun VERSION ([0-9.]+)",
                    open(os.path.join(ROOT, "CMakeLists.txt")).read()).group(1)
FREEDOS_IMAGE = os.path.join(ROOT, "..", "shared", "freedos", "freedos722.img")
EIGHT_THREE = re.compile(r"[A-Z0-9_#$~!-]{1,8}(\.[A-Z0-9_#$~!-]{1,3})?")
# $LIB: the loader's own library directory, whatever other builds multiarch added.
FAKETIME = (["/usr/$LIB/faketime/libfaketime.so.1"]
            if glob.glob("/usr/lib/*/faketime/libfaketime.so.1") else [])


def is_crlf(data):
    return data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n")


class Work(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="weekrun-release-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def debian_root(self, suite):
        """The kept root of that Debian release; a skip that says why where
        none can be made."""
        if os.getuid() != 0:
            self.skipTest("a root of another Debian needs root to enter")
        made = subprocess.run(["bash", os.path.join(ROOT, "scripts", "debian", "root.sh"), suite],
                              capture_output=True, text=True, check=False)
        if made.returncode != 0:
            self.skipTest(made.stderr.strip().splitlines()[-1] if made.stderr.strip()
                          else f"no Debian {suite} root (scripts/debian/root.sh ended with "
                          f"{made.returncode})")
        return made.stdout.strip()

    def package(self, pattern):
        found = glob.glob(os.path.join(DIST, pattern))
        self.assertEqual(len(found), 1, pattern)
        return found[0]


class DebianPackage(Work):
    def test_lintian_finds_no_error_no_warning_and_no_hardening_tag(self):
        deb = self.package(f"weekrun_{VERSION}-1_amd64.deb")
        report = subprocess.run(["lintian", "-I", deb], capture_output=True, text=True,
                                check=False).stdout
        tags = [line for line in report.splitlines() if re.match(r"[EWI]: ", line)]
        self.assertEqual([t for t in tags if t.startswith(("E:", "W:")) or "hardening" in t], [],
                         report)

    def test_it_holds_the_program_its_manual_page_and_its_documents_and_nothing_else(self):
        deb = self.package(f"weekrun_{VERSION}-1_amd64.deb")
        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                                 check=True).stdout
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines()
                 if not line.startswith("d")}
        for expected in ("/usr/bin/weekrun", "/usr/share/man/man1/weekrun.1.gz",
                         "/usr/share/doc/weekrun/README.md", "/usr/share/doc/weekrun/copyright",
                         "/usr/share/doc/weekrun/doc/data-file.md",
                         "/usr/share/doc/weekrun/examples/systemd/weekly-scan.service",
                         "/usr/share/doc/weekrun/examples/readonly-usr/setup.sh"):
            self.assertIn(expected, files)
        allowed = ("/usr/bin/weekrun", "/usr/share/doc/weekrun/", "/usr/share/man/man1/",
                   "/usr/share/lintian/overrides/weekrun")
        self.assertEqual([f for f in files if not f.startswith(allowed)], [])
        subprocess.run(["dpkg-deb", "-e", deb, os.path.join(self.dir, "control")], check=True)
        self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "control"))),
                         ["control", "md5sums"])  # nothing runs at install time

    def test_the_installed_readmes_links_reach_the_installed_docs(self):
        deb = self.package(f"weekrun_{VERSION}-1_amd64.deb")
        subprocess.run(["dpkg-deb", "-x", deb, self.dir], check=True)
        docs = os.path.join(self.dir, "usr", "share", "doc", "weekrun")
        with open(os.path.join(docs, "README.md"), encoding="utf-8") as f:
            links = re.findall(r"\]\(([^)#:\s]+)[^)]*\)", f.read())
        self.assertIn("doc/data-file.md", links)
        self.assertEqual([link for link in links
                          if not os.path.exists(os.path.join(docs, link))], [])
        # Every copy line the README shows has its installed path too.
        with open(os.path.join(docs, "README.md"), encoding="utf-8") as f:
            for copied in re.findall(r"cp (examples/\S+)", f.read()):
                self.assertTrue(os.path.exists(os.path.join(docs, copied)), copied)
        # And every installed path the manual page names is there as named.
        page = os.path.join(self.dir, "usr", "share", "man", "man1", "weekrun.1.gz")
        with gzip.open(page, "rt", encoding="utf-8") as f:
            named = re.findall(r"(/usr/share/doc/weekrun/[\w./\\-]*[\w/])", f.read())
        self.assertIn("/usr/share/doc/weekrun/README.md", [n.replace("\\-", "-") for n in named])
        for path in named:
            path = path.replace("\\-", "-")
            self.assertTrue(os.path.exists(os.path.join(self.dir, path.lstrip("/"))), path)

    @unittest.skipUnless(FAKETIME, "faketime is not installed")
    def test_the_unpacked_program_runs_a_real_example(self):
        deb = self.package(f"weekrun_{VERSION}-1_amd64.deb")
        subprocess.run(["dpkg-deb", "-x", deb, self.dir], check=True)
        program = os.path.join(self.dir, "usr", "bin", "weekrun")
        env = dict(os.environ, TZ="UTC", LD_PRELOAD=FAKETIME[0], FAKETIME="1991-06-03 08:15:42")
        run = subprocess.run([program, "mon", "1", "/n0900-1400", "echo", "scanned"], env=env,
                             capture_output=True, check=False)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(run.stdout.endswith(b"mon,1,/n0900-1400,echo scanned\n" + NOT_FOUND +
                                            b"scanned\n"), run.stdout)
        with open(program + ".DAT", "rb") as f:
            self.assertEqual(f.read(), b"mon\n03\njun\n08\n15\n1991\n")

    def test_the_arm64_package_holds_an_arm64_program(self):
        found = glob.glob(os.path.join(DIST, f"weekrun_{VERSION}-1_arm64.deb"))
        if not found:
            self.skipTest("no ARM64 package was made (no cross compiler)")
        subprocess.run(["dpkg-deb", "-x", found[0], self.dir], check=True)
        kind = subprocess.run(["file", os.path.join(self.dir, "usr", "bin", "weekrun")],
                              capture_output=True, text=True, check=True).stdout
        self.assertIn("ARM aarch64", kind)


class StaticArchives(Work):
    MACHINES = {"x86_64": "x86-64", "aarch64": "ARM aarch64"}

    def unpack(self, arch):
        name = f"weekrun-{VERSION}-linux-{arch}.tar.gz"
        if arch != "x86_64" and not os.path.exists(os.path.join(DIST, name)):
            self.skipTest(f"no {arch} archive was made (no cross compiler)")
        with tarfile.open(self.package(name)) as tar:
            members = tar.getmembers()
            tar.extractall(self.dir)
        return members, os.path.join(self.dir, f"weekrun-{VERSION}", "weekrun")

    def test_each_holds_a_static_stripped_program_its_manual_and_the_recipes(self):
        for arch, machine in self.MACHINES.items():
            with self.subTest(arch=arch):
                members, program = self.unpack(arch)
                top = f"weekrun-{VERSION}/"
                names = {m.name for m in members if m.isfile()}
                for expected in ("weekrun", "weekrun.1", "README.md", "LICENSE",
                                 "examples/systemd/weekly-scan.service",
                                 "examples/readonly-usr/setup.sh"):
                    self.assertIn(top + expected, names)
                self.assertEqual([m.name for m in members if not m.name.startswith(top)
                                  and m.name != top.rstrip("/")], [])
                self.assertTrue(all(m.uid == 0 and m.gid == 0 for m in members))
                kind = subprocess.run(["file", program], capture_output=True, text=True,
                                      check=True).stdout
                self.assertIn(machine, kind)
                self.assertIn("statically linked", kind)
                self.assertIn(", stripped", kind)

    def check_a_first_run(self, run, data_file):
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(run.stdout.endswith(b"any,0,/none,echo hello\n" + NOT_FOUND + b"hello\n"),
                        run.stdout)
        with open(data_file, "rb") as f:
            self.assertRegex(f.read(), rb"\A[a-z]{3}\n\d\d\n[a-z]{3}\n\d\d\n\d\d\n\d{4}\n\Z")

    def test_the_x86_64_program_runs_on_the_oldest_and_newest_debian(self):
        _, program = self.unpack("x86_64")
        if os.getuid() != 0:
            self.skipTest("a root of another Debian needs root to enter")
        for suite in ("bullseye", "trixie"):
            with self.subTest(suite=suite):
                root = self.debian_root(suite)
                place = os.path.join(root, "weekrun-release")
                shutil.rmtree(place, True)
                os.makedirs(place)
                self.addCleanup(shutil.rmtree, place, True)
                shutil.copy2(program, place)
                run = subprocess.run(
                    ["unshare", "-m", "sh", "-c", 'mount -t proc proc "$0/proc" && exec chroot "$0" '
                     "/weekrun-release/weekrun any 0 /none echo hello", root],
                    capture_output=True, check=False, timeout=60)
                self.check_a_first_run(run, os.path.join(place, "weekrun.DAT"))

    def test_the_readmes_install_steps_run_as_written_on_the_oldest_debian(self):
        """The static archive's steps, taken from the README itself, in a
        Debian 11 root that has no /usr/local/share/man/man1 yet."""
        archive = self.package(f"weekrun-{VERSION}-linux-x86_64.tar.gz")
        if os.getuid() != 0:
            self.skipTest("a root of another Debian needs root to enter")
        with open(os.path.join(ROOT, "README.md")) as f:
            readme = f.read()
        block = readme.split("The static archive, as root:\n\n", 1)[1].split("\n\n", 1)[0]
        steps = [line.strip() for line in block.splitlines()]
        self.assertTrue(steps and steps[0].startswith("tar -xzf"), block)
        root = self.debian_root("bullseye")
        place = os.path.join(root, "weekrun-install")
        shutil.rmtree(place, True)
        os.makedirs(place)
        shutil.copy2(archive, place)
        installed = [os.path.join(root, "usr", "local", "bin", "weekrun"),
                     os.path.join(root, "usr", "local", "share", "man", "man1", "weekrun.1")]
        for leftover in installed:
            if os.path.exists(leftover):
                os.unlink(leftover)
        man1 = os.path.dirname(installed[1])
        if os.path.isdir(man1) and not os.listdir(man1):
            os.rmdir(man1)  # as on a fresh Debian 11, where nothing has made it yet
        self.addCleanup(shutil.rmtree, place, True)
        for path in installed:
            self.addCleanup(lambda p=path: os.path.exists(p) and os.unlink(p))
        script = "set -e\ncd /weekrun-install\n" + "\n".join(
            step.split("#", 1)[0] for step in steps) + "\n"
        run = subprocess.run(["chroot", root, "sh", "-c", script], capture_output=True,
                             check=False, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, f"WEEKRUN version {VERSION}\n".encode())
        for path in installed:
            self.assertTrue(os.path.exists(path), path)

    def test_the_debian_package_installs_and_runs_on_the_oldest_and_newest_debian(self):
        deb = self.package(f"weekrun_{VERSION}-1_amd64.deb")
        if os.getuid() != 0:
            self.skipTest("a root of another Debian needs root to enter")
        for suite in ("bullseye", "trixie"):
            with self.subTest(suite=suite):
                root = self.debian_root(suite)
                shutil.copy2(deb, os.path.join(root, "weekrun.deb"))
                self.addCleanup(os.unlink, os.path.join(root, "weekrun.deb"))
                # As a user would: install it, make a job's link, run it, take it away.
                run = subprocess.run(
                    ["unshare", "-m", "sh", "-c", 'mount -t proc proc "$0/proc" && exec chroot "$0" '
                     "sh -c 'dpkg -i /weekrun.deb >/dev/null && mkdir -p /weekrun-job && "
                     "ln -sf /usr/bin/weekrun /weekrun-job/job && "
                     "/weekrun-job/job any 0 /none echo hello; status=$?; "
                     "dpkg --purge weekrun >/dev/null; exit $status'", root],
                    capture_output=True, check=False, timeout=120)
                self.addCleanup(shutil.rmtree, os.path.join(root, "weekrun-job"), True)
                self.check_a_first_run(run, os.path.join(root, "weekrun-job", "job.DAT"))
                self.assertFalse(os.path.exists(os.path.join(root, "usr", "bin", "weekrun")))

    @unittest.skipUnless(shutil.which("qemu-aarch64"), "qemu-user is not installed")
    def test_the_aarch64_program_runs_under_qemu(self):
        _, program = self.unpack("aarch64")
        run = subprocess.run(["qemu-aarch64", program, "any", "0", "/none", "echo", "hello"],
                             cwd=self.dir, capture_output=True, check=False, timeout=60)
        self.check_a_first_run(run, program + ".DAT")


class EveryPackage(Work):
    PLACEHOLDER = re.compile(rb"@[A-Z][A-Z_]+@")  # as configure_file and sed fill them

    def test_nothing_a_release_ships_holds_a_placeholder(self):
        found = []
        for path in sorted(glob.glob(os.path.join(DIST, "*"))):
            name = os.path.basename(path)
            if name.endswith(".tar.gz"):
                with tarfile.open(path) as t:
                    contents = [(m.name, t.extractfile(m).read()) for m in t if m.isfile()]
            elif name.endswith((".zip", ".ZIP")):
                with zipfile.ZipFile(path) as z:
                    contents = [(n, z.read(n)) for n in z.namelist() if not n.endswith("/")]
            elif name.endswith(".deb"):
                unpacked = os.path.join(self.dir, name)
                subprocess.run(["dpkg-deb", "-x", path, unpacked], check=True)
                contents = []
                for root, _, files in os.walk(unpacked):
                    for f in files:
                        full = os.path.join(root, f)
                        if not os.path.islink(full):
                            with open(full, "rb") as data:
                                contents.append((os.path.relpath(full, unpacked), data.read()))
            else:
                continue
            for member, data in contents:
                if member.endswith(".gz"):
                    data = gzip.decompress(data)
                if b"\0" in data:
                    continue  # a program: only texts hold placeholders
                for hit in self.PLACEHOLDER.findall(data):
                    found.append(f"{name}: {member}: {hit.decode()}")
        self.assertEqual(found, [])


class WindowsZip(Work):
    def test_it_holds_the_program_the_texts_in_crlf_and_the_examples(self):
        folder = f"weekrun-{VERSION}/"
        with zipfile.ZipFile(self.package(f"weekrun-{VERSION}-windows-x86_64.zip")) as z:
            names = sorted(n for n in z.namelist() if not n.endswith("/"))
            self.assertEqual(names, [folder + n for n in (
                "LICENSE.txt", "README.md", "README.txt", "examples/create-task.cmd",
                "examples/install.cmd", "examples/startup.cmd", "examples/user-setup.cmd",
                "weekrun.exe")])
            readme = z.read(folder + "README.txt").decode()
            self.assertTrue(readme.startswith(f"WEEKRUN {VERSION} for Windows\r\n"), readme[:80])
            # Its recipes' paths are true once install.cmd has run.
            for name in ("examples/create-task.cmd", "examples/user-setup.cmd"):
                self.assertIn("%ProgramFiles%\\WEEKRUN\\WEEKRUN.EXE", z.read(folder + name).decode())
            # A log-on job runs the user's own copy, which can keep its data file.
            self.assertIn("%LOCALAPPDATA%\\WEEKRUN\\SCAN.EXE",
                          z.read(folder + "examples/startup.cmd").decode())
            for name in names:
                if not name.endswith(".exe"):
                    self.assertTrue(is_crlf(z.read(name)), name)
            self.assertTrue(z.read(folder + "weekrun.exe").startswith(b"MZ"))

    @unittest.skipUnless(shutil.which("wine"), "wine is not installed")
    def test_the_unpacked_program_runs_under_wine(self):
        with zipfile.ZipFile(self.package(f"weekrun-{VERSION}-windows-x86_64.zip")) as z:
            z.extractall(self.dir)
        program = os.path.join(self.dir, f"weekrun-{VERSION}", "weekrun.exe")
        env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                   WINEPREFIX=os.path.join(self.dir, "prefix"))
        run = subprocess.run(["wine", program, "any", "0", "/none", "echo", "hello"], env=env,
                             capture_output=True, timeout=300, check=False)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(run.stdout.endswith(b"any,0,/none,echo hello\r\n" +
                                            NOT_FOUND.replace(b"\n", b"\r\n") + b"hello\r\n"),
                        run.stdout)
        self.assertTrue(os.path.exists(os.path.join(self.dir, f"weekrun-{VERSION}", "weekrun.DAT")))


class FreeDosPackage(Work):
    def test_it_has_the_freedos_layout_in_upper_case_8_3_names(self):
        with zipfile.ZipFile(self.package("WEEKRUN.ZIP")) as z:
            names = sorted(n for n in z.namelist() if not n.endswith("/"))
            self.assertEqual(names, ["APPINFO/WEEKRUN.LSM", "BIN/WEEKRUN.COM",
                                     "DOC/WEEKRUN/AUTOEXEC.BAT", "DOC/WEEKRUN/LICENSE.TXT",
                                     "DOC/WEEKRUN/README.TXT"])
            for name in z.namelist():
                for part in name.rstrip("/").split("/"):
                    self.assertTrue(EIGHT_THREE.fullmatch(part), name)
            for name in names:
                if not name.endswith(".COM"):
                    self.assertTrue(is_crlf(z.read(name)), name)
            readme = z.read("DOC/WEEKRUN/README.TXT").decode()
            self.assertTrue(readme.startswith(f"WEEKRUN {VERSION} FOR DOS\r\n"), readme[:80])
            self.assertEqual([line for line in readme.split("\r\n") if len(line) > 80], [])
            lsm = z.read("APPINFO/WEEKRUN.LSM").decode()
            for field in ("Title", "Version", "Entered-date", "Description", "Keywords", "Author",
                          "Platforms", "Copying-policy"):
                self.assertRegex(lsm, rf"(?m)^{field}:\s+\S")
            self.assertRegex(lsm, rf"(?m)^Version:\s+{re.escape(VERSION)}\r$")
            self.assertRegex(lsm, r"(?m)^Platforms:\s+DOS")
            self.assertTrue(lsm.startswith("Begin3\r\n") and lsm.endswith("End\r\n"))

    @unittest.skipUnless(shutil.which("dosbox"), "dosbox is not installed")
    def test_the_unpacked_program_runs_under_dosbox(self):
        with zipfile.ZipFile(self.package("WEEKRUN.ZIP")) as z:
            z.extractall(self.dir)
        # The DOS stage of the test command builds it; WEEKRUN_SETCLOCK may name another.
        setclock = os.environ.get("WEEKRUN_SETCLOCK") or os.path.join(ROOT, "build-dos",
                                                                      "SETCLOCK.COM")
        if not os.path.exists(setclock):
            self.skipTest(f"no {setclock}: the DOS stage of scripts/test.sh builds it "
                          "(or set WEEKRUN_SETCLOCK)")
        session = Session(os.path.join(self.dir, "BIN", "WEEKRUN.COM"), setclock)
        self.addCleanup(session.cleanup)
        step = session.job("JOB").run("1991 06 03 08 15 42", "MON 1 /n0900-1400 ECHO scanned")
        session.start()
        self.assertEqual(step.status, 0)
        self.assertTrue(step.output.endswith(b"mon,1,/n0900-1400,ECHO scanned\r\n" +
                                             NOT_FOUND.replace(b"\n", b"\r\n") + b"scanned\r\n"),
                        step.output)
        self.assertEqual(step.data, b"mon\r\n03\r\njun\r\n08\r\n15\r\n1991\r\n")

    @unittest.skipIf(freedos_machine.missing() or not os.path.exists(FREEDOS_IMAGE),
                     "qemu, mtools or the FreeDOS boot floppy is missing")
    def test_the_unpacked_autoexec_example_runs_over_freedos_boots(self):
        with zipfile.ZipFile(self.package("WEEKRUN.ZIP")) as z:
            program, example = z.read("BIN/WEEKRUN.COM"), z.read("DOC/WEEKRUN/AUTOEXEC.BAT")
        machine = freedos_machine.Machine(FREEDOS_IMAGE)
        self.addCleanup(machine.cleanup)
        machine.install_autoexec_example(program, example)
        for clock in ("1991-06-03T08:15:00", "1991-06-03T12:00:00", "1991-06-04T08:00:00"):
            machine.boot(clock, [])
        self.assertEqual(machine.c.read("JOBS.TXT").split(), [b"scan", b"clean", b"clean"])


if __name__ == "__main__":
    DIST = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
