#!/usr/bin/env python3
"""The page's experiments against deterrence-batch itself: for each experiment of
tests/app/experiments/sweeps.json, the program run with the same command line as the page
writes the files kept beside the table, byte for byte (the time each file was made and the
threads it ran on aside); and for each bad value, the program's message is the one the page's
test expects beside the field. The browser test compares the page with the same files, so the
page writes what the program writes.

Usage: experiment_fixtures_test.py <path to deterrence-batch> [--regenerate]"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

BINARY = None
REGENERATE = False
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "experiments")
FILES = ("experiment.csv", "experiment.csv-metadata.json", "experiment.svg")


def normalised(name, data):
    """The file without what differs from run to run: when it was made, and on how many
    threads (the page's program has one)."""
    if name.endswith(".csv"):
        return data
    text = data.decode("utf-8")
    text = re.sub(r'(dc:created(?:"|&quot;): (?:"|&quot;))[^"&]*', r"\1-", text)
    text = re.sub(r'(threads(?:"|&quot;): )\d+', r"\g<1>1", text)
    return text.encode("utf-8")


def run(options, folder):
    return subprocess.run(["deterrence-batch", *options], executable=BINARY, cwd=folder,
                          capture_output=True, text=True, timeout=120)


class ExperimentFiles(unittest.TestCase):
    table = json.load(open(os.path.join(HERE, "sweeps.json")))

    def test_each_experiment_writes_the_kept_files(self):
        for sweep in self.table["sweeps"]:
            with self.subTest(sweep["name"]), tempfile.TemporaryDirectory() as folder:
                result = run(sweep["options"] + ["--output", FILES[0], "--plot", FILES[2]], folder)
                self.assertEqual(result.returncode, 0, result.stderr)
                for file in FILES:
                    kept = os.path.join(HERE, sweep["name"] + file[len("experiment"):])
                    data = normalised(file, open(os.path.join(folder, file), "rb").read())
                    if REGENERATE:
                        with open(kept, "wb") as out:
                            out.write(data)
                    self.assertEqual(data, open(kept, "rb").read(), kept)

    def test_each_bad_value_gets_the_expected_message(self):
        for case in self.table["errors"]:
            with self.subTest(case["options"]), tempfile.TemporaryDirectory() as folder:
                result = run(case["options"] + ["--output", "x.csv"], folder)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr, "deterrence-batch: " + case["error"] + "\n")
                self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    REGENERATE = "--regenerate" in sys.argv[2:]
    unittest.main(argv=[sys.argv[0]])
