"""What the end-to-end tests share: an X server (Xvfb), a Wayland compositor (headless
Weston), decoded screen captures, waiting for the program, the test cases' X server and
launches, what a Windows executable imports, and the worked example the board must show
after the first Reset and Run."""
import os
import shutil
import subprocess
import tempfile
import time

from form import CONTROLS, FORM

# Client-area positions of the controls, read from the form's description: a button or a
# field is clicked in its middle.
BOARD = CONTROLS["PaintBox1"].corner
RESET = CONTROLS["ButtonReset"].centre
RUN = CONTROLS["ButtonRun"].centre
CAUGHT_FIELD = CONTROLS["EditCaughtProbChange"].centre
CELL = CONTROLS["PaintBox1"]["Width"] // 10
CLIENT_SIZE = (FORM["ClientWidth"], FORM["ClientHeight"])

MAIN_TITLE = FORM["Caption"]

# The first reset with the default range, then one period with 5 officers, changes 10 and 5:
# the first row of the board, and what the whole board holds.
WORKED_STATUS = [2, 2, 2, 0, 2, 2, 1, 1, 1, 1]
WORKED_PROB = [41, 50, 44, 67, 68, 35, 99, 31, 88, 61]
RESET_PROB = [51, 60, 54, 67, 78, 45, 94, 26, 83, 56]
WORKED_VIOLATED = 62
WORKED_CAUGHT = 5

WINDOW_COLOUR = (240, 240, 240)

# The golden images (README.md here says how to make them again). The whole board after that
# period, as the Linux build shows it; the Windows build and the web page must show the same.
GOLDEN = os.path.dirname(os.path.abspath(__file__))
WORKED_BOARD = os.path.join(GOLDEN, "worked-board.png")
# The whole window after Reset and Run with the pointer resting on Run.
DESIGNED_WINDOW = os.path.join(GOLDEN, "designed-window.png")


def red(probability):
    return ((255 - 2 * probability) % 256, 0, 0)


