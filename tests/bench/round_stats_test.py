#!/usr/bin/env python3
"""The round_stats command as the bench scripts call it: what it prints for rounds and for
plain values, and that input it cannot read fails instead of giving a figure.

Usage: round_stats_test.py <path to round_stats>"""
import subprocess
import sys
import unittest

COMMAND = None


def run(text, *args):
    return subprocess.run([COMMAND, *args], input=text, capture_output=True, text=True,
                          timeout=30)


class RoundStats(unittest.TestCase):
    def test_rounds_give_both_medians_and_the_ratio_with_its_quartiles(self):
        result = run("2 1\n6 2\n\n3 3\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([float(v) for v in result.stdout.split()], [3, 2, 2, 1.5, 2.5, 3])

    def test_values_give_their_median_and_quartiles(self):
        result = run("4\n1\n3\n2\n", "--values")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([float(v) for v in result.stdout.split()], [2.5, 1.75, 3.25, 4])

    def test_a_bad_line_or_no_rounds_fails_and_says_why(self):
        for text, args, says in [("1 2\noops 3\n", (), "line 2"), ("", (), "no rounds"),
                                 ("\n", ("--values",), "no values"),
                                 ("1 0\n", (), "floor must be above 0")]:
            with self.subTest(text=text, args=args):
                result = run(text, *args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertIn(says, result.stderr)

    def test_an_unknown_option_is_a_usage_error(self):
        result = run("1 2\n", "--median")
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage", result.stderr)


if __name__ == "__main__":
    COMMAND = sys.argv.pop(1)
    unittest.main(verbosity=2)
