#!/usr/bin/env python3
"""Makes the end-to-end tests' golden images again from the Linux build, in a private X
server (Xvfb), as the tests see the window: after the first Reset and Run with the default
settings, with the pointer resting on Run.

  worked-board.png     the board alone (the Linux, Windows and web tests compare with it)
  designed-window.png  the whole window (the Linux test compares with it, byte for byte)

Usage: tests/app/regenerate_goldens.py <path to Deterrence>   (e.g. build/app/Deterrence)
Look at both images before committing them: a golden image is what the tests call right."""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no compiled copy of the modules below in the source tree
import e2e_test  # noqa: E402
from desktop import (BOARD, CELL, DESIGNED_WINDOW, RESET, RUN, WORKED_BOARD, Display,  # noqa: E402
                     Image, assert_worked_period, eventually, still)


class Check:
    """Enough of a test case for the shared checks."""

    def assertEqual(self, a, b, message=None):
        assert a == b, message or "%r != %r" % (a, b)


def save(image, x, y, width, height, path):
    """Writes a region of the capture as a PNG, unless the file already holds these pixels
    (so that making the images again changes no file that is still right)."""
    pixels = image.region(x, y, width, height)
    if os.path.exists(path):
        kept = Image.from_file(path)
        if (kept.width, kept.height, kept.data) == (width, height, pixels):
            print("unchanged", os.path.relpath(path))
            return
    ppm = b"P6 %d %d 255\n" % (width, height) + pixels
    subprocess.run(["convert", "ppm:-", "-strip", "png24:" + path], input=ppm, check=True,
                   timeout=30)
    print("wrote", os.path.relpath(path))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    e2e_test.BINARY = os.path.abspath(sys.argv[1])
    display = Display()
    program = None
    try:
        program = e2e_test.Program(display)
        program.click_and_wait_for_board(RESET)
        program.click_and_wait_for_board(RUN)
        program.rest_pointer(RUN)
        eventually(lambda: Check().assertEqual(program.windows(), [program.window],
                                               "a tooltip shows"))
        window = still(program.capture)
        assert_worked_period(Check(), window)  # the first row as the model plays it
        save(window, BOARD[0], BOARD[1], 10 * CELL, 10 * CELL, WORKED_BOARD)
        save(window, 0, 0, window.width, window.height, DESIGNED_WINDOW)
    finally:
        if program:
            program.kill()
        display.close()


if __name__ == "__main__":
    main()
