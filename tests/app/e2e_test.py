#!/usr/bin/env python3
"""The real Deterrence binary in a real X server (Xvfb), driven with xdotool and captured
with ImageMagick, as a user meets it.

Usage: e2e_test.py <path to Deterrence> <path to the same program with a faulty form>
"""
import ctypes
import os
import subprocess
import sys
import time
import unittest

from desktop import (BOARD, CAUGHT_FIELD, CELL, CLIENT_SIZE, DESIGNED_WINDOW, MAIN_TITLE, RESET,
                     RESET_PROB, RUN, Display, Image, OnDisplay,
                     assert_board_survives_cover_and_hide, assert_worked_period, cell_point,
                     end_process, eventually, red, worked_board)
from form import CONTROLS, FORM

BINARY = None
BROKEN_BINARY = None
MIN_BAR = CONTROLS["TrackBarMinProb"]


def open_xlib(display_name):
    """Xlib through ctypes, with the calls both helpers below share declared, and a
    connection to the display; the caller closes it with XCloseDisplay."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display_name.encode())
    assert dpy, "cannot open " + display_name
    return x11, dpy


class XClose:
    """Asks a window to close the way a window manager's close button does: a
    WM_DELETE_WINDOW client message."""

    class Event(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 24)]

    @staticmethod
    def send(display_name, window):
        x11, dpy = open_xlib(display_name)
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        event = XClose.Event()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        x11.XFlush(dpy)
        x11.XCloseDisplay(dpy)


class XIcons:
    """The icons a window shows in task bars and title bars: its _NET_WM_ICON property,
    read as {size: [ARGB pixel, ...]}."""

    @staticmethod
    def read(display_name, window):
        x11, dpy = open_xlib(display_name)
        x11.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        x11.XGetWindowProperty(dpy, window, x11.XInternAtom(dpy, b"_NET_WM_ICON", 0), 0, 1 << 24,
                               0, 0, ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                               ctypes.byref(after), ctypes.byref(data))
        # Format 32 comes as C longs; each icon is width, height, then its pixels.
        values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value]) if data else []
        if data:
            x11.XFree(data)
        x11.XCloseDisplay(dpy)
        icons, i = {}, 0
        while i + 2 <= len(values):
            width, height = values[i], values[i + 1]
            assert width == height, (width, height)
            icons[width] = [v & 0xFFFFFFFF for v in values[i + 2:i + 2 + width * height]]
            i += 2 + width * height
        return icons


def icon_file_pixels(path):
    """A PNG's pixels as ARGB numbers, decoded by ImageMagick."""
    rgba = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True, timeout=30).stdout
    return [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
            for i in range(0, len(rgba), 4)]


def built_icon(size):
    """Where the build renders the program's icon of one size, beside the executable."""
    return os.path.join(os.path.dirname(BINARY), "icons", str(size), "deterrence.png")


ICON_FILE = built_icon


