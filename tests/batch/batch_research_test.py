#!/usr/bin/env python3
"""deterrence-batch's research outputs as a user meets them: the metadata beside a CSV
(CSV on the Web JSON whose command line regenerates the same CSV), summaries whose
intervals match Student's t computed here, and the sweep chart parsed as SVG with its axis,
its points, its provenance and its peak memory.

Usage: batch_research_test.py <path to deterrence-batch>"""
import csv
import io
import json
import math
import os
import shlex
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

BINARY = None
SVG = "{http://www.w3.org/2000/svg}"


def run(*args, **kwargs):
    return subprocess.run([BINARY, *args], capture_output=True, text=True, timeout=300, **kwargs)


def t975(df):
    """Student's t two-sided 95 % quantile, by Simpson's rule on the density and bisection."""
    log_c = math.lgamma((df + 1) / 2) - math.lgamma(df / 2) - 0.5 * math.log(df * math.pi)

    def cdf_from_zero(x, steps=4000):
        h = x / steps
        total = 0.0
        for i in range(steps + 1):
            t = i * h
            w = 1 if i in (0, steps) else (4 if i % 2 else 2)
            total += w * math.exp(log_c - (df + 1) / 2 * math.log1p(t * t / df))
        return total * h / 3

    lo, hi = 0.0, 20.0
    for _ in range(60):
        mid = (lo + hi) / 2
        if cdf_from_zero(mid) < 0.475:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def rows_of(text):
    return list(csv.DictReader(io.StringIO(text)))


