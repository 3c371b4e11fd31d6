#!/usr/bin/env python3
"""The program unpacked from its Debian package, in a real X server: its window shows the
installed icon, and Reset then Run paint the worked period. The end-to-end tests of the
build tree, run on the unpacked binary.

Usage: run_unpacked.py <folder the package was unpacked into>
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import e2e_test  # noqa: E402

TESTS = ("test_window_shows_the_program_icon", "test_reset_and_run_paint_the_worked_period",
         "test_closing_the_window_exits_with_zero")

if __name__ == "__main__":
    root = os.path.abspath(sys.argv[1])
    e2e_test.BINARY = os.path.join(root, "usr", "bin", "Deterrence")
    e2e_test.ICON_FILE = lambda size: os.path.join(
        root, "usr", "share", "icons", "hicolor", "%dx%d" % (size, size), "apps", "deterrence.png")
    suite = unittest.TestSuite(e2e_test.EndToEnd(name) for name in TESTS)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
