#!/usr/bin/env python3
"""The real Deterrence binary in Xvfb as a user of assistive technology meets it, over
AT-SPI: what each control is called, what the board tells, texts and values set by
assistive technology, Enter on the focused button, and error boxes that stay readable.

Run under dbus-run-session: a11y_test.py <path to Deterrence>
Set E2E_SHOTS to a folder to keep the screenshots of the error boxes there."""
import os
import subprocess
import sys
import unittest

import accessibility as at
from desktop import (MAIN_TITLE, WORKED_CAUGHT, WORKED_VIOLATED, OnDisplay, end_process,
                     eventually, shots_folder)

BINARY = None

LABELLED = {  # role, accessible name (the label's caption, double spaces and all)
    "TrackBarMinProb": ("slider", "Minimum Violation Probability"),
    "TrackBarMaxProb": ("slider", "Maximum Violation Probability"),
    "EditCaughtProbChange": ("text", "Percent Point  Change If Caught"),
    "EditNotCaughtProbChange": ("text", "Percent Point Change if Not Caught"),
    "EditNumberOfOfficers": ("text", "Number Of Probation  Officers"),
}
WORKED_DESCRIPTION = ("100 probationers: %d violated, %d of them caught; chances of violating "
                      "from 5 to 99 percent; a darker cell is likelier to violate"
                      % (WORKED_VIOLATED, WORKED_CAUGHT))


class Program:
    """One launch, found over the accessibility bus by its process."""

    def __init__(self, display):
        self.display = display
        self.proc = subprocess.Popen([BINARY], env=at.AccessibilityBus.environment(display.env),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.app = at.application(self.proc.pid)
        self.frame = at.find(self.app, "frame", MAIN_TITLE)
        self.board = at.find(self.frame, "image", "Board of probationers")

    def control(self, field):
        role, name = LABELLED[field]
        return at.find(self.frame, role, name)

    def button(self, caption):
        return at.find(self.frame, "push button", caption)

    def description(self):
        return self.board.description

    def wait_for_description(self, expected):
        eventually(lambda: self.assertEqual(self.description(), expected))

    @staticmethod
    def assertEqual(a, b):
        assert a == b, "%r != %r" % (a, b)

    def window_id(self):
        return int(self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.proc.pid), "--name", "^Quibro").stdout.split()[0])

    def activate(self):
        """Gives the window the keyboard, as a click on it would (there is no window
        manager to do it)."""
        self.display.run("xdotool", "windowfocus", "--sync", str(self.window_id()))

    def key(self, key):
        """A key pressed on the real keyboard, into the program's window."""
        self.activate()
        self.display.run("xdotool", "key", key)

    def error_box(self, text, field="EditNumberOfOfficers"):
        """Sets the text over AT-SPI, presses Run over AT-SPI, and returns the alert."""
        at.set_text(self.control(field), text)
        at.press(self.button("Run"))
        return at.find(self.app, "alert", "Deterrence")

    def kill(self):
        end_process(self.proc)