class Research(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_metadata_describes_the_csv_and_its_command_line_regenerates_it(self):
        out = self.path("sweep.csv")
        args = ["--officers", "1:30:7", "--caught-change", "5,10", "--repeats", "3",
                "--periods", "9", "--seed", "0x2A", "--record", "0,every:4", "--output", out]
        result = run(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out) as f:
            text = f.read()
        with open(out + "-metadata.json") as f:
            meta = json.load(f)
        self.assertEqual(meta["@context"][0], "http://www.w3.org/ns/csvw")
        self.assertEqual(meta["url"], "sweep.csv")
        lines = text.splitlines()
        header = lines[0].split(",")
        columns = meta["tableSchema"]["columns"]
        self.assertEqual([c["name"] for c in columns], header)
        for c in columns:
            self.assertIn(c["datatype"], ("integer", "decimal", "string"), c)
            self.assertTrue(c["dc:description"], c)
        types = {c["name"]: c["datatype"] for c in columns}
        self.assertEqual(types["run"], "integer")
        self.assertEqual(types["mean_prob"], "decimal")
        self.assertEqual(meta["schema:rowCount"], len(lines) - 1)
        self.assertEqual(len(lines) - 1, 5 * 2 * 3 * 3)  # periods 0, 4 and 8 of each run
        self.assertEqual(meta["schema:seed"]["given"], "0x2A")
        self.assertEqual(meta["schema:seed"]["value"], 42)
        self.assertIn("SplitMix64(42 * 2^32 + r)", meta["schema:seed"]["derivation"])
        settings = meta["schema:settings"]
        self.assertEqual(settings["officers"], "1:30:7")
        self.assertEqual(settings["caught-change"], "5,10")
        self.assertEqual(settings["min"], "5")
        self.assertEqual(settings["periods"], 9)
        self.assertEqual(settings["record"], "0,every:4")
        self.assertEqual(meta["schema:configurations"], 10)
        self.assertEqual(meta["schema:runs"], 30)
        self.assertEqual(meta["schema:arguments"], args)
        self.assertEqual(meta["schema:name"], "deterrence-batch")
        version = run("--version").stdout.split()[1]
        self.assertEqual(meta["schema:softwareVersion"], version)
        self.assertIn("seed 0x2A", meta["dc:description"])
        # The CSV stays plain: one header line, then rows of numbers.
        self.assertTrue(all(l[0].isdigit() for l in lines[1:]))

        # The command line, as a shell reads it, run elsewhere, writes the same bytes.
        words = shlex.split(meta["schema:commandLine"])
        self.assertEqual(words[1:], args)
        again = self.path("again.csv")
        words[words.index("--output") + 1] = again
        result = subprocess.run(words, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(again) as f:
            self.assertEqual(f.read(), text)

    def test_metadata_for_standard_output_names_the_file_it_describes(self):
        meta_path = self.path("outcomes.csv-metadata.json")
        result = run("--officers", "3,30", "--repeats", "4", "--summary", "--aggregate",
                     "--deterred-at", "20", "--seed", "5", "--metadata", meta_path)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(meta_path) as f:
            meta = json.load(f)
        self.assertEqual(meta["url"], "outcomes.csv")
        self.assertEqual(meta["schema:rowCount"], 2)
        header = result.stdout.splitlines()[0].split(",")
        columns = {c["name"]: c for c in meta["tableSchema"]["columns"]}
        self.assertEqual(list(columns), header)
        self.assertEqual(columns["violated_last_ci_low"]["datatype"], "decimal")
        self.assertIn("95 %", columns["violated_last_ci_low"]["dc:description"])
        self.assertEqual(columns["deterred"]["datatype"], "integer")
        self.assertEqual(columns["violated_mean_mean"]["dc:description"],
                         "mean across the runs of: mean violators per period")
        # Per period, an aggregate's violated_mean is the mean of a period's violators.
        result = run("--officers", "3,30", "--repeats", "4", "--aggregate", "--seed", "5",
                     "--metadata", meta_path)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(meta_path) as f:
            columns = {c["name"]: c for c in json.load(f)["tableSchema"]["columns"]}
        self.assertEqual(list(columns), result.stdout.splitlines()[0].split(","))
        self.assertEqual(columns["violated_mean"]["dc:description"],
                         "mean across the runs of: probationers who violated in the period, "
                         "caught or not")
        self.assertEqual(columns["min_prob_sd"]["datatype"], "decimal")
        self.assertEqual(columns["repeats"]["datatype"], "integer")
        self.assertIsNone(meta["schema:settings"]["output"])
        self.assertEqual(meta["schema:settings"]["deterred-at"], 20)

    def test_odd_file_names_still_give_valid_json_and_svg(self):
        # A control character, quotes and a byte that is not UTF-8 in the names.
        name = os.path.join(self.dir.name.encode(), b"odd\x01 \"quoted\" 'name\xff")
        result = subprocess.run([BINARY, "--officers", "0:12", "--output", name + b".csv",
                                 "--plot", name + b".svg"], capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(name + b".csv-metadata.json", "rb") as f:
            meta = json.loads(f.read().decode("utf-8"))
        self.assertEqual(meta["url"], "odd\x01 \"quoted\" 'name\ufffd.csv")
        root = ET.parse(name + b".svg").getroot()
        chart = json.loads(root.find(SVG + "metadata").text)
        self.assertEqual(chart["schema:arguments"][3], meta["schema:arguments"][3])

    def test_no_metadata_beside_a_device_or_standard_output(self):
        result = run("--output", "/dev/null", cwd=self.dir.name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists("/dev/null-metadata.json"))
        result = run("--periods", "2", cwd=self.dir.name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.dir.name), [])
        # A metadata file that cannot be created is an error, and nothing is left.
        result = run("--output", self.path("a.csv"), "--metadata", self.path("no/m.json"))
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith("deterrence-batch: --metadata '"), result.stderr)
        self.assertEqual(os.listdir(self.dir.name), [])

    def test_summary_intervals_are_students_t_over_the_runs(self):
        # Each run's outcomes computed here from its rows of every period, then their
        # statistics per configuration with Student's t computed here too.
        sweep = ["--officers", "4,25", "--periods", "15", "--seed", "11"]
        summary = ["--summary", "--deterred-at", "15", "--aggregate"]
        for repeats in (2, 5, 12):
            periods = rows_of(run(*sweep, "--repeats", str(repeats)).stdout)
            aggregate = rows_of(run(*sweep, "--repeats", str(repeats), *summary).stdout)
            self.assertEqual(len(aggregate), 2)
            outcomes = {}
            for r in periods:
                o = outcomes.setdefault(int(r["run"]), {"violated": [], "caught": []})
                o["violated"].append(int(r["violated"]))
                o["caught"].append(int(r["caught"]))
            for config, row in enumerate(aggregate):
                mine = [outcomes[config * repeats + k] for k in range(repeats)]
                columns = {
                    "violated_last": [o["violated"][-1] for o in mine],
                    "caught_last": [o["caught"][-1] for o in mine],
                    "violated_mean": [sum(o["violated"]) / 15 for o in mine],
                    "caught_total": [sum(o["caught"]) for o in mine],
                    "deterred_at": [next(p + 1 for p, v in enumerate(o["violated"]) if v <= 15)
                                    for o in mine if min(o["violated"]) <= 15],
                }
                self.assertEqual(int(row["deterred"]), len(columns["deterred_at"]))
                for name, values in columns.items():
                    n = len(values)
                    if n == 0:
                        self.assertEqual(row[name + "_mean"], "")
                        continue
                    mean = sum(values) / n
                    self.assertAlmostEqual(float(row[name + "_mean"]), mean, delta=5e-5)
                    if n < 2:
                        self.assertEqual(row[name + "_sd"] + row[name + "_ci_low"], "")
                        continue
                    sd = math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1))
                    half = t975(n - 1) * sd / math.sqrt(n)
                    self.assertAlmostEqual(float(row[name + "_sd"]), sd, delta=5e-5)
                    self.assertAlmostEqual(float(row[name + "_ci_low"]), mean - half, delta=5e-5)
                    self.assertAlmostEqual(float(row[name + "_ci_high"]), mean + half, delta=5e-5)

    def sweep_chart(self, *extra):
        plot = self.path("sweep.svg")
        out = self.path("outcomes.csv")
        result = run("--officers", "0:40", "--caught-change", "5,10", "--repeats", "6",
                     "--periods", "15", "--seed", "1", "--summary", "--aggregate",
                     "--plot", plot, "--output", out, *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out) as f:
            outcomes = rows_of(f.read())
        return ET.parse(plot).getroot(), outcomes

    def test_the_sweep_chart_draws_the_last_period_against_the_swept_setting(self):
        root, outcomes = self.sweep_chart()
        self.assertEqual(root.tag, SVG + "svg")
        labels = [t.text for t in root.iter(SVG + "text") if t.get("class") == "xlabel"]
        self.assertEqual(labels, ["Officers (--officers)"] * 2)
        title = [t.text for t in root.iter(SVG + "text") if t.get("class") == "title"][0]
        self.assertIn("period 15", title)
        self.assertIn("band 95 % confidence interval of the mean", title)
        caption = [t.text for t in root.iter(SVG + "text") if t.get("class") == "caption"][0]
        self.assertIn("officers 0:40, caught change 5,10", caption)
        self.assertIn("seed 1", caption)
        meta = json.loads(root.find(SVG + "metadata").text)
        self.assertEqual(meta["schema:seed"]["given"], "1")
        self.assertIn("--plot", meta["schema:arguments"])
        self.assertEqual(meta["schema:settings"]["plot-kind"], "sweep")
        self.assertEqual(meta["schema:settings"]["band"], "ci")

        # The y axis from its ticks, then each line's points against the outcomes' CSV.
        ticks = [(float(t.text), float(t.get("y"))) for t in root.iter(SVG + "text")
                 if t.get("class") == "ytick"][:2]
        (v0, y0), (v1, y1) = ticks
        value = lambda y: v0 + (y - y0) * (v1 - v0) / (y1 - y0)
        xticks = [(float(t.text), float(t.get("x"))) for t in root.iter(SVG + "text")
                  if t.get("class") == "xtick"]
        half = len(xticks) // 2  # the violated panel's ticks, then the caught panel's

        def officers_in(panel):
            (o0, x0), (o1, x1) = xticks[panel * half:panel * half + 2]
            return lambda x: o0 + (x - x0) * (o1 - o0) / (x1 - x0)
        lines = root.findall("%sg[@class='line']" % SVG)
        self.assertEqual([l.get("data-label") for l in lines],
                         ["caught change 5", "caught change 10"])
        for line in lines:
            change = line.get("data-label").split()[-1]
            mine = {int(r["officers"]): r for r in outcomes if r["caught_change"] == change}
            for index, (panel, name) in enumerate((("violated", "violated_last"),
                                                   ("caught", "caught_last"))):
                officers = officers_in(index)
                group = line.find("%sg[@class='%s']" % (SVG, panel))
                mean = group.find("%spath[@class='mean']" % SVG).get("d")
                points = [p.split(" ") for p in mean[1:].split("L")]
                self.assertEqual(len(points), 41)
                scale = abs((v1 - v0) / (y1 - y0))
                for x, y in points:
                    row = mine[round(officers(float(x)))]
                    self.assertAlmostEqual(value(float(y)), float(row[name + "_mean"]),
                                           delta=0.06 * scale + 1e-9)
                band = group.find("%spath[@class='band']" % SVG).get("d")
                upper = [p.split(" ") for p in band[1:-1].split("L")][:41]
                for x, y in upper:
                    row = mine[round(officers(float(x)))]
                    self.assertAlmostEqual(value(float(y)), float(row[name + "_ci_high"]),
                                           delta=0.06 * scale + 1e-9)

    def test_the_band_says_what_it_is(self):
        root, _ = self.sweep_chart("--band", "sd")
        title = [t.text for t in root.iter(SVG + "text") if t.get("class") == "title"][0]
        self.assertIn("band \u00b11 standard deviation", title)
        plot = self.path("periods.svg")
        result = run("--officers", "5,20", "--repeats", "4", "--seed", "2", "--plot", plot,
                     "--band", "ci", "--output", "/dev/null")
        self.assertEqual(result.returncode, 0, result.stderr)
        root = ET.parse(plot).getroot()
        title = [t.text for t in root.iter(SVG + "text") if t.get("class") == "title"][0]
        self.assertIn("per period", title)
        self.assertIn("band 95 % confidence interval of the mean", title)
        self.assertIn("seed 2", [t.text for t in root.iter(SVG + "text")
                                 if t.get("class") == "caption"][0])

    def test_a_chart_of_5000_configurations_stays_small(self):
        plot = self.path("big.svg")
        process = subprocess.Popen([BINARY, "--officers", "0:4999", "--periods", "20",
                                    "--repeats", "2", "--seed", "3", "--plot", plot,
                                    "--output", "/dev/null"])
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        self.assertEqual(process.returncode, 0)
        self.assertLess(usage.ru_maxrss, 100 * 1024)  # kB: under 100 MB at its peak
        self.assertLess(os.path.getsize(plot), 1000000)
        root = ET.parse(plot).getroot()
        mean = root.find(".//%sg[@class='violated']/%spath[@class='mean']" % (SVG, SVG)).get("d")
        self.assertEqual(mean.count("L") + 1, 500)  # every 10th of the 5,000 values
        notes = [t.text for t in root.iter(SVG + "text") if t.get("class") == "note"]
        self.assertEqual(notes, ["Drawn: every 10th of the 5000 values of officers"])

    def test_help_names_the_new_options_and_the_chart_limit(self):
        text = run("--help").stdout
        for option in ("--record PERIODS", "--summary", "--deterred-at X", "--metadata FILE",
                       "--plot-kind", "--band", "more than 10 configurations"):
            self.assertIn(option, text)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