def cell_point(k, dx, dy, origin=BOARD):
    return (origin[0] + CELL * (k % 10) + dx, origin[1] + CELL * (k // 10) + dy)


def worked_board():
    """The pixels of WORKED_BOARD, as a region of a capture gives them."""
    image = Image.from_file(WORKED_BOARD)
    return image.region(0, 0, image.width, image.height)


def assert_worked_period(test, image):
    """The first row of the board after the worked period: each cell's centre, corner and
    outline."""
    for k in range(10):
        centre = image.pixel(*cell_point(k, 17, 17))
        expected = {2: (0, 0, 0), 1: (255, 255, 255), 0: red(WORKED_PROB[k])}
        test.assertEqual(centre, expected[WORKED_STATUS[k]], "centre of cell %d" % k)
        test.assertEqual(image.pixel(*cell_point(k, 2, 2)), red(WORKED_PROB[k]),
                         "corner of cell %d" % k)
        test.assertEqual(image.pixel(*cell_point(k, 0, 0)), (0, 0, 0), "outline %d" % k)


def assert_board_survives_cover_and_hide(test, program):
    """Covers the program's window with another one, then hides and shows it: the board
    stays as it was. (program: e2e_test.Program or one like it.)"""
    before = program.board()
    cover = subprocess.Popen(["xmessage", "-geometry", "500x420+140+110", "covering"],
                             env=program.display.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        program.find_window("^xmessage$")
        # Until the cover has drawn itself where the board was (a capture reads the screen).
        eventually(lambda: test.assertNotEqual(program.board(), before, "not covered yet"))
    finally:
        cover.kill()
        cover.wait(10)
    eventually(lambda: test.assertEqual(program.board(), before,
                                        "the board changed after being covered"))
    program.display.run("xdotool", "windowunmap", "--sync", str(program.window))
    program.display.run("xdotool", "windowmap", "--sync", str(program.window))
    eventually(lambda: test.assertEqual(program.board(), before,
                                        "the board changed after being hidden"))


def still(capture, timeout=20):
    """What capture() gives (an Image, or a region's bytes) once two captures in a row are
    the same: the window has drawn what it was drawing."""
    def pixels(image):
        return image.data if isinstance(image, Image) else image
    deadline = time.time() + timeout
    last = capture()
    while True:
        image = capture()
        if pixels(image) == pixels(last):
            return image
        if time.time() > deadline:
            raise AssertionError("the window kept changing")
        last = image


def eventually(check, timeout=20):
    """Runs check until it passes: the program answers in its own time, slower on a busy
    machine or under a sanitizer."""
    deadline = time.time() + timeout
    while True:
        try:
            return check()
        except AssertionError:
            if time.time() > deadline:
                raise
            time.sleep(0.2)


class Image:
    """A capture decoded from binary PPM."""

    def __init__(self, ppm):
        parts = ppm.split(maxsplit=4)
        assert parts[0] == b"P6", parts[0]
        self.width, self.height = int(parts[1]), int(parts[2])
        assert int(parts[3]) == 255
        self.data = parts[4]

    @staticmethod
    def from_file(path):
        out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                             capture_output=True, timeout=30)
        return Image(out.stdout)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        return b"".join(self.data[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                        for r in range(h))

    def find_board(self, first_cell_centre):
        """The top-left corner of a painted board: a cell's black outline whose neighbour
        cells' outlines are 35 pixels on, with the given colour in the first cell's centre.
        None when there is no such place."""
        black = (0, 0, 0)
        for y in range(self.height - 10 * CELL):
            for x in range(self.width - 10 * CELL):
                if (self.pixel(x, y) == black and self.pixel(x + 17, y + 17) == first_cell_centre
                        and self.pixel(x + CELL, y) == black and self.pixel(x, y + CELL) == black
                        and self.pixel(x + 1, y + 1) != black):
                    return (x, y)
        return None


class Display:
    """One Xvfb server. -noreset keeps it from resetting when the last client (a probe such
    as xdotool) disconnects."""

    def __init__(self, size="1024x768"):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24",
             "-noreset", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, capture_output=True,
                              text=True, timeout=30)

    def capture(self, window="root"):
        out = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                             env=self.env, check=True, capture_output=True, timeout=30)
        return Image(out.stdout)


class Weston:
    """A headless Weston compositor on its own socket, drawing with pixman so that it can
    take screenshots (its debug protocol lets weston-screenshooter ask for them). It has no
    input devices: the program is driven over the accessibility bus."""

    def __init__(self, width=1024, height=768):
        self.runtime = tempfile.mkdtemp(prefix="deterrence-weston-")  # mode 0700
        self.socket = "deterrence-%d" % os.getpid()
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        base["XDG_RUNTIME_DIR"] = self.runtime
        self.log = os.path.join(self.runtime, "weston.log")
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             "--socket=" + self.socket, "--idle-time=0", "--width=%d" % width,
             "--height=%d" % height, "--log=" + self.log],
            env=base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(base, WAYLAND_DISPLAY=self.socket)
        deadline = time.time() + 20
        while not os.path.exists(os.path.join(self.runtime, self.socket)):
            if self.proc.poll() is not None or time.time() > deadline:
                raise RuntimeError("weston did not start: " + self.read_log())
            time.sleep(0.1)

    def read_log(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def screenshot(self, keep_as=None):
        folder = tempfile.mkdtemp(dir=self.runtime)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=folder, check=True,
                       capture_output=True, timeout=30)
        shots = [f for f in os.listdir(folder) if f.endswith(".png")]
        assert len(shots) == 1, shots
        path = os.path.join(folder, shots[0])
        if keep_as:
            shutil.copy(path, keep_as)
        image = Image.from_file(path)
        shutil.rmtree(folder)
        return image

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.runtime, ignore_errors=True)


def shots_folder():
    """Where a test keeps its screenshots for a person to look at (E2E_SHOTS), or None."""
    return os.environ.get("E2E_SHOTS") or None


def end_process(proc):
    """Kills a launch of the program that still runs, and closes its pipes."""
    if proc.poll() is None:
        proc.kill()
        proc.wait(10)
    for pipe in (proc.stdout, proc.stderr):
        if pipe:
            pipe.close()


class OnDisplay:
    """Mixed into a test case: one X server for the class, and for each test a new launch of
    the program, made by the class's launch(display) and ended after the test."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.program = self.launch(self.display)

    def tearDown(self):
        self.program.kill()


def imported_dlls(objdump, exe):
    """The DLLs a Windows executable imports (in lower case), and objdump's account of its
    headers."""
    headers = subprocess.run([objdump, "-p", exe], check=True, capture_output=True,
                             text=True).stdout
    dlls = {line.split(":")[1].strip().lower() for line in headers.splitlines()
            if "DLL Name:" in line}
    return dlls, headers