class Accessibility(OnDisplay, unittest.TestCase):
    launch = Program

    @classmethod
    def setUpClass(cls):
        cls.bus = at.AccessibilityBus()
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.bus.close()

    def test_every_control_is_named(self):
        p = self.program
        for field, (role, name) in LABELLED.items():
            control = p.control(field)
            labels = at.labelled_by(control)
            self.assertEqual([(at.role(l), l.name) for l in labels], [("label", name)], field)
        self.assertEqual(sorted(b.name for b in at.find_all(p.frame, "push button")),
                         ["Reset", "Run"])
        self.assertEqual(p.board.description,
                         "Empty until Reset draws a population or Run plays a period")
        # Nothing else goes unnamed: every control and label has a name.
        for node in at.descendants(p.frame):
            self.assertTrue(node.name, "a %s without a name" % at.role(node))
        # A click on a label moves no focus, as before.
        edit = p.control("EditCaughtProbChange")
        p.activate()
        at.grab_focus(edit)
        eventually(lambda: self.assertTrue(at.focused(edit)))
        x, y, w, h = at.extents(at.labelled_by(p.control("EditNumberOfOfficers"))[0])
        self.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        self.assertTrue(at.focused(edit))

    def test_board_tells_what_it_shows_after_reset_and_run(self):
        p = self.program
        at.press(p.button("Reset"))
        p.wait_for_description("100 probationers: none violated; chances of violating from 5 "
                               "to 95 percent; a darker cell is likelier to violate")
        at.press(p.button("Run"))
        p.wait_for_description(WORKED_DESCRIPTION)

    def test_pointer_resting_on_the_board_shows_its_description_in_a_tooltip(self):
        p = self.program
        at.press(p.button("Reset"))
        at.press(p.button("Run"))
        p.wait_for_description(WORKED_DESCRIPTION)
        self.assertEqual(at.find_all(p.app, "tool tip"), [], "a tooltip before the pointer rests")
        x, y, w, h = at.extents(p.board)
        p.activate()  # Qt shows tooltips in the active window only
        self.display.run("xdotool", "mousemove", str(x + w // 3), str(y + h // 3))
        tip = at.find(p.app, "tool tip")
        eventually(lambda: self.assertEqual(tip.name, WORKED_DESCRIPTION))
        # Another period while it shows: it tells the new numbers at once.
        at.press(p.button("Run"))
        eventually(lambda: self.assertNotEqual(p.description(), WORKED_DESCRIPTION))
        eventually(lambda: self.assertEqual(at.find(p.app, "tool tip").name, p.description()))
        # A track bar moved by a key shows its new position the same way.
        self.display.run("xdotool", "mousemove", str(x + w + 100), str(y + h + 5))
        eventually(lambda: self.assertEqual(
            [t for t in at.find_all(p.app, "tool tip") if at.showing(t)], []))
        at.grab_focus(p.control("TrackBarMinProb"))
        p.key("Right")
        tip = at.find(p.app, "tool tip")
        eventually(lambda: self.assertEqual(tip.name, "6"))

    def test_texts_and_values_set_over_atspi_count(self):
        p = self.program
        # A slider moved by assistive technology: Reset draws from its new range.
        at.set_value(p.control("TrackBarMinProb"), 90)
        eventually(lambda: self.assertEqual(at.value(p.control("TrackBarMinProb")), 90))
        at.press(p.button("Reset"))
        eventually(lambda: self.assertIn("chances of violating from 9", p.description()))
        # A text set by assistive technology is the text Run reads: an error box.
        alert = p.error_box("abc", "EditCaughtProbChange")
        self.assertEqual(alert.description, "'abc' is not a valid integer value.")
        message = at.find(alert, "label", "'abc' is not a valid integer value.")
        self.assertTrue(at.showing(message))
        before = p.description()
        at.press(at.find(alert, "push button", "OK"))
        eventually(lambda: self.assertFalse(at.find_all(p.app, "alert")))
        self.assertEqual(p.description(), before)  # the failed Run played nothing
        at.set_text(p.control("EditCaughtProbChange"), "10")
        at.press(p.button("Run"))
        eventually(lambda: self.assertNotEqual(p.description(), before))
        self.assertFalse(at.find_all(p.app, "alert"))

    def test_enter_on_the_focused_button_clicks_it(self):
        p = self.program
        at.press(p.button("Reset"))
        reset = "100 probationers: none violated; chances of violating from 5 to 95 percent;"
        eventually(lambda: self.assertTrue(p.description().startswith(reset)))
        # Enter in an edit does nothing: the window has no default button.
        at.grab_focus(p.control("EditNumberOfOfficers"))
        p.key("Return")
        p.key("KP_Enter")
        self.assertTrue(p.description().startswith(reset))
        run = p.button("Run")
        at.grab_focus(run)
        eventually(lambda: self.assertTrue(at.focused(run)))
        p.key("Return")
        p.wait_for_description(WORKED_DESCRIPTION)
        p.key("KP_Enter")  # the keypad's Enter plays the next period
        eventually(lambda: self.assertNotEqual(p.description(), WORKED_DESCRIPTION))

    def check_fits_screen(self, alert, what):
        screen = self.display.capture()
        x, y, w, h = at.extents(alert)
        self.assertTrue(0 <= x and 0 <= y and x + w <= screen.width and y + h <= screen.height,
                        "%s: the box %r leaves the %dx%d screen" % (what, (x, y, w, h),
                                                                   screen.width, screen.height))
        ok = at.find(alert, "push button", "OK")
        ox, oy, ow, oh = at.extents(ok)
        self.assertTrue(at.showing(ok))
        self.assertTrue(x <= ox and y <= oy and ox + ow <= x + w and oy + oh <= y + h,
                        "%s: OK %r outside the box %r" % (what, (ox, oy, ow, oh), (x, y, w, h)))
        return screen.region(x, y, w, h), (w, h)

    def keep(self, name, alert):
        if shots_folder():
            x, y, w, h = at.extents(alert)
            self.display.run("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                             os.path.join(shots_folder(), name))

    def dismiss(self, alert):
        at.press(at.find(alert, "push button", "OK"))
        eventually(lambda: self.assertFalse(at.find_all(self.program.app, "alert")))

    def test_right_to_left_override_reorders_only_the_quoted_text(self):
        hostile = "\u202e5 officers"
        alert = self.program.error_box(hostile)
        # The message is unchanged: the text as typed, control character and all.
        self.assertEqual(alert.description, "'%s' is not a valid integer value." % hostile)
        shown, size = self.check_fits_screen(alert, "U+202E")
        self.keep("error-box-rtl-override.png", alert)
        self.dismiss(alert)
        # On screen only the quoted text runs right to left; the program's words keep their
        # order. So the box looks exactly like one for the same letters typed reversed.
        alert = self.program.error_box("sreciffo 5")
        reference, reference_size = self.check_fits_screen(alert, "reversed")
        self.assertEqual(size, reference_size)
        self.assertTrue(shown == reference, "the box with U+202E differs from the reference")
        self.dismiss(alert)

    def test_ten_kilobytes_of_text_give_a_box_that_fits(self):
        for name, text in (("words", "word " * 2000), ("unbroken", "x" * 10000)):
            alert = self.program.error_box(text)
            message = "'%s' is not a valid integer value." % text
            self.assertEqual(alert.description, message)
            self.assertEqual(at.find(alert, "label").name, message)  # in order, complete
            self.check_fits_screen(alert, name)
            self.keep("error-box-10kB-%s.png" % name, alert)
            self.dismiss(alert)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