class Program:
    """One launch of the program, with the user's actions on it."""

    def __init__(self, display):
        self.display = display
        self.proc = subprocess.Popen([BINARY], env=display.env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.window = self.find_window("^" + MAIN_TITLE.replace("'", ".") + "$")

    def find_window(self, pattern, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError("the program ended early: " + self.proc.stderr.read())
            found = self.display.run("xdotool", "search", "--onlyvisible", "--name", pattern,
                                     check=False).stdout.split()
            if found:
                return int(found[0])
            time.sleep(0.1)
        raise AssertionError("no window named " + pattern)

    # Input needs no wait after it: the X server hands the program its events in the order
    # they were sent, so a click, keys and another click are handled in that order. What
    # looks at the result waits for it (eventually, find_window, still).
    def click(self, pos, window=None):
        self.display.run("xdotool", "mousemove", "--window", str(window or self.window),
                         str(pos[0]), str(pos[1]), "click", "1")

    def click_and_wait_for_board(self, pos):
        """Clicks a button that repaints the board, and waits until it has."""
        before = self.board()
        self.click(pos)

        def changed():
            assert self.board() != before, "the board did not change"
        eventually(changed)

    def type_into(self, pos, text):
        self.click(pos)
        self.display.run("xdotool", "key", "ctrl+a")
        self.display.run("xdotool", "type", "--delay", "20", text)

    def capture(self, window=None):
        out = subprocess.run(["import", "-window", str(window or self.window), "-depth", "8", "ppm:-"],
                             env=self.display.env, check=True, capture_output=True, timeout=30)
        return Image(out.stdout)

    def board(self):
        return self.capture().region(BOARD[0], BOARD[1], 10 * CELL, 10 * CELL)

    def windows(self):
        """The program's windows on screen: the main one, and any tooltip above it."""
        return [int(w) for w in self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                                 str(self.proc.pid), check=False).stdout.split()]

    def rest_pointer(self, pos):
        self.display.run("xdotool", "mousemove", "--window", str(self.window), str(pos[0]),
                         str(pos[1]))

    def tooltip(self):
        """The one window the program shows besides its main one, waited for."""
        def one():
            others = [w for w in self.windows() if w != self.window]
            assert len(others) == 1, "no tooltip: %s" % others
            return others[0]
        return eventually(one, timeout=10)

    def geometry(self, window):
        """Left, top, width, height of a window on the screen."""
        out = self.display.run("xdotool", "getwindowgeometry", "--shell", str(window)).stdout
        values = dict(line.split("=") for line in out.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def close(self):
        XClose.send(self.display.name, self.window)
        return self.proc.wait(10)

    def kill(self):
        end_process(self.proc)


class EndToEnd(OnDisplay, unittest.TestCase):
    launch = Program

    def test_window_opens_with_an_empty_board(self):
        def empty():
            image = self.program.capture()
            self.assertEqual((image.width, image.height), CLIENT_SIZE)
            for k in range(100):
                self.assertEqual(image.pixel(*cell_point(k, 17, 17)), (240, 240, 240))
        eventually(empty)
        geometry = self.display.run("xdotool", "getwindowgeometry", str(self.program.window)).stdout
        self.assertIn("Position: %d,%d" % FORM.corner, geometry)

    def test_window_shows_the_program_icon(self):
        icons = eventually(lambda: XIcons.read(self.display.name, self.program.window) or
                           self.fail("the window has no icon"))
        self.assertEqual(sorted(icons), [16, 32, 48, 64, 128, 256])
        for size in (16, 48):
            self.assertEqual(icons[size], icon_file_pixels(ICON_FILE(size)),
                             "%d-pixel icon" % size)

    def test_reset_and_run_paint_the_worked_period(self):
        self.program.click_and_wait_for_board(RESET)
        image = self.program.capture()
        for k in range(10):
            self.assertEqual(image.pixel(*cell_point(k, 17, 17)), red(RESET_PROB[k]))
        self.program.click_and_wait_for_board(RUN)
        assert_worked_period(self, self.program.capture())
        self.assertTrue(self.program.board() == worked_board(), "not the worked board")
        if os.environ.get("E2E_SHOTS"):
            subprocess.run(["import", "-window", str(self.program.window),
                            os.path.join(os.environ["E2E_SHOTS"], "worked-period.png")],
                           env=self.display.env, check=True)

    def test_hints_show_over_the_window_and_never_change_it(self):
        self.program.click_and_wait_for_board(RESET)
        self.program.click_and_wait_for_board(RUN)
        designed = Image.from_file(DESIGNED_WINDOW)

        def as_designed():
            self.assertTrue(self.program.capture().data == designed.data,
                            "the window at rest differs from " + DESIGNED_WINDOW)
        eventually(as_designed)
        self.assertEqual(self.program.windows(), [self.program.window], "a tooltip at rest")
        shots = os.environ.get("E2E_SHOTS")

        # The pointer resting on the board brings up its description, wrapped, next to it.
        self.program.rest_pointer((120, 150))
        tip = self.program.tooltip()
        left, top, width, height = self.program.geometry(tip)
        window_left, window_top, _, _ = self.program.geometry(self.program.window)
        pointer = (window_left + 120, window_top + 150)
        self.assertTrue(pointer[0] <= left < pointer[0] + 40 and pointer[1] < top < pointer[1] + 40,
                        (pointer, left, top))
        self.assertTrue(100 < width < 400 and height > 50, (width, height))
        text = self.program.capture(tip)
        ink = sum(1 for y in range(text.height) for x in range(text.width)
                  if sum(text.pixel(x, y)) < 200)
        self.assertGreater(ink, 300, "no text in the tooltip")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "board-hint.png")],
                           env=self.display.env, check=True)

        # Back on Run, as in the screenshot: the tooltip goes and the window is as designed.
        self.program.rest_pointer(RUN)
        eventually(lambda: self.assertEqual(self.program.windows(), [self.program.window]))
        eventually(as_designed)

        # A key on the focused track bar shows its new position above it, for a moment. (Run
        # has the focus since its click; Tab goes on to Reset, the officers, the track bar.)
        self.display.run("xdotool", "key", "--delay", "50", "Tab", "Tab", "Tab", "Right")
        tip = self.program.tooltip()
        left, top, width, height = self.program.geometry(tip)
        bar_left, bar_top = MIN_BAR.corner
        self.assertLessEqual(top + height, window_top + bar_top, "above the track bar")
        self.assertTrue(0 <= left - (window_left + bar_left) <= MIN_BAR["Width"], left)
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "position-tip.png")],
                           env=self.display.env, check=True)
        eventually(lambda: self.assertEqual(self.program.windows(), [self.program.window]))

        # A drag of the handle (at 6, near the left end): the tip follows it while it is held
        # and goes when it is let go.
        self.program.rest_pointer((bar_left + 15, bar_top + 14))
        self.display.run("xdotool", "mousedown", "1")
        for step in range(6):
            self.display.run("xdotool", "mousemove_relative", "--", "5", "0")
        tip = self.program.tooltip()
        left, top, width, height = self.program.geometry(tip)
        self.assertLessEqual(top + height, window_top + bar_top, "above the track bar")
        self.assertGreater(left, window_left + bar_left + 15, "over the moved handle")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "drag-tip.png")],
                           env=self.display.env, check=True)
        self.display.run("xdotool", "mouseup", "1")
        eventually(lambda: self.assertEqual(self.program.windows(), [self.program.window]))

    def test_text_that_is_no_integer_opens_the_error_box_and_the_window_goes_on(self):
        self.program.click_and_wait_for_board(RESET)
        before = self.program.board()
        self.program.type_into(CAUGHT_FIELD, "abc")
        self.program.click(RUN)
        box = self.program.find_window("^Deterrence$")
        self.assertEqual(self.display.run("xdotool", "getwindowname", str(box)).stdout.strip(),
                         "Deterrence")
        if os.environ.get("E2E_SHOTS"):
            subprocess.run(["import", "-window", "root", os.path.join(os.environ["E2E_SHOTS"],
                            "error-box.png")], env=self.display.env, check=True)
        # Dismiss with Enter (OK is the box's only button); the pointer gives it the keys.
        self.display.run("xdotool", "mousemove", "--window", str(box), "5", "5")
        self.display.run("xdotool", "key", "Return")
        deadline = time.time() + 10
        while self.display.run("xdotool", "search", "--onlyvisible", "--name", "^Deterrence$",
                               check=False).stdout.strip():
            self.assertLess(time.time(), deadline, "the error box did not close")
            time.sleep(0.1)
        eventually(lambda: self.assertEqual(self.program.board(), before,
                                            "a failed Run changed the board"))
        # The window works as before: the period is the one the failed click never played.
        self.program.type_into(CAUGHT_FIELD, "10")
        self.program.click_and_wait_for_board(RUN)
        assert_worked_period(self, self.program.capture())

    def test_board_survives_being_covered_hidden_and_resized(self):
        self.program.click_and_wait_for_board(RESET)
        self.program.click_and_wait_for_board(RUN)
        before = self.program.board()
        assert_board_survives_cover_and_hide(self, self.program)
        # Resized, the controls stay where they were and the board is still there.
        self.display.run("xdotool", "windowsize", "--sync", str(self.program.window), "700", "450")

        def resized():
            image = self.program.capture()
            self.assertEqual((image.width, image.height), (700, 450))
            self.assertEqual(image.region(BOARD[0], BOARD[1], 10 * CELL, 10 * CELL), before,
                             "the board changed after a resize")
            self.assertEqual(image.pixel(600, 420), (240, 240, 240))
        eventually(resized)
        self.program.click_and_wait_for_board(RUN)  # the buttons are where they were

    def test_same_clicks_give_the_same_pictures_in_every_launch(self):
        pictures = []
        for launch in range(2):
            if launch:
                self.assertEqual(self.program.close(), 0)
                self.program = Program(self.display)
            self.program.click_and_wait_for_board(RESET)
            self.program.click_and_wait_for_board(RUN)
            self.program.click_and_wait_for_board(RUN)
            pictures.append(self.program.board())
        self.assertEqual(pictures[0], pictures[1])

    def test_closing_the_window_exits_with_zero(self):
        self.program.click_and_wait_for_board(RESET)
        self.assertEqual(self.program.close(), 0)
        self.assertEqual(self.program.proc.stderr.read(), "")


    def test_window_destroyed_by_another_client_ends_the_program_quietly(self):
        self.program.click_and_wait_for_board(RESET)
        self.display.run("xdotool", "windowclose", str(self.program.window))
        self.assertEqual(self.program.proc.wait(10), 0)
        self.assertEqual(self.program.proc.stdout.read(), "")
        self.assertEqual(self.program.proc.stderr.read(), "")

    def test_number_pasted_with_a_line_break_is_kept_up_to_the_break(self):
        """A cell copied from a spreadsheet: the number and a line break on the clipboard."""
        self.program.click_and_wait_for_board(RESET)
        # xclip serves the clipboard until one paste has taken it.
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"],
                                 env=self.display.env, stdin=subprocess.PIPE)
        owner.communicate(b"10\r\n", timeout=10)
        self.program.click(CAUGHT_FIELD)
        self.display.run("xdotool", "key", "ctrl+a")
        self.display.run("xdotool", "key", "ctrl+v")
        owner.wait(10)  # the paste has taken the text
        self.program.click_and_wait_for_board(RUN)
        self.assertEqual(self.display.run("xdotool", "search", "--onlyvisible", "--name",
                                          "^Deterrence$", check=False).stdout.strip(), "",
                         "the pasted text opened the error box")
        assert_worked_period(self, self.program.capture())


