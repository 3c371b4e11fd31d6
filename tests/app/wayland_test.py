#!/usr/bin/env python3
"""The real Deterrence binary on a Wayland compositor (headless Weston, with only
WAYLAND_DISPLAY set), driven over AT-SPI since headless Weston has no input devices, and
checked in Weston's screenshots.

Run under dbus-run-session: wayland_test.py <path to Deterrence>
Set E2E_SHOTS to a folder to keep the screenshot there."""
import os
import subprocess
import sys
import unittest

import accessibility as at
from desktop import (CELL, MAIN_TITLE, WINDOW_COLOUR, WORKED_CAUGHT, WORKED_PROB,
                     WORKED_STATUS, WORKED_VIOLATED, Weston, cell_point, eventually, red,
                     shots_folder)

BINARY = None
BLACK, WHITE = (0, 0, 0), (255, 255, 255)


class OnWayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bus = at.AccessibilityBus()
        cls.weston = Weston()

    @classmethod
    def tearDownClass(cls):
        cls.weston.close()
        cls.bus.close()

    def setUp(self):
        env = at.AccessibilityBus.environment(self.weston.env)
        self.assertNotIn("DISPLAY", env)
        self.assertNotIn("QT_QPA_PLATFORM", env)
        self.proc = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)

    def tearDown(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self.proc.stderr.close()

    def screenshot_with_board(self, first_cell_centre, name=None):
        """A screenshot in which a board shows, and the board's top-left corner."""
        def found():
            keep = os.path.join(shots_folder(), name) if shots_folder() and name else None
            image = self.weston.screenshot(keep)
            corner = image.find_board(first_cell_centre)
            self.assertIsNotNone(corner, "no board on the screen")
            return image, corner
        return eventually(found, timeout=30)

    def test_window_appears_and_reset_then_run_paint_the_worked_board(self):
        app = at.application(self.proc.pid)
        frame = at.find(app, "frame", MAIN_TITLE)
        self.assertTrue(at.showing(frame))
        board = at.find(frame, "image", "Board of probationers")

        at.press(at.find(frame, "push button", "Reset"))
        eventually(lambda: self.assertIn("none violated", board.description))
        at.press(at.find(frame, "push button", "Run"))
        eventually(lambda: self.assertIn("%d violated" % WORKED_VIOLATED, board.description))

        image, (x0, y0) = self.screenshot_with_board(BLACK, "wayland-worked-period.png")
        # The first row as worked out by hand; every cell a square with a black outline,
        # a red shade in its corner, and in its centre that shade or a disc.
        white = black = 0
        for k in range(100):
            corner = image.pixel(*cell_point(k, 2, 2, (x0, y0)))
            centre = image.pixel(*cell_point(k, 17, 17, (x0, y0)))
            self.assertEqual(image.pixel(*cell_point(k, 0, 0, (x0, y0))), BLACK, "outline %d" % k)
            self.assertEqual(corner[1:], (0, 0), "corner of cell %d is not a red shade" % k)
            self.assertIn(centre, (BLACK, WHITE, corner), "centre of cell %d" % k)
            white += centre == WHITE
            black += centre == BLACK
            if k < 10:
                self.assertEqual(corner, red(WORKED_PROB[k]), "corner of cell %d" % k)
                expected = {2: BLACK, 1: WHITE, 0: red(WORKED_PROB[k])}[WORKED_STATUS[k]]
                self.assertEqual(centre, expected, "centre of cell %d" % k)
        # The discs are the ones the board's description counts.
        self.assertEqual((white + black, black), (WORKED_VIOLATED, WORKED_CAUGHT))
        # Around the board, the window's colour.
        self.assertEqual(image.pixel(x0 - 5, y0 + 5), WINDOW_COLOUR)
        self.assertEqual(image.pixel(x0 + 10 * CELL + 5, y0 + 5), WINDOW_COLOUR)

    def test_error_box_on_wayland_is_an_alert_with_the_message(self):
        app = at.application(self.proc.pid)
        frame = at.find(app, "frame", MAIN_TITLE)
        fields = at.find_all(frame, "text", "Percent Point  Change If Caught")
        self.assertEqual(len(fields), 1)
        at.set_text(fields[0], "abc")
        at.press(at.find(frame, "push button", "Run"))
        alert = at.find(app, "alert", "Deterrence")
        self.assertEqual(alert.description, "'abc' is not a valid integer value.")
        if shots_folder():
            self.weston.screenshot(os.path.join(shots_folder(), "wayland-error-box.png"))
        at.press(at.find(alert, "push button", "OK"))
        eventually(lambda: self.assertFalse(at.find_all(app, "alert")))
        self.assertIsNone(self.proc.poll())


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
