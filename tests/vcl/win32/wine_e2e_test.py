#!/usr/bin/env python3
"""Deterrence.exe under Wine in a real X server (Xvfb), driven with xdotool and captured with
ImageMagick, as a user meets it. A probe running inside Wine reads what X cannot show: the
texts in a message box, which control has the focus, the controls' z-order.

Usage: wine_e2e_test.py WINE_RUN PREFIX DETERRENCE_EXE BROKEN_FORM_EXE WINDOW_PROBE_EXE OBJDUMP
(BROKEN_FORM_EXE: the same program with a fault in its form description.)
"""
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "app"))
sys.dont_write_bytecode = True  # no compiled copy of the module below in the source tree
# What the Linux build's end-to-end tests share (tests/app/desktop.py), and their Program
# (tests/app/e2e_test.py): the same window, so the same places, oracles and tools.
import e2e_test as linux  # noqa: E402
from desktop import (BOARD, CAUGHT_FIELD, CELL, CLIENT_SIZE, MAIN_TITLE, RESET,  # noqa: E402
                     RESET_PROB, RUN, WINDOW_COLOUR, WORKED_PROB, WORKED_STATUS, Display,
                     OnDisplay, imported_dlls, assert_board_survives_cover_and_hide,
                     assert_worked_period, cell_point, eventually, red, still, worked_board)
from form import CONTROLS  # noqa: E402

WINE_RUN = PREFIX = EXE = BROKEN_EXE = PROBE = OBJDUMP = None

FIELD_NAMES = {"caught": "EditCaughtProbChange", "not caught": "EditNotCaughtProbChange",
               "officers": "EditNumberOfOfficers"}
FIELDS = {field: CONTROLS[name].centre for field, name in FIELD_NAMES.items()}
DEFAULT_TEXTS = {field: CONTROLS[name]["Text"] for field, name in FIELD_NAMES.items()}
ERROR_TITLE = "Deterrence"  # from the executable's name
# Each label's width as the form was laid out, by its caption.
DESIGNED_WIDTHS = {c["Caption"]: c["Width"] for c in CONTROLS.values() if c.kind == "TLabel"}
# Where a control's window is, in the client area: "left,top".
CORNERS = {name: c.corner for name, c in CONTROLS.items() if c.kind != "TForm1"}


