"""A FreeDOS machine under qemu for WEEKRUN.COM's tests: the FreeDOS boot
floppy as A:, a hard disk C: that keeps its files from boot to boot, and,
for one boot, a floppy of the test's own as B: (write-protected or full) or
a second hard disk D: with a sector that cannot be read (qemu's floppy
drive hands out zeros for a sector it cannot read, and says nothing). Each
boot runs C:\\BOOT.BAT with the clock set, the console on the serial port,
and ends the machine from inside."""

import os
import shutil
import struct
import subprocess
import tempfile

from dosbox_session import noted_status, status_lines

# On the boot floppy: what the tests do not need goes, to make room.
UNNEEDED = ("VIM.EXE", "NASM.EXE", "PRIMES.EXE", "DEBUG.COM", "CTMOUSE.EXE")
UNNEEDED_DIRECTORIES = ("GAMES", "DEMOS")
# AUTOEXEC.BAT moves the console to the serial port, runs what it is given,
# then the tests' batch file, and ends the machine.
AUTOEXEC_START = b"@ECHO OFF\r\nCTTY COM1\r\nSET PATH=A:\\FDOS\r\n"
AUTOEXEC_END = b"C:\r\nCALL C:\\BOOT.BAT\r\nA:\\QEXIT.COM\r\n"
# mov al, 0; out 0xf4, al (the debug-exit port ends qemu); int 20h.
QEXIT = b"\xb0\x00\xe6\xf4\xcd\x20"

# A hard disk: 20 cylinders of 16 heads and 63 sectors, one FAT partition
# from sector 63.
HEADS, SECTORS, CYLINDERS, FIRST = 16, 63, 20, 63


def missing():
    """Why these tests cannot run here, or None."""
    for tool in ("qemu-system-i386", "mcopy", "mformat", "mdel"):
        if shutil.which(tool) is None:
            return f"{tool} not found"
    return None


def mtools(*arguments):
    return subprocess.run(list(arguments), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True).stdout


