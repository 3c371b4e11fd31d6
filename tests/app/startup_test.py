#!/usr/bin/env python3
"""Every way the real Deterrence binary can fail to start its window system ends the same:
one line on standard error naming what is missing, and exit status 1. No choice of
platform plugin aborts or hangs. --help and --version need no window system at all.

Usage: startup_test.py <path to Deterrence>"""
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = None


def bare_environment(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR")}
    env.update(extra)
    return env


class StartUpFailure(unittest.TestCase):
    def check_one_line(self, env, *named):
        result = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("Deterrence: "), lines[0])
        for word in named:
            self.assertIn(word, lines[0])
        self.assertEqual(result.stdout, "")

    def test_only_wayland_display_named_but_no_compositor(self):
        with tempfile.TemporaryDirectory() as runtime:
            self.check_one_line(bare_environment(WAYLAND_DISPLAY="deterrence-none",
                                                 XDG_RUNTIME_DIR=runtime),
                                "Wayland", os.path.join(runtime, "deterrence-none"),
                                "WAYLAND_DISPLAY")
        # Without XDG_RUNTIME_DIR the socket cannot even be looked for.
        self.check_one_line(bare_environment(WAYLAND_DISPLAY="wayland-0"),
                            "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY")

    def test_platform_plugins_that_cannot_show_the_window(self):
        cases = [
            # A framebuffer that is not there (the default one may be, on a console).
            ({"QT_QPA_PLATFORM": "linuxfb:fb=/nonexistent/fb0"}, ["linuxfb", "no screen",
                                                                   "/nonexistent/fb0"]),
            ({"QT_QPA_PLATFORM": "eglfs", "QT_QPA_EGLFS_INTEGRATION": "none",
              "QT_QPA_EGLFS_FB": "/nonexistent/fb0"}, ["eglfs", "/nonexistent/fb0"]),
            ({"QT_QPA_PLATFORM": "vkkhrdisplay"}, ["vkkhrdisplay", "Vulkan"]),
            ({"QT_QPA_PLATFORM": "nosuchplugin"}, ["nosuchplugin", "xcb", "wayland"]),
            ({"QT_QPA_PLATFORM": "xcb"}, ["DISPLAY"]),
            ({"QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": "/nonexistent"},
             ["Wayland", "/nonexistent/wayland-0"]),
        ]
        for extra, named in cases:
            with self.subTest(extra):
                self.check_one_line(bare_environment(**extra), *named)


class HelpAndVersion(unittest.TestCase):
    """--help and --version print on standard output and exit 0, with no display at all."""

    def test_print_and_exit_without_a_window(self):
        for option, first in (("--help", "Usage: Deterrence "), ("--version", "Deterrence 1.")):
            with self.subTest(option):
                result = subprocess.run([BINARY, option], env=bare_environment(),
                                        capture_output=True, text=True, timeout=30)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(first), result.stdout)
                self.assertEqual(result.stderr, "")
        self.assertIn("deterrence-batch", subprocess.run(
            [BINARY, "--help"], env=bare_environment(), capture_output=True, text=True,
            timeout=30).stdout)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