def probe(display, command, title=MAIN_TITLE):
    """The probe's lines, each split at its tabs. A probe that does not answer fails the
    check that asked (so that eventually() asks again)."""
    try:
        out = subprocess.run([WINE_RUN, PREFIX, PROBE, command, title], env=display.env,
                             capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired as timeout:
        raise AssertionError("the probe did not answer: " + " ".join(timeout.cmd[2:]))
    return [line.split("\t") for line in out.stdout.splitlines()]


def set_dpi(dpi):
    """The DPI Wine gives the programs started after this (the display's scale)."""
    subprocess.run([WINE_RUN, PREFIX, "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                    "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                   check=True, capture_output=True, timeout=60)


def assert_text_whole(test, image, label_lines):
    """Each label's ink ends with background after it, inside both the label and the window:
    neither cuts it off. (Wine's Tahoma measures wider than it draws, so a label may reach
    past the window's edge; its text may not.) Returns each label's ink width."""
    widths = {}
    for _, rect, text, _ in label_lines:
        left, top, right, bottom = (int(v) for v in rect.split(","))
        ink = [x for x in range(left, min(right, image.width))
               for y in range(top, bottom) if image.pixel(x, y)[0] < 128]
        test.assertTrue(ink, "no text drawn in " + text)
        test.assertLess(max(ink), min(right, image.width) - 1, text)
        widths[text] = max(ink) - min(ink) + 1
    return widths


def assert_equal_focus(focused, expected):
    assert focused == expected, "the focus is at %s, not %s" % (focused, expected)


def left_top(rect):
    return tuple(int(v) for v in rect.split(",")[:2])


class WineProgram(linux.Program):
    """One launch of Deterrence.exe under Wine."""

    def __init__(self, display):
        self.display = display
        self.proc = subprocess.Popen([WINE_RUN, PREFIX, EXE], env=display.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # A launch that fails ends its program: a window left behind would be found, by its
        # title, in place of the next test's.
        try:
            self.window = self.find_window("^" + MAIN_TITLE.replace("'", ".") + "$", timeout=60)
            self.at_rest = set()  # the display's windows when nothing but the window shows
            # Shown is not yet able to take the focus on a busy machine: tried until it is.
            eventually(self.try_focus)
        except BaseException:
            self.kill()
            raise

    def wait_until_shown(self, scale=1):
        """Until the window shows its empty board: a board looked at before would be black,
        and its first paint would pass for the effect of a click."""
        x = y = int(16 * scale)
        colour = bytes(WINDOW_COLOUR) * (10 * CELL) ** 2
        eventually(lambda: self.assert_equal(self.capture().region(x, y, 10 * CELL, 10 * CELL),
                                             colour))

    @staticmethod
    def assert_equal(actual, expected):
        assert actual == expected, "the window does not show its empty board yet"

    def focus(self):
        # With no window manager, nothing gives the window the keyboard but this.
        self.display.run("xdotool", "windowfocus", "--sync", str(self.window))

    def try_focus(self):
        result = self.display.run("xdotool", "windowfocus", "--sync", str(self.window),
                                  check=False)
        assert result.returncode == 0, "the window does not take the focus: %s" % result.stderr

    def key(self, *keys):
        self.display.run("xdotool", "key", "--delay", "50", *keys)

    def type_into(self, pos, text):
        self.click(pos)
        self.focus()
        self.key("ctrl+a")
        self.display.run("xdotool", "type", "--delay", "20", text)

    def focus_reaches(self, control):
        """Waits until the named control has the focus: the keys sent before have been
        handled, as the window handles its input in order."""
        eventually(lambda: assert_equal_focus(self.focused(), CORNERS[control]))

    def windows(self):
        """The windows shown on the display besides those shown at rest (Wine's own pid is
        not the one started here, and Wine keeps a window of its own): any tooltip."""
        shown = self.display.run("xdotool", "search", "--onlyvisible", "--name", "",
                                 check=False).stdout.split()
        return [self.window] + sorted(int(w) for w in shown if int(w) not in self.at_rest)

    def focused(self):
        """The focused control's client position, or None."""
        line = probe(self.display, "focus")[0]
        return left_top(line[1]) if len(line) > 1 else None

    def dismiss_box(self):
        box = self.find_window("^" + ERROR_TITLE + "$")
        self.display.run("xdotool", "windowfocus", "--sync", str(box))
        self.display.run("xdotool", "key", "Return")

        def gone():
            assert not self.display.run("xdotool", "search", "--onlyvisible", "--name",
                                        "^" + ERROR_TITLE + "$", check=False).stdout.strip(), \
                "the error box did not close"
        eventually(gone, timeout=10)
        self.focus()


class WineEndToEnd(OnDisplay, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        set_dpi(96)  # in case an interrupted run left the prefix scaled
        super().setUpClass()

    @staticmethod
    def launch(display):
        program = WineProgram(display)
        try:
            program.wait_until_shown()
        except BaseException:
            program.kill()
            raise
        return program

    def shoot(self, name, window=None):
        if os.environ.get("E2E_SHOTS"):
            subprocess.run(["import", "-window", str(window or self.program.window),
                            os.path.join(os.environ["E2E_SHOTS"], name)],
                           env=self.display.env, check=True)

    def test_window_has_its_size_and_every_label_is_whole(self):
        def empty():
            image = self.program.capture()
            self.assertEqual((image.width, image.height), CLIENT_SIZE)
            for k in range(100):
                self.assertEqual(image.pixel(*cell_point(k, 17, 17)), (240, 240, 240))
        eventually(empty)
        self.shoot("window.png")
        lines = probe(self.display, "controls")
        self.assertEqual(lines[0], ["client %d,%d" % CLIENT_SIZE])
        labels = [line for line in lines[1:] if line[0] == "Static"]
        self.assertEqual(len(labels), 5)
        image = self.program.capture()
        for _, rect, text, _ in labels:
            _, top, _, bottom = (int(v) for v in rect.split(","))
            self.assertEqual(bottom - top, 13, "one line: " + text)
        for text, width in assert_text_whole(self, image, labels).items():
            # As wide as the text drawn in Tahoma on Windows, which the form was laid out
            # with (its labels' designed widths): all of it is there.
            self.assertGreaterEqual(width, DESIGNED_WIDTHS[text] - 3, text)

    def test_reset_and_run_give_the_linux_builds_board(self):
        self.program.click_and_wait_for_board(RESET)
        image = self.program.capture()
        for k in range(10):
            self.assertEqual(image.pixel(*cell_point(k, 17, 17)), red(RESET_PROB[k]))
        self.program.click_and_wait_for_board(RUN)
        assert_worked_period(self, self.program.capture())
        self.assertTrue(self.program.board() == worked_board(),
                        "the board differs from the Linux build's")
        self.shoot("worked-period.png")

    def test_bad_text_in_each_field_shows_one_box_and_keeps_the_board(self):
        self.program.click_and_wait_for_board(RESET)
        self.program.click_and_wait_for_board(RUN)
        before = worked_board()
        eventually(lambda: self.assertTrue(self.program.board() == before))
        for field, bad in [("caught", "abc"), ("not caught", "1.5"), ("officers", "7 ")]:
            with self.subTest(field=field):
                self.program.type_into(FIELDS[field], bad)
                self.program.click(RUN)
                eventually(lambda: self.assertEqual(probe(self.display, "box", ERROR_TITLE)[0],
                                                    ["boxes 1"]))
                texts = [line[2] for line in probe(self.display, "box", ERROR_TITLE)[1:]]
                # The quoted text in first-strong isolates (the core's IsolateQuotedText).
                self.assertIn("'\u2068%s\u2069' is not a valid integer value." % bad, texts)
                if field == "caught":
                    self.shoot("error-box.png", "root")
                self.program.dismiss_box()
                eventually(lambda: self.assertEqual(self.program.board(), before,
                                                    "a failed Run changed the board"))
                self.program.type_into(FIELDS[field], DEFAULT_TEXTS[field])
        # Every text is good again: Run plays the second period.
        self.program.click_and_wait_for_board(RUN)

    def test_tab_visits_the_controls_in_tab_order(self):
        order = sorted((c for c in CONTROLS.values() if "TabOrder" in c.properties),
                       key=lambda c: c["TabOrder"])
        self.program.focus_reaches(order[0].name)
        for expected in order[1:] + order[:1]:
            self.program.key("Tab")
            self.program.focus_reaches(expected.name)
        self.program.key("shift+Tab")
        self.program.focus_reaches(order[-1].name)

    def test_enter_clicks_the_focused_button_and_nothing_else(self):
        def assert_reset_board():
            image = self.program.capture()
            for k in range(10):
                self.assertEqual(image.pixel(*cell_point(k, 17, 17)), red(RESET_PROB[k]))
        empty = self.program.board()
        self.program.key("Return", "Tab")  # Return on a track bar; once Tab is handled, so is it
        self.program.focus_reaches("TrackBarMaxProb")
        self.assertEqual(still(self.program.board), empty)
        self.program.key(*["Tab"] * 4)  # to Reset
        self.program.key("Return")
        eventually(assert_reset_board)
        self.program.key("Tab", "Return", "shift+Tab")  # Return in the officers' field: no Run
        self.program.focus_reaches("ButtonReset")
        still(self.program.board)
        assert_reset_board()
        self.program.key("shift+Tab", "Return")  # on Run
        eventually(lambda: assert_worked_period(self, self.program.capture()))

    def test_ctrl_a_selects_the_whole_text_of_an_edit(self):
        self.program.click(FIELDS["officers"])
        self.program.key("End", "ctrl+a")
        self.program.display.run("xdotool", "type", "12")

        def replaced():
            focused = probe(self.display, "focus")[0]
            self.assertEqual((left_top(focused[1]), focused[2]),
                             (CORNERS["EditNumberOfOfficers"], "12"))
        eventually(replaced)

    def test_controls_have_their_accessible_names(self):
        # Windows' accessibility names an edit or track bar by the label just before it in
        # z-order (the label whose FocusControl it is), and a window of its own class by its
        # text.
        lines = probe(self.display, "controls")[1:]
        board = CONTROLS["PaintBox1"]
        rect = "%d,%d,%d,%d" % (*board.corner, board["Left"] + board["Width"],
                                board["Top"] + board["Height"])
        self.assertIn(["VclPaintBox", rect, board["AccessibleName"], "0"], lines)
        named = {left_top(line[1]): previous[2] for previous, line in zip(lines, lines[1:])
                 if line[0] in ("Edit", "msctls_trackbar32") and previous[0] == "Static"}
        self.assertEqual(named, {CONTROLS[label["FocusControl"]].corner: label["Caption"]
                                 for label in CONTROLS.values() if label.kind == "TLabel"})

    def test_hints_show_over_the_window_and_never_change_it(self):
        self.program.click_and_wait_for_board(RESET)
        self.program.click_and_wait_for_board(RUN)
        eventually(lambda: assert_worked_period(self, self.program.capture()))
        at_rest = still(self.program.capture)
        self.program.at_rest = {int(w) for w in self.display.run(
            "xdotool", "search", "--onlyvisible", "--name", "", check=False).stdout.split()}

        # The pointer resting on the board brings up its description, wrapped, next to it.
        self.program.rest_pointer((120, 150))
        tip = self.program.tooltip()
        left, top, width, height = self.program.geometry(tip)
        window_left, window_top, _, _ = self.program.geometry(self.program.window)
        pointer = (window_left + 120, window_top + 150)
        self.assertTrue(pointer[0] - 20 <= left < pointer[0] + 40 and
                        pointer[1] < top < pointer[1] + 40, (pointer, left, top))
        self.assertTrue(100 < width < 400 and height > 40, (width, height))
        self.shoot("board-hint.png", "root")

        # Back on Run: the tooltip goes and the window is as it was, pixel for pixel.
        self.program.rest_pointer(RUN)
        eventually(lambda: self.assertEqual(self.program.windows(), [self.program.window]))
        eventually(lambda: self.assertTrue(self.program.capture().data == at_rest.data,
                                           "the window changed"))

        # A key on the focused track bar shows its new position above it, for a moment. (Run
        # has the focus since its click; Tab goes on to Reset, the officers, the track bar.)
        self.program.key("Tab", "Tab", "Tab", "Right")
        tip = self.program.tooltip()
        left, top, width, height = self.program.geometry(tip)
        bar_left, bar_top = CONTROLS["TrackBarMinProb"].corner
        self.assertLessEqual(top + height, window_top + bar_top, "above the track bar")
        self.assertTrue(0 <= left - (window_left + bar_left) <= CONTROLS["TrackBarMinProb"]["Width"],
                        left)
        self.shoot("position-tip.png", "root")
        eventually(lambda: self.assertEqual(self.program.windows(), [self.program.window]))

    def test_board_survives_being_covered_and_hidden(self):
        self.program.click_and_wait_for_board(RESET)
        self.program.click_and_wait_for_board(RUN)
        assert_board_survives_cover_and_hide(self, self.program)

    def test_closing_the_window_exits_with_zero(self):
        self.program.click_and_wait_for_board(RESET)
        self.assertEqual(self.program.close(), 0)
        self.assertEqual(self.program.proc.stderr.read(), "")


class ScaledDisplay(unittest.TestCase):
    """At 150 % (144 dpi) the window is laid out larger, not stretched into a blurry bitmap:
    its size, positions and font follow the scale; the board is enlarged without smoothing."""

    def setUp(self):
        set_dpi(144)
        self.display = Display()
        self.program = WineProgram(self.display)
        self.program.wait_until_shown(scale=1.5)

    def tearDown(self):
        self.program.kill()
        self.display.close()
        set_dpi(96)

    def test_window_board_and_labels_scale(self):
        def scaled(point):
            return (point[0] * 3 // 2, point[1] * 3 // 2)
        size = scaled(CLIENT_SIZE)
        eventually(lambda: self.assertEqual(self.program.capture().width, size[0]))
        self.program.click_and_wait_for_board(scaled(RESET))
        self.program.click_and_wait_for_board(scaled(RUN))
        image = self.program.capture()
        self.assertEqual((image.width, image.height), size)
        for k in range(10):
            expected = {2: (0, 0, 0), 1: (255, 255, 255), 0: red(WORKED_PROB[k])}
            self.assertEqual(image.pixel(*scaled(cell_point(k, 17, 17))),
                             expected[WORKED_STATUS[k]], "centre of cell %d" % k)
        # Sharp: every pixel of the board has a colour of the unscaled board.
        side = scaled((10 * CELL, 0))[0]
        board = image.region(*scaled(BOARD), side, side)
        colours = {board[i:i + 3] for i in range(0, len(board), 3)}
        golden = worked_board()
        self.assertLessEqual(colours, {golden[i:i + 3] for i in range(0, len(golden), 3)})
        lines = probe(self.display, "controls")
        self.assertEqual(lines[0], ["client %d,%d" % size])
        assert_text_whole(self, image, [line for line in lines[1:] if line[0] == "Static"])
        if os.environ.get("E2E_SHOTS"):
            subprocess.run(["import", "-window", str(self.program.window),
                            os.path.join(os.environ["E2E_SHOTS"], "scaled-150.png")],
                           env=self.display.env, check=True)


class ErrorAtStartUp(unittest.TestCase):
    """A form that cannot be built: the error box, no main window, then exit status 1."""

    def test_error_box_then_exit_status_one(self):
        display = Display()
        try:
            proc = subprocess.Popen([WINE_RUN, PREFIX, BROKEN_EXE], env=display.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            title = "deterrence_broken_form"  # from the executable's name, first letter kept
            lines = []

            def on_screen():
                self.assertIsNone(proc.poll(), "ended without showing the error")
                self.assertTrue(display.run("xdotool", "search", "--onlyvisible", "--name",
                                            "^" + title + "$", check=False).stdout.strip())

            def shown():
                lines[:] = probe(display, "box", title)
                self.assertEqual(lines[0], ["boxes 1"])
            eventually(on_screen, timeout=60)
            eventually(shown, timeout=60)
            texts = [line[2] for line in lines[1:]]
            self.assertTrue(any("Captoin" in text for text in texts), texts)
            self.assertEqual(display.run("xdotool", "search", "--onlyvisible", "--name",
                                         "Quibro", check=False).stdout.strip(), "",
                             "the main window should not open")
            box = display.run("xdotool", "search", "--onlyvisible", "--name",
                              "^" + title + "$").stdout.split()[0]
            display.run("xdotool", "windowfocus", "--sync", box)
            display.run("xdotool", "key", "Return")
            self.assertEqual(proc.wait(30), 1)
            self.assertEqual(proc.stderr.read(), "")
            proc.stdout.close()
            proc.stderr.close()
        finally:
            display.close()


class Executable(unittest.TestCase):
    """One file that runs on any Windows: a GUI program that needs no DLL beside it."""

    def test_imports_only_dlls_that_every_windows_has(self):
        dlls, headers = imported_dlls(OBJDUMP, EXE)
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll",
                                    "msvcrt.dll", "advapi32.dll", "shell32.dll"})
        self.assertIn("(Windows GUI)", headers)

    def test_asks_for_common_controls_6_and_per_monitor_dpi(self):
        with open(EXE, "rb") as f:
            data = f.read()
        self.assertIn(b"Microsoft.Windows.Common-Controls", data)
        self.assertIn(b"PerMonitorV2", data)


if __name__ == "__main__":
    WINE_RUN, PREFIX, EXE, BROKEN_EXE, PROBE, OBJDUMP = (
        os.path.abspath(a) if i < 5 else a for i, a in enumerate(sys.argv[1:7]))
    del sys.argv[1:7]
    unittest.main(verbosity=2)
