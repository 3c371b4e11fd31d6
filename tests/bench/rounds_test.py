#!/usr/bin/env python3
"""bench/rounds.py, what the Python comparisons share: the figures of (floor, subject) rounds
come from round_stats the right way round, a missing round_stats or a failing run ends the
comparison with a reason, and the rounds alternate which program runs first.

Usage: rounds_test.py <path to round_stats>"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import rounds  # noqa: E402

COMMAND = None


class Rounds(unittest.TestCase):
    def test_figures_are_floor_over_subject_with_both_medians(self):
        # Floors 2, 6, 3 against subjects 1, 2, 3: ratios 2, 3, 1.
        self.assertEqual(rounds.figures(COMMAND, [(2, 1), (6, 2), (3, 3)]),
                         [3, 2, 2, 1.5, 2.5])

    def test_a_build_without_round_stats_ends_the_comparison_and_says_how_to_build_it(self):
        with tempfile.TemporaryDirectory() as build:
            with self.assertRaises(SystemExit) as ended:
                rounds.round_stats_command(build)
        self.assertIn("round_stats is missing", str(ended.exception.code))

    def test_a_failing_run_ends_the_comparison_naming_the_command(self):
        with self.assertRaises(SystemExit) as ended:
            rounds.timed(["false", "--flag"])
        self.assertIn("false --flag failed", str(ended.exception.code))

    def test_rounds_alternate_which_program_runs_first(self):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "log")
            subject = ["sh", "-c", "echo subject >>" + log]
            floor = ["sh", "-c", "echo floor >>" + log]
            seconds = rounds.alternating_rounds(subject, floor, 3)
            with open(log) as f:
                order = f.read().split()
        self.assertEqual(order, ["subject", "floor", "floor", "subject", "subject", "floor"])
        for name in ("wall", "processor"):
            self.assertEqual(len(seconds[name]), 3)
        self.assertTrue(all(f > 0 and s > 0 for f, s in seconds["wall"]))


if __name__ == "__main__":
    COMMAND = sys.argv.pop(1)
    unittest.main(verbosity=2)
