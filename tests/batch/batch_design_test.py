#!/usr/bin/env python3
"""deterrence-batch's designs as a user meets them: a design file that lists a grid's
configurations writes the grid's very rows (threads, shards, summaries and aggregates alike),
faulty files fail in one line naming the file, line and column, lhs and sobol designs from the
seed, and --sensitivity's indices, CSV, metadata and chart.

Usage: batch_design_test.py <path to deterrence-batch>"""
import csv
import hashlib
import io
import itertools
import json
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

BINARY = None
SVG = "{http://www.w3.org/2000/svg}"
SETTINGS = ["min", "max", "officers", "caught_change", "not_caught_change"]


def run(*args):
    return subprocess.run([BINARY, *map(str, args)], capture_output=True, text=True, timeout=300)


def ok(*args):
    done = run(*args)
    if done.returncode != 0:
        raise AssertionError("deterrence-batch %s: %s" % (" ".join(map(str, args)), done.stderr))
    return done.stdout


def rows_of(text):
    return list(csv.DictReader(io.StringIO(text)))


class Designs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def grid_file(self):
        """The grid --officers 0:20:10 --max 50,95 --caught-change 5,15 as a design file, in
        the grid's own order (not-caught-change fastest, min slowest)."""
        rows = ["max,officers,caught_change"]
        for mx, off, cc in itertools.product([50, 95], [0, 10, 20], [5, 15]):
            rows.append("%d,%d,%d" % (mx, off, cc))
        return self.write("grid.csv", "\n".join(rows) + "\n")

    def test_a_design_listing_a_grid_writes_the_grid_rows(self):
        design = self.grid_file()
        grid = ["--officers", "0:20:10", "--max", "50,95", "--caught-change", "5,15"]
        for extra in (["--seed", "3", "--periods", "4"],
                      ["--periods", "3", "--repeats", "2", "--threads", "4"],
                      ["--seed", "5", "--repeats", "3", "--summary", "--aggregate"],
                      ["--seed", "1", "--summary", "--deterred-at", "45", "--periods", "6"],
                      ["--seed", "8", "--shard", "1/3", "--repeats", "2"],
                      ["--seed", "8", "--aggregate", "--shard", "2/4", "--repeats", "2"],
                      ["--cells", "--periods", "2", "--record", "0,last"]):
            with self.subTest(extra=extra):
                self.assertEqual(ok("--design", design, *extra), ok(*grid, *extra))

    def test_rows_in_file_order_with_run_numbers_and_seeds_as_a_sweep(self):
        design = self.write("d.csv", "officers,min\n20,0\n5,30\n12,10\n")
        rows = rows_of(ok("--design", design, "--seed", "4", "--repeats", "2", "--summary"))
        self.assertEqual([(r["officers"], r["min"], r["run"], r["repeat"]) for r in rows],
                         [("20", "0", "0", "0"), ("20", "0", "1", "1"), ("5", "30", "2", "0"),
                          ("5", "30", "3", "1"), ("12", "10", "4", "0"), ("12", "10", "5", "1")])
        # Run r of the design starts its draws where run r of any sweep does: the third
        # configuration's first run (run 4) equals a sweep's run 4 with the same settings.
        sweep = rows_of(ok("--officers", "12", "--min", "10", "--seed", "4", "--repeats", "5",
                           "--summary"))
        self.assertEqual({k: v for k, v in rows[4].items() if k != "repeat"},
                         {k: v for k, v in sweep[4].items() if k != "repeat"})

    def test_metadata_names_the_design_and_its_digest(self):
        design = self.write("d.csv", "officers\n3\n9\n")
        out = os.path.join(self.dir.name, "out.csv")
        ok("--design", design, "-o", out)
        with open(out + "-metadata.json") as f:
            meta = json.load(f)
        with open(design, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        self.assertEqual(meta["schema:settings"]["design"],
                         {"kind": "file", "given": design, "sha256": digest,
                          "settings": ["officers"], "configurations": 2})
        self.assertEqual(meta["schema:configurations"], 2)
        self.assertIn("design " + design + " (officers; 2 configurations)", meta["dc:description"])

    def test_faults_are_one_line_naming_file_line_and_column(self):
        cases = [
            ("officers,level\n1,2\n", [], "line 1, column 2: 'level' is not a setting"),
            ("officers,max\n1,2\n3,four\n", [], "line 3, column 2 (max): 'four' is not a number"),
            ("officers,max\n1\n", [], "line 2, column 2: 1 field, the header has 2"),
            ("officers\n", [], "line 2, column 1: no configuration"),
            ("officers\n5\n", ["--officers", "3"], "--officers '3': cannot be given with --design"),
            ("officers\n5\n", ["--max", "50,95"], "--max '50,95': takes one value with --design"),
            ("officers\n5\n7\n", ["--summary", "--sensitivity", "violated_last"],
             "--sensitivity 'violated_last': needs --design sobol:N"),
        ]
        for text, extra, message in cases:
            with self.subTest(message=message):
                design = self.write("bad.csv", text)
                done = run("--design", design, *extra)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertIn(message, done.stderr)
                if not extra:
                    self.assertIn("--design '%s': " % design, done.stderr)
        done = run("--design", os.path.join(self.dir.name, "missing.csv"))
        self.assertEqual(done.returncode, 2)
        self.assertIn("missing.csv': cannot read the file", done.stderr)

    def test_latin_hypercube_takes_each_value_once_per_range_of_n_values(self):
        args = ["--design", "lhs:10", "--officers", "0:9", "--max", "50:59", "--summary",
                "--periods", "1", "--seed", "11"]
        rows = rows_of(ok(*args))
        self.assertEqual(len(rows), 10)
        for name, low in (("officers", 0), ("max", 50)):
            self.assertEqual(sorted(int(r[name]) for r in rows), list(range(low, low + 10)))
        self.assertTrue(all(r["min"] == "5" for r in rows))  # not ranged: fixed
        self.assertEqual(ok(*args), ok(*args))
        other = rows_of(ok(*args[:-1], "12"))
        self.assertNotEqual([r["officers"] for r in rows], [r["officers"] for r in other])
        # A list's values are drawn among, never between.
        rows = rows_of(ok("--design", "lhs:30", "--officers", "2,8,40", "--summary"))
        self.assertEqual({r["officers"] for r in rows}, {"2", "8", "40"})

    def test_sobol_design_rows_change_one_setting_of_a_at_a_time(self):
        rows = rows_of(ok("--design", "sobol:16", "--officers", "0:20", "--min", "0:30",
                          "--not-caught-change", "0:10", "--summary", "--periods", "1",
                          "--seed", "2"))
        k, ranged = 3, ["min", "officers", "not_caught_change"]
        self.assertEqual(len(rows), 16 * (k + 2))
        for j in range(16):
            a, b = rows[j * (k + 2)], rows[j * (k + 2) + k + 1]
            for i, name in enumerate(ranged):
                ab = rows[j * (k + 2) + 1 + i]
                for other in SETTINGS:
                    want = b[other] if other == name else a[other]
                    self.assertEqual(ab[other], want, (j, name, other))

    def test_sensitivity_writes_indices_per_setting_and_a_chart(self):
        out = os.path.join(self.dir.name, "s.csv")
        svg = os.path.join(self.dir.name, "s.svg")
        # With at least 50 violators a period and at most 20 officers, every officer catches:
        # caught_total is 4 x officers whatever the rise of an uncaught violator.
        ok("--design", "sobol:64", "--officers", "0:20", "--not-caught-change", "0:10",
           "--min", "50", "--periods", "4", "--summary", "--seed", "3",
           "--sensitivity", "caught_total", "-o", out, "--plot", svg)
        with open(out) as f:
            text = f.read()
        rows = rows_of(text)
        self.assertEqual([r["setting"] for r in rows], ["officers", "not_caught_change"])
        officers, rise = rows
        for column in ("first_order", "first_order_ci_low", "first_order_ci_high", "total",
                       "total_ci_low", "total_ci_high"):
            self.assertEqual(float(rise[column]), 0.0, column)
        self.assertLessEqual(float(officers["total_ci_low"]), 1.0)
        self.assertGreaterEqual(float(officers["total_ci_high"]), 1.0)
        self.assertGreater(float(officers["first_order"]), 0.8)
        with open(out + "-metadata.json") as f:
            meta = json.load(f)
        self.assertEqual(meta["schema:rowCount"], 2)
        self.assertEqual(meta["schema:settings"]["sensitivity"], "caught_total")
        self.assertEqual([c["name"] for c in meta["tableSchema"]["columns"]],
                         text.splitlines()[0].split(","))
        root = ET.parse(svg).getroot()
        groups = root.findall(".//%sg[@class='setting']" % SVG)
        self.assertEqual([g.get("data-setting") for g in groups], ["officers", "not_caught_change"])
        self.assertEqual(len(groups[0].findall("%srect" % SVG)), 2)
        self.assertIsNotNone(root.find(".//%smetadata" % SVG))

    def test_sensitivity_faults(self):
        base = ["--design", "sobol:8", "--officers", "0:20", "--summary"]
        cases = [
            (base + ["--sensitivity", "speed"], "not one of the summary's columns"),
            (base[:-1] + ["--sensitivity", "violated_last"], "needs --summary"),
            (base + ["--aggregate", "--sensitivity", "violated_last"], "cannot be given with --aggregate"),
            (base + ["--shard", "0/2", "--sensitivity", "violated_last"], "cannot be given with --shard"),
            (base + ["--sensitivity", "deterred_at"], "not one of the summary's columns"),
            (["--design", "lhs:8", "--officers", "0:20", "--summary", "--sensitivity",
              "violated_last"], "needs --design sobol:N"),
            (["--design", "sobol:8", "--summary"], "give at least one setting a range"),
            (["--design", "sobol:0", "--officers", "0:3"], "N must be 1 or more"),
        ]
        for args, message in cases:
            with self.subTest(message=message):
                done = run(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(done.stderr.count("\n"), 1)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
