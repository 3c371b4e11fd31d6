#!/usr/bin/env python3
"""deterrence-batch.exe under Wine: a console program that needs no DLL beside it, prints
its version, fails bad input with one line and status 2, and writes the same CSV bytes as
on Linux (\\n line ends, the window's first run) into a file renamed into place.

Usage: batch_wine_test.py WINE_RUN PREFIX DETERRENCE_BATCH_EXE OBJDUMP"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.dont_write_bytecode = True  # no compiled copy of the module below in the source tree
from desktop import imported_dlls  # noqa: E402

WINE_RUN = PREFIX = EXE = OBJDUMP = None


def run(*args, cwd=None, env=None):
    return subprocess.run([WINE_RUN, PREFIX, EXE, *args], capture_output=True, timeout=300,
                          cwd=cwd, stdin=subprocess.DEVNULL, env=env)


class BatchUnderWine(unittest.TestCase):
    def test_a_console_program_importing_only_system_dlls(self):
        dlls, headers = imported_dlls(OBJDUMP, EXE)
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, {"kernel32.dll", "msvcrt.dll", "advapi32.dll",
                                    "shell32.dll", "user32.dll"})
        self.assertIn("(Windows CUI)", headers)

    def test_version_and_bad_input(self):
        version = run("--version")
        self.assertEqual(version.returncode, 0)
        self.assertTrue(version.stdout.startswith(b"deterrence-batch 1."), version.stdout)
        bad = run("--officers", "five")
        self.assertEqual(bad.returncode, 2)
        self.assertEqual(bad.stderr.strip().splitlines(),
                         [b"deterrence-batch: --officers 'five': 'five' is not a whole number"])

    def test_every_period_kernel_writes_the_same_bytes(self):
        # The vector kernels built by MinGW, run under Wine: the same rows as the portable one,
        # over settings that wrap and officers beyond the population.
        sweep = ["--min", "-2147483648,5", "--max", "2147483647,95", "--officers", "-3,5,120",
                 "--caught-change", "2147483647,10", "--periods", "30", "--repeats", "2",
                 "--seed", "3"]
        texts, ran = set(), []
        for kernel in ("portable", "avx2", "avx512"):
            env = dict(os.environ, DETERRENCE_KERNEL=kernel)
            version = run("--version", env=env)
            if version.returncode == 2 and b"this processor has no" in version.stderr:
                continue
            self.assertEqual(version.returncode, 0, version.stderr)
            self.assertIn(b"period kernel: " + kernel.encode(), version.stdout)
            result = run(*sweep, env=env)
            self.assertEqual(result.returncode, 0, result.stderr)
            texts.add(result.stdout)
            ran.append(kernel)
        self.assertIn("portable", ran)
        self.assertEqual(len(texts), 1, "kernels %s differ" % ran)
        print("kernels compared under Wine: %s" % ", ".join(ran), file=sys.stderr)

    def test_the_same_bytes_in_a_file_renamed_into_place(self):
        with tempfile.TemporaryDirectory() as folder:
            first = run("--periods", "2", "--output", "out.csv", cwd=folder)
            self.assertEqual(first.returncode, 0, first.stderr)
            # A second run replaces the first file.
            second = run("--periods", "3", "--output", "out.csv", cwd=folder)
            self.assertEqual(second.returncode, 0, second.stderr)
            # The CSV and its description beside it, naming it by its plain name.
            self.assertEqual(sorted(os.listdir(folder)), ["out.csv", "out.csv-metadata.json"])
            with open(os.path.join(folder, "out.csv"), "rb") as f:
                text = f.read()
            with open(os.path.join(folder, "out.csv-metadata.json"), "rb") as f:
                meta = json.loads(f.read())
        self.assertEqual(meta["url"], "out.csv")
        self.assertEqual(meta["schema:rowCount"], 3)
        self.assertEqual(meta["schema:arguments"], ["--periods", "3", "--output", "out.csv"])
        self.assertNotIn(b"\r", text)
        lines = text.split(b"\n")
        self.assertEqual(lines[0], b"run,min,max,officers,caught_change,not_caught_change,"
                                   b"repeat,period,violated,caught,mean_prob,min_prob,max_prob")
        # The window's first period after Reset, as on Linux.
        self.assertEqual(lines[1], b"0,5,95,5,10,5,0,1,62,5,56.93,5,99")
        self.assertEqual(len(lines), 5)  # header, 3 periods, and the last line end
        stdout = run("--periods", "3").stdout
        self.assertEqual(stdout, text)


if __name__ == "__main__":
    WINE_RUN, PREFIX, EXE, OBJDUMP = sys.argv[1:5]
    WINE_RUN, EXE = os.path.abspath(WINE_RUN), os.path.abspath(EXE)
    del sys.argv[1:5]
    unittest.main(verbosity=2)
