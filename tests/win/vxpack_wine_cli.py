#!/usr/bin/env python3
"""vxpack.exe as a publisher on Windows runs it, under Wine: names in and
out of code page 936, a system whose code page is not 936, --json read as
UTF-8, and packages the same byte for byte whatever the jobs and whether
Linux or Windows made them.

Usage: vxpack_wine_cli.py --vxpack EXE --arch win64|win32 --prefix PREFIX
                          --linux-vxpack PROGRAM [unittest arguments]
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parents[2] / "tools"
ARGS = None
PACKAGE_FILES = ("_SETUP.LST", "_SETUP.z", "_SETUP.LIB")
TITLE = "测试安装 "


class Outcome:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr

    def __repr__(self):
        return f"exit {self.code}\nstdout: {self.out!r}\nstderr: {self.err!r}"


def windows_command(args, locale=None):
    env = dict(os.environ)
    env.pop("VX_WINE_LOCALE", None)
    if locale:
        env["VX_WINE_LOCALE"] = locale
    return [str(TOOLS / "wine-run"), f"--arch={ARGS.arch}", ARGS.prefix, ARGS.vxpack, *args], env


def windows(args, cwd, locale=None):
    """vxpack.exe ARGS under Wine in the folder cwd, in the pinned Chinese
    locale or the one named. Output is read as bytes: decoding is the test."""
    command, env = windows_command(args, locale)
    return Outcome(subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=600))


def linux(args, cwd):
    return Outcome(subprocess.run([ARGS.linux_vxpack, *args], cwd=cwd, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=600))


def snapshot(folder):
    return {item.name: item.read_bytes() for item in Path(folder).iterdir() if item.is_file()}


class WineCase(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="vxpack-wine-"))
        self.addCleanup(shutil.rmtree, self.dir, True)

    def folder(self, name, files):
        """A folder of files: the names as the file system holds them (UTF-8)."""
        path = self.dir / name
        path.mkdir()
        for file_name, data in files.items():
            (path / file_name).write_bytes(data)
        return path

    def assertRan(self, outcome, code=0):
        self.assertEqual(outcome.code, code, outcome)

    def assertHolds(self, folder, files):
        """The folder holds exactly these files (names first: a diff of the
        bytes themselves would take minutes)."""
        found = snapshot(folder)
        self.assertEqual(sorted(found), sorted(files))
        for name, data in files.items():
            self.assertTrue(found[name] == data, f"{name}: other bytes")

    def assertSamePackage(self, folder, reference, label):
        for name in PACKAGE_FILES:
            same = (Path(folder) / name).read_bytes() == (Path(reference) / name).read_bytes()
            self.assertTrue(same, f"{label}: {name} differs")


def chinese_inputs():
    rng = random.Random(18)
    return {
        "setup.exe": bytes(rng.randrange(256) for _ in range(40000)),
        "说明.txt": "安装说明\n".encode("utf-8") * 500,
        "数据库.dat": bytes(rng.randrange(16) for _ in range(70000)),
        "安.txt": b"an",
        "readme.txt": b"plain ASCII",
    }


class ChineseNames(WineCase):
    def test_packed_listed_as_utf8_json_and_extracted(self):
        inputs = chinese_inputs()
        self.folder("in", inputs)
        self.assertRan(windows(["create", "-q", "in", "out", "--title", TITLE], self.dir))

        listed = windows(["list", "--json", "out"], self.dir)
        self.assertRan(listed)
        report = json.loads(listed.out.decode("utf-8"))
        self.assertEqual(report["title"], TITLE)
        self.assertEqual(sorted(entry["name"] for entry in report["entries"]), sorted(inputs))

        self.assertRan(windows(["extract", "-q", "out", "-d", "expanded"], self.dir))
        self.assertHolds(self.dir / "expanded", inputs)

    def test_folders_named_in_chinese(self):
        # Folder names whose UTF-8 bytes a code page 936 walk would cut
        # inside a character ("中" is E4 B8 AD: B8 AD reads as a lead byte
        # left alone at the end).
        inputs = chinese_inputs()
        self.folder("源中", inputs)
        self.assertRan(windows(["create", "-q", "源中", "介质中", "--title", TITLE], self.dir))
        self.assertRan(windows(["test", "介质中"], self.dir))
        self.assertRan(windows(["extract", "-q", "介质中", "-d", "展开中"], self.dir))
        self.assertHolds(self.dir / "展开中", inputs)

    def test_failed_entry_removes_its_own_file_and_no_other(self):
        # 安 is B0 B2 in code page 936; read byte by byte those are "°²".
        self.folder("in", {"setup.exe": b"x" * 100, "安.txt": b"an" * 5000})
        self.assertRan(linux(["create", "-q", "in", "pkg", "--title", TITLE], self.dir))
        data = bytearray((self.dir / "pkg" / "_SETUP.z").read_bytes())
        data[-20] ^= 0xFF  # inside the last entry's stream (the entries are sorted by name)
        (self.dir / "pkg" / "_SETUP.z").write_bytes(bytes(data))
        self.folder("expanded", {"°².txt": b"the user's own file"})

        outcome = windows(["extract", "-q", "--overwrite", "pkg", "-d", "expanded"], self.dir)
        self.assertRan(outcome, 2)
        left = snapshot(self.dir / "expanded")
        self.assertEqual(left.get("°².txt"), b"the user's own file")
        self.assertNotIn("安.txt", left)
        self.assertIn("安.txt", outcome.err.decode("utf-8"))


class SystemMessages(WineCase):
    def test_the_systems_reason_in_utf8_in_the_users_language(self):
        self.folder("in", {"setup.exe": b"x", "说明.txt": b"y"})
        self.assertRan(linux(["create", "-q", "in", "包", "--title", TITLE], self.dir))
        # A folder in place of the data file: the list is sound and names
        # nothing in the way, so the refusal is the system's, at the open.
        (self.dir / "包" / "_SETUP.z").unlink()
        (self.dir / "包" / "_SETUP.z").mkdir()

        outcome = windows(["extract", "-q", "包", "-d", "expanded"], self.dir)
        self.assertRan(outcome, 3)
        message = outcome.err.decode("utf-8")
        self.assertIn("包", message)
        self.assertIn("拒绝", message)  # access denied, as the Chinese system words it


class NamesOutsideCodePage936(WineCase):
    # Hangul and emoji are not in code page 936; "ä" is not either, and
    # must not be written as the "a" a best-fit conversion would make of it.
    CASES = [("한국어.txt", "'한' (U+D55C)"), ("smile😀.txt", "'😀' (U+1F600)"), ("bär.txt", "'ä' (U+00E4)")]

    def test_refused_by_name_and_nothing_written(self):
        for name, character in self.CASES:
            with self.subTest(name=name):
                work = self.dir / name.replace(".", "_")
                work.mkdir()
                (work / "in").mkdir()
                (work / "in" / "setup.exe").write_bytes(b"x")
                (work / "in" / name).write_bytes(b"y")
                outcome = windows(["create", "in", "out", "--title", TITLE], work)
                self.assertRan(outcome, 1)
                self.assertIn(f"'{name}': the name cannot be written in code page 936: it holds {character}",
                              outcome.err.decode("utf-8"))
                self.assertFalse((work / "out").exists())


class OtherCodePage(WineCase):
    LOCALE = "en_US.UTF-8"  # code page 1252

    def test_extract_and_create_name_files_as_in_936(self):
        inputs = chinese_inputs()
        self.folder("in", inputs)
        self.assertRan(linux(["create", "-q", "in", "linux", "--title", TITLE], self.dir))

        self.assertRan(windows(["extract", "-q", "linux", "-d", "expanded"], self.dir, self.LOCALE))
        self.assertHolds(self.dir / "expanded", inputs)

        self.assertRan(windows(["create", "-q", "-j", "1", "in", "windows", "--title", TITLE], self.dir,
                               self.LOCALE))
        self.assertSamePackage(self.dir / "windows", self.dir / "linux", "code page 1252")


class SamePackageEverywhere(WineCase):
    def test_one_and_two_jobs_on_windows_and_linux_are_byte_identical(self):
        # Files of many sizes, so that two jobs finish them out of order.
        rng = random.Random(1)
        inputs = {"setup.exe": bytes(rng.randrange(256) for _ in range(300000))}
        for i in range(24):
            size = rng.choice([0, 1, 700, 16384, 90000, 400000])
            alphabet = rng.randrange(2, 256)
            inputs[f"文件{i:02}.bin"] = bytes(rng.randrange(alphabet) for _ in range(size))
        self.folder("in", inputs)

        self.assertRan(linux(["create", "-q", "-j", "2", "in", "linux", "--title", TITLE], self.dir))
        for jobs in ("1", "2"):
            outcome = windows(["create", "-j", jobs, "in", f"windows{jobs}", "--title", TITLE], self.dir)
            self.assertRan(outcome)
            self.assertIn(f"(libdeflate level 10, {jobs} jobs)", outcome.err.decode("utf-8"))
            self.assertSamePackage(self.dir / f"windows{jobs}", self.dir / "linux", f"-j {jobs}")


class LetterCaseBeyondAscii(WineCase):
    """Windows takes "Ωmega.txt" and "ωmega.txt" for one name."""

    def package_with_both(self):
        # Linux packs the two under stand-in names of the same length in
        # code page 936, which the list then takes instead.
        self.folder("stand-in", {"setup.exe": b"x" * 100, "1_mega.txt": b"upper" * 100,
                                 "2_mega.txt": b"lower" * 100})
        self.assertRan(linux(["create", "-q", "stand-in", "pkg", "--title", TITLE], self.dir))
        listed = self.dir / "pkg" / "_SETUP.LST"
        names = listed.read_bytes()
        for stand_in, name in ((b"1_mega.txt", "Ωmega.txt"), (b"2_mega.txt", "ωmega.txt")):
            self.assertEqual(len(stand_in), len(name.encode("cp936")))
            names = names.replace(stand_in, name.encode("cp936"))
        listed.write_bytes(names)
        return "pkg"  # relative: a Unix path would read as a Windows switch

    def test_create_refuses_them(self):
        self.folder("in", {"setup.exe": b"x", "Ωmega.txt": b"upper", "ωmega.txt": b"lower"})
        outcome = windows(["create", "in", "out", "--title", TITLE], self.dir)
        self.assertRan(outcome, 1)
        self.assertIn("'Ωmega.txt' and 'ωmega.txt' differ only in letter case", outcome.err.decode("utf-8"))
        self.assertFalse((self.dir / "out").exists())

    def test_test_reports_them(self):
        outcome = windows(["test", self.package_with_both()], self.dir)
        self.assertRan(outcome, 2)
        self.assertIn("entry 2 'ωmega.txt': its name equals that of entry 1 'Ωmega.txt' ignoring letter case",
                      outcome.err.decode("utf-8"))

    def test_extract_lets_the_later_replace_the_earlier(self):
        outcome = windows(["extract", self.package_with_both(), "-d", "expanded"], self.dir)
        self.assertRan(outcome, 0)
        found = snapshot(self.dir / "expanded")
        self.assertEqual(len(found), 2, sorted(found))  # setup.exe and one of the two
        self.assertEqual([data for name, data in found.items() if name != "setup.exe"], [b"lower" * 100])
        self.assertIn("entry 2 'ωmega.txt' replaced entry 1 'Ωmega.txt'", outcome.err.decode("utf-8"))


class OutputFolderSwapped(WineCase):
    """The output folder renamed away and a link to another folder put at
    its name between two entries of an extract: nothing lands in the other
    folder. (Wine follows a Unix link as Windows follows a junction; a Unix
    process is not stopped by the hold that keeps Windows programs from the
    rename.)

    The swap must come between an entry's rename and the next one's
    creation, or a run that names files by the folder's path fails on its
    own. Files of the next entry's temporary names, planted in the folder
    once the first one tells the process id, make the run look for a free
    name there for a while; near that entry the run goes on in short
    steps, stopped after each, until it is stopped inside that search, and
    the folder is swapped while it is stopped."""

    ENTRIES = 300
    TARGET = 200  # the entry whose temporary names are taken

    def test_extract_writes_nothing_elsewhere(self):
        rng = random.Random(22)
        inputs = {f"file{i:03}.bin": rng.randbytes(100000) for i in range(self.ENTRIES)}
        self.folder("in", inputs)
        self.assertRan(linux(["create", "-q", "in", "pkg", "--title", TITLE], self.dir))
        elsewhere = self.folder("elsewhere", {"victim.txt": b"the user's own file"})
        out = self.dir / "out"
        out.mkdir()
        before = f"file{self.TARGET - 1:03}.bin"
        target = f"file{self.TARGET:03}.bin"

        command, env = windows_command(["extract", "-q", "pkg", "-d", "out"])
        with subprocess.Popen(command, cwd=self.dir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True) as process:
            try:
                pid = self.first_process_id(out, process)
                planted = {f".{target}.vxpack-{pid}{'' if n == 0 else f'-{n}'}.tmp" for n in range(99)}
                for name in planted:
                    (out / name).write_bytes(b"taken")
                while not (out / f"file{self.TARGET - 2:03}.bin").exists():
                    self.assertIsNone(process.poll(), "extract ended before the entries near the swap")
                while True:
                    self.stop(process)
                    names = os.listdir(out)
                    started = [name for name in names if name.startswith(f".{target}.") and name not in planted]
                    if before in names or started:
                        break
                    os.killpg(process.pid, signal.SIGCONT)
                    time.sleep(0.0002)
                os.rename(out, self.dir / "moved")
                os.symlink(elsewhere, out)
            finally:
                os.killpg(process.pid, signal.SIGCONT)
            err = process.communicate(timeout=600)[1]

        self.assertEqual(started, [], "the next entry was begun before the swap: the test proves nothing")
        self.assertEqual(snapshot(elsewhere), {"victim.txt": b"the user's own file"}, err)
        # What did land went into the folder the run opened, and whole.
        for name, data in snapshot(self.dir / "moved").items():
            if not name.startswith("."):
                self.assertTrue(inputs.get(name) == data, f"{name}: other bytes")

    @staticmethod
    def stop(process):
        """Stops the run and returns once the system has stopped it."""
        os.killpg(process.pid, signal.SIGSTOP)
        while Path(f"/proc/{process.pid}/stat").read_text().rsplit(")", 1)[1].split()[0] not in ("T", "t", "Z"):
            time.sleep(0.0001)

    def first_process_id(self, out, process):
        deadline = time.monotonic() + 300
        while True:
            for name in os.listdir(out):
                match = re.fullmatch(r"\.file\d{3}\.bin\.vxpack-(\d+)(?:-\d+)?\.tmp", name)
                if match:
                    return match.group(1)
            self.assertIsNone(process.poll(), "extract ended before its first file appeared")
            self.assertLess(time.monotonic(), deadline)


class TwoCreatesAtOnce(WineCase):
    def test_a_second_run_keeps_the_first_runs_files(self):
        # The first run is stopped while it writes its data file; the second
        # runs into the same folder meanwhile and must take that file for
        # one in use, not for a killed run's leftover.
        rng = random.Random(5)
        self.folder("large", {"setup.exe": rng.randbytes(1 << 20), "data.bin": bytes(8 << 20)})
        self.folder("small", {"setup.exe": b"small" * 100})
        out = self.dir / "out"
        out.mkdir()
        command, env = windows_command(["create", "-q", "-j", "1", "large", "out", "--title", TITLE])
        with subprocess.Popen(command, cwd=self.dir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True) as process:
            try:
                deadline = time.monotonic() + 300
                while not os.listdir(out):
                    self.assertIsNone(process.poll(), "the first run ended before its first file appeared")
                    self.assertLess(time.monotonic(), deadline)
                OutputFolderSwapped.stop(process)
                held = os.listdir(out)
                second = windows(["create", "small", "out", "--title", TITLE], self.dir)
            finally:
                os.killpg(process.pid, signal.SIGCONT)
            first_err = process.communicate(timeout=600)[1]
            first_code = process.returncode

        self.assertRan(second)
        self.assertNotIn(b"temporary files", second.err)
        self.assertEqual(first_code, 0, first_err)
        tested = linux(["test", "out"], self.dir)
        self.assertRan(tested)
        self.assertEqual(sorted(os.listdir(out)), sorted(PACKAGE_FILES), f"held first: {held}")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--vxpack", required=True)
    parser.add_argument("--arch", required=True, choices=["win64", "win32"])
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--linux-vxpack", required=True)
    ARGS, rest = parser.parse_known_args()
    # The programs run in each case's own folder.
    for name in ("vxpack", "prefix", "linux_vxpack"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    if not os.access(ARGS.linux_vxpack, os.X_OK):
        sys.exit(f"no Linux vxpack at {ARGS.linux_vxpack} to compare with: build the host tree's vxpack first")
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
