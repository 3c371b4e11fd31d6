#!/usr/bin/env python3
"""The real deterrence-batch binary as a user meets it: --help and --version, one line and
status 2 for bad input with no file left behind, Ctrl+C leaving no partial file, shards
merged with sort equal to the whole sweep, the plot as SVG with its series, the progress
bar only on a terminal, and the same bytes under a German locale.

Usage: batch_cli_test.py <path to deterrence-batch>"""
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

BINARY = None
SVG = "{http://www.w3.org/2000/svg}"


def run(*args, **kwargs):
    return subprocess.run([BINARY, *args], capture_output=True, text=True, timeout=300, **kwargs)


class Batch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_help_and_version_print_on_standard_output(self):
        for option, expected in (("--help", "Usage: deterrence-batch"),
                                 ("-h", "Usage: deterrence-batch"),
                                 ("--version", "deterrence-batch ")):
            result = run(option)
            self.assertEqual(result.returncode, 0, option)
            self.assertTrue(result.stdout.startswith(expected), result.stdout)
            self.assertEqual(result.stderr, "")
        self.assertIn("--shard K/N", run("--help").stdout)

    def test_bad_input_is_one_line_and_status_2_and_leaves_no_file(self):
        cases = [
            (["--officers", "5,x"], "--officers '5,x'"),
            (["--nonsense"], "--nonsense"),
            (["--min", ""], "--min ''"),
            (["--min", "1:9:0"], "--min '1:9:0'"),
            (["--max", "9:1"], "--max '9:1'"),
            (["--periods", "-1"], "--periods '-1'"),
            (["--repeats", "-1"], "--repeats '-1'"),
            (["--min", "0:70000", "--max", "0:70000"], "--max '0:70000'"),
            (["--shard", "4/4"], "--shard '4/4'"),
            (["--plot", self.path("missing/p.svg")], "--plot '%s'" % self.path("missing/p.svg")),
            (["--plot", self.dir.name], "--plot '%s'" % self.dir.name),
        ]
        for args, named in cases:
            with self.subTest(args):
                result = run(*args, "--output", self.path("out.csv"))
                self.assertEqual(result.returncode, 2, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("deterrence-batch: " + named), lines[0])
                self.assertEqual(result.stdout, "")
                self.assertEqual(os.listdir(self.dir.name), [])
        result = run("--output", "/nonexistent/out.csv")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--output '/nonexistent/out.csv'", result.stderr)

    def test_ctrl_c_stops_cleanly_and_leaves_no_file(self):
        out = self.path("big.csv")
        with open(out, "w") as f:
            f.write("earlier\n")
        process = subprocess.Popen([BINARY, "--repeats", "2000000", "--periods", "100",
                                    "--output", out], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        # Wait until rows are being written beside the file, then interrupt.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            # The CSV beside its name (its description beside it stays empty until the end).
            partial = [n for n in os.listdir(self.dir.name) if n.startswith("big.csv.part")]
            if partial and os.path.getsize(self.path(partial[0])) > 0:
                break
            time.sleep(0.02)
        else:
            self.fail("no rows were written")
        process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 130, stderr)
        self.assertEqual(stderr, "deterrence-batch: interrupted; no file written\n")
        self.assertEqual(os.listdir(self.dir.name), ["big.csv"])
        with open(out) as f:
            self.assertEqual(f.read(), "earlier\n")

    def test_shards_sorted_together_equal_the_whole_sweep(self):
        sweep = ["--officers", "1:30:7", "--caught-change", "5,10", "--repeats", "3",
                 "--periods", "4", "--seed", "0x2A"]
        whole = run(*sweep, "--threads", "1")
        self.assertEqual(whole.returncode, 0)
        parts = []
        for k in range(4):
            out = self.path("part%d.csv" % k)
            result = run(*sweep, "--shard", "%d/4" % k, "--threads", "2", "--output", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            parts.append(out)
        # As the README does it: the rows without their headers, sorted by run.
        merged = subprocess.run(
            "tail -q -n +2 %s | sort -t, -k1,1n -s" % " ".join(parts), shell=True,
            capture_output=True, text=True, check=True).stdout
        header, _, rows = whole.stdout.partition("\n")
        self.assertEqual(merged, rows)
        self.assertEqual(len(rows.splitlines()), 5 * 2 * 3 * 4)

    def test_plot_is_svg_with_a_series_per_configuration(self):
        plot = self.path("chart.svg")
        result = run("--officers", "2,5,20", "--repeats", "6", "--periods", "12", "--seed", "1",
                     "--plot", plot, "--aggregate", "--output", "/dev/null")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "")
        root = ET.parse(plot).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        series = root.findall(".//%sg[@class='series']" % SVG)
        self.assertEqual([s.get("data-config") for s in series], ["0", "1", "2"])
        self.assertEqual([s.get("data-label") for s in series],
                         ["officers 2", "officers 5", "officers 20"])
        for s in series:
            for panel in ("violated", "caught"):
                group = s.find("%sg[@class='%s']" % (SVG, panel))
                mean = group.find("%spath[@class='mean']" % SVG).get("d")
                band = group.find("%spath[@class='band']" % SVG).get("d")
                self.assertEqual(mean.count("L") + 1, 12, mean)  # one point per period
                self.assertEqual(band.count("L") + 1, 24, band)  # up and back
            legend = s.find("%sg[@class='legend']/%stext" % (SVG, SVG))
            self.assertEqual(" ".join(legend.itertext()), s.get("data-label"))
        texts = [t.text for t in root.iter(SVG + "text")]
        for label in ("Violated", "Caught", "Period", "Probationers (of 100)"):
            self.assertIn(label, texts)
        xticks = [t.text for t in root.iter(SVG + "text") if t.get("class") == "xtick"]
        self.assertEqual(xticks, ["1", "2", "4", "6", "8", "10", "12"] * 2)
        yticks = [float(t.text) for t in root.iter(SVG + "text") if t.get("class") == "ytick"]
        self.assertEqual(yticks[0], 0)
        self.assertGreaterEqual(max(yticks), 50)  # about half violate at first
        # Caught with 2 officers is exactly 2 every period in every repeat: a flat line at
        # the same height in each point.
        caught = series[0].find("%sg[@class='caught']/%spath[@class='mean']" % (SVG, SVG)).get("d")
        heights = {point.split(" ")[1] for point in caught[1:].split("L")}
        self.assertEqual(len(heights), 1, caught)

    def test_progress_only_on_a_terminal(self):
        args = ["--repeats", "150000", "--periods", "10", "--aggregate", "--output", "/dev/null",
                "--threads", "2"]
        piped = run(*args)
        self.assertEqual(piped.returncode, 0)
        self.assertEqual(piped.stderr, "")

        leader, follower = pty.openpty()
        started = time.monotonic()
        process = subprocess.Popen([BINARY, *args], stdout=subprocess.DEVNULL, stderr=follower)
        os.close(follower)
        seen = b""
        while True:
            ready, _, _ = select.select([leader], [], [], 60)
            if not ready:
                break
            try:
                chunk = os.read(leader, 4096)
            except OSError:  # the terminal closes with the program
                break
            if not chunk:
                break
            seen += chunk
        process.wait(timeout=60)
        os.close(leader)
        seconds = time.monotonic() - started
        self.assertEqual(process.returncode, 0)
        if seconds < 1.5:
            self.skipTest("the sweep took %.1f s, too short to show the bar" % seconds)
        text = seen.decode()
        self.assertIn("runs/s", text)
        self.assertIn("/150000 runs", text)
        self.assertIn("left", text)
        self.assertTrue(text.endswith("\r"), repr(text[-40:]))  # the line is cleared at the end

    def test_same_bytes_under_a_german_locale(self):
        args = ["--officers", "3,8", "--repeats", "3", "--aggregate", "--seed", "5"]
        plain = run(*args, env=dict(os.environ, LC_ALL="C"))
        german = run(*args, env=dict(os.environ, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8"))
        self.assertEqual(plain.returncode, 0)
        self.assertIn(".", plain.stdout)
        self.assertEqual(german.stdout, plain.stdout)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