class ErrorAtStartUp(unittest.TestCase):
    """A window that cannot be created: the error is shown, and the exit status says so."""

    def test_error_box_then_exit_status_one(self):
        display = Display()
        try:
            proc = subprocess.Popen([BROKEN_BINARY], env=display.env, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True)
            title = "^deterrence_broken_form$"
            deadline = time.time() + 20
            box = ""
            while not box:
                self.assertLess(time.time(), deadline, "no error box")
                self.assertIsNone(proc.poll(), "ended without showing the error")
                box = display.run("xdotool", "search", "--onlyvisible", "--name", title,
                                  check=False).stdout.strip()
                time.sleep(0.1)
            self.assertEqual(display.run("xdotool", "search", "--onlyvisible", "--name",
                                         "Quibro", check=False).stdout.strip(), "",
                             "the main window should not open")
            display.run("xdotool", "mousemove", "--window", box.split()[0], "5", "5")
            display.run("xdotool", "key", "Return")
            self.assertEqual(proc.wait(20), 1)
            self.assertEqual(proc.stderr.read(), "")
            proc.stdout.close()
            proc.stderr.close()
        finally:
            display.close()


class WithoutDisplay(unittest.TestCase):
    def check_fails_cleanly(self, env):
        result = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn("display", lines[0])
        self.assertIn("xvfb-run", lines[0])

    def test_no_display_set(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.check_fails_cleanly(env)

    def test_display_that_cannot_be_reached(self):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["DISPLAY"] = ":987"
        self.check_fails_cleanly(env)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    BROKEN_BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