class Disk:
    """A FAT disk image, files reached by DOS paths such as 'UTIL\\WEEKRUN.COM'."""

    def __init__(self, path, first=0):
        self.path, self.first = path, first  # the sector its file system starts at

    def image(self):
        return f"{self.path}@@{self.first * 512}" if self.first else self.path

    def write(self, name, data):
        parts = name.split("\\")
        for i in range(1, len(parts)):
            subprocess.run(["mmd", "-D", "s", "-i", self.image(), "::/" + "/".join(parts[:i])],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        with tempfile.NamedTemporaryFile() as f:
            f.write(data)
            f.flush()
            mtools("mcopy", "-o", "-i", self.image(), f.name, "::/" + "/".join(parts))

    def read(self, name):
        result = subprocess.run(["mtype", "-i", self.image(), "::/" + name.replace("\\", "/")],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        return result.stdout if result.returncode == 0 else None

    def free_bytes(self):
        # mdir's last line: "NNN NNN bytes free"
        last = mtools("mdir", "-i", self.image(), "::/").decode().strip().splitlines()[-1]
        return int("".join(c for c in last.split("bytes")[0] if c.isdigit()))

    def first_sector(self, name):
        """The disk sector that holds the first bytes of a file in the root directory."""
        with open(self.path, "rb") as f:
            f.seek(self.first * 512)
            boot = f.read(512)
            size, per_cluster, reserved, fats, entries = struct.unpack_from("<HBHBH", boot, 11)
            per_fat = struct.unpack_from("<H", boot, 22)[0]
            root = reserved + fats * per_fat
            data = root + (entries * 32 + size - 1) // size
            f.seek((self.first + root) * size)
            directory = f.read(entries * 32)
        base, _, extension = name.upper().partition(".")
        wanted = (base.ljust(8) + extension.ljust(3)).encode()
        for i in range(0, len(directory), 32):
            if directory[i:i + 11] == wanted:
                cluster = struct.unpack_from("<H", directory, i + 26)[0]
                return self.first + data + (cluster - 2) * per_cluster
        raise KeyError(name)


def floppy(path):
    """A fresh 720 KB floppy image."""
    if os.path.exists(path):
        os.remove(path)
    mtools("mformat", "-C", "-f", "720", "-i", path, "::")
    return Disk(path)


class Machine:
    def __init__(self, image):
        self.root = tempfile.mkdtemp(prefix="weekrun-freedos-")
        boot = os.path.join(self.root, "a.img")
        shutil.copy(image, boot)
        os.chmod(boot, 0o644)
        self.a = Disk(boot)
        for name in UNNEEDED:
            subprocess.run(["mdel", "-i", boot, "::/" + name], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
        for name in UNNEEDED_DIRECTORIES:
            subprocess.run(["mdeltree", "-i", boot, "::/" + name], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
        self.autoexec(b"")
        self.a.write("QEXIT.COM", QEXIT)
        self.c = self.hard_disk("c.img")
        self.boots = 0

    def autoexec(self, lines):
        """Makes `lines` part of the machine's own AUTOEXEC.BAT."""
        self.a.write("AUTOEXEC.BAT", AUTOEXEC_START + lines + AUTOEXEC_END)

    def install_autoexec_example(self, program, example):
        """The DOS example as the README installs it: the program and a copy
        in C:\\UTIL, with jobs that note their word in C:\\JOBS.TXT, and
        the example in AUTOEXEC.BAT."""
        for name in ("WEEKRUN.COM", "WEEKR#2.COM"):
            self.c.write(f"UTIL\\{name}", program)
        for name, word in (("VIRSCAN.BAT", "scan"), ("CLEAN.BAT", "clean")):
            self.c.write(f"UTIL\\{name}", f"@ECHO {word}>> C:\\JOBS.TXT\r\n".encode())
        self.autoexec(example)

    def hard_disk(self, name):
        path = os.path.join(self.root, name)
        total = CYLINDERS * HEADS * SECTORS
        image = bytearray(total * 512)

        def chs(sector):
            c, rest = divmod(sector, HEADS * SECTORS)
            h, s = divmod(rest, SECTORS)
            return bytes([h, ((c >> 2) & 0xC0) | (s + 1), c & 0xFF])

        # Active, FAT12 (what mformat makes of 10 MB), from FIRST to the end.
        image[0x1BE:0x1CE] = (b"\x80" + chs(FIRST) + b"\x01" + chs(total - 1)
                              + struct.pack("<II", FIRST, total - FIRST))
        image[510:512] = b"\x55\xaa"
        with open(path, "wb") as f:
            f.write(image)
        disk = Disk(path, FIRST)
        mtools("mformat", "-i", disk.image(), "-T", str(total - FIRST), "-h", str(HEADS),
               "-s", str(SECTORS), "-H", str(FIRST), "::")
        return disk

    def cleanup(self):
        shutil.rmtree(self.root, True)

    def boot(self, clock, lines, b=None, b_readonly=False, d=None, d_unreadable=None,
             timeout=120):
        """Boots once at `clock` ('1991-06-03T08:15:42') and runs `lines` from
        C:\\BOOT.BAT, with the floppy `b` as B: (write-protected if asked)
        and the hard disk `d` as D:, whose sector `d_unreadable` fails every
        read. Gives what the console showed."""
        self.boots += 1
        self.c.write("BOOT.BAT", ("\r\n".join(["@ECHO OFF", *lines]) + "\r\n").encode())
        serial = os.path.join(self.root, f"serial{self.boots}.log")
        command = ["qemu-system-i386", "-accel", "tcg", "-m", "4", "-display", "none",
                   "-no-reboot", "-monitor", "none", "-rtc", f"base={clock}", "-boot", "a",
                   "-drive", f"file={self.a.path},if=floppy,index=0,format=raw",
                   "-drive", f"file={self.c.path},if=virtio,format=raw",
                   "-serial", f"file:{serial}",
                   "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"]
        if b is not None:
            command += ["-drive", f"file={b.path},if=floppy,index=1,format=raw"
                                  + (",readonly=on" if b_readonly else "")]
        if d is not None and d_unreadable is None:
            command += ["-drive", f"file={d.path},if=virtio,format=raw"]
        elif d is not None:
            config = os.path.join(self.root, f"blkdebug{self.boots}.conf")
            with open(config, "w") as f:
                f.write(f'[inject-error]\nevent = "read_aio"\nerrno = "5"\n'
                        f'sector = "{d_unreadable}"\n')
            command += ["-drive", f"if=virtio,driver=raw,file.driver=blkdebug,"
                                  f"file.config={config},file.image.filename={d.path}"]
        # The debug-exit port makes qemu's status 1; a timeout means a hang,
        # such as "Abort, Retry, Fail?" waiting for a key that never comes:
        # then the console says which.
        result = subprocess.run(["timeout", str(timeout), *command], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=False)
        with open(serial, "rb") as f:
            console = f.read()
        if result.returncode != 1:
            raise RuntimeError(f"boot {self.boots} ended with {result.returncode}: "
                               f"{result.stderr.decode(errors='replace')}\n{console!r}")
        return console


class Run:
    """One call of WEEKRUN in a boot's batch file, and what came of it."""

    def __init__(self, tag, line):
        self.tag, self.line = tag, line
        self.output = self.status = None

    def lines(self):
        out = [f"{self.line} > C:\\OUT\\O{self.tag}.TXT"]
        out += status_lines(self.tag)
        return out

    def collect(self, disk):
        self.output = disk.read(f"OUT\\O{self.tag}.TXT")
        self.status = noted_status(lambda name: disk.read(f"OUT\\{name}"), self.tag)
