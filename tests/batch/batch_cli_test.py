#!/usr/bin/env python3
"""The real deterrence-batch binary as a user meets it: --help and --version, one line and
status 2 for bad input with no file left behind, Ctrl+C and the other stop signals leaving
no partial file, a sweep larger than the disk refused, running out of memory, files written
as users expect, shards merged with sort equal to the whole sweep, the plot as SVG with its
series, the progress bar only on a terminal and within its width, memory bounded by rows,
and the same bytes under a German locale.

Usage: batch_cli_test.py <path to deterrence-batch> [--failing-malloc LIB | --sanitized]"""
import fcntl
import os
import pty
import pwd
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
import xml.etree.ElementTree as ET

BINARY = None
FAILING_MALLOC = None  # a library that makes large allocations fail, when not sanitized
SANITIZED = False
SVG = "{http://www.w3.org/2000/svg}"


def run(*args, **kwargs):
    return subprocess.run([BINARY, *args], capture_output=True, text=True, timeout=300, **kwargs)


class Batch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_help_and_version_print_on_standard_output(self):
        for option, expected in (("--help", "Usage: deterrence-batch"),
                                 ("-h", "Usage: deterrence-batch"),
                                 ("--version", "deterrence-batch ")):
            result = run(option)
            self.assertEqual(result.returncode, 0, option)
            self.assertTrue(result.stdout.startswith(expected), result.stdout)
            self.assertEqual(result.stderr, "")
        self.assertIn("--shard K/N", run("--help").stdout)

    def test_every_period_kernel_writes_the_same_bytes_and_version_names_it(self):
        # Edge settings: a range that wraps, officers beyond the population, changes that wrap.
        sweep = ["--min", "-2147483648,5", "--max", "2147483647,95", "--officers", "-3,5,120",
                 "--caught-change", "2147483647,10", "--not-caught-change", "-2147483648,5",
                 "--repeats", "3", "--seed", "11"]
        outputs, ran = {}, []
        for kernel in ("portable", "avx2", "avx512"):
            env = dict(os.environ, DETERRENCE_KERNEL=kernel)
            version = run("--version", env=env)
            if version.returncode == 2:
                # A kernel this processor lacks: one line, and nothing on standard output.
                self.assertEqual(version.stderr.splitlines(),
                                 ["deterrence-batch: DETERRENCE_KERNEL '%s': this processor "
                                  "has no %s" % (kernel, "AVX2" if kernel == "avx2" else
                                                 "AVX-512")])
                self.assertEqual(version.stdout, "")
                continue
            self.assertEqual(version.returncode, 0, version.stderr)
            self.assertEqual(version.stdout.splitlines()[1].split(": ")[0], "period kernel")
            self.assertTrue(version.stdout.splitlines()[1].startswith("period kernel: " + kernel),
                            version.stdout)
            ran.append(kernel)
            for mode in (["--periods", "40"], ["--periods", "40", "--aggregate"],
                         ["--cells", "--periods", "3"]):
                result = run(*sweep, *mode, env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                outputs.setdefault(tuple(mode), set()).add(result.stdout)
        self.assertIn("portable", ran)
        for mode, texts in outputs.items():
            self.assertEqual(len(texts), 1, "kernels %s differ with %s" % (ran, mode))
        print("kernels compared: %s" % ", ".join(ran), file=sys.stderr)
        # The default is one of them, named.
        self.assertRegex(run("--version").stdout, r"\nperiod kernel: (avx512|avx2|portable)")

    def test_an_unknown_period_kernel_is_one_line_and_status_2_and_leaves_no_file(self):
        for value in ("avx1024", "AVX2", " portable"):
            with self.subTest(value):
                result = run("--output", self.path("out.csv"),
                             env=dict(os.environ, DETERRENCE_KERNEL=value))
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.splitlines(),
                                 ["deterrence-batch: DETERRENCE_KERNEL '%s': not a kernel "
                                  "(avx512, avx2 or portable)" % value])
                self.assertEqual(result.stdout, "")
                self.assertEqual(os.listdir(self.dir.name), [])

    def test_bad_input_is_one_line_and_status_2_and_leaves_no_file(self):
        cases = [
            (["--officers", "5,x"], "--officers '5,x'"),
            (["--nonsense"], "--nonsense"),
            (["--min", ""], "--min ''"),
            (["--min", "1:9:0"], "--min '1:9:0'"),
            (["--max", "9:1"], "--max '9:1'"),
            (["--periods", "-1"], "--periods '-1'"),
            (["--repeats", "-1"], "--repeats '-1'"),
            (["--min", "0:70000", "--max", "0:70000"], "--max '0:70000'"),
            (["--shard", "4/4"], "--shard '4/4'"),
            (["--plot", self.path("missing/p.svg")], "--plot '%s'" % self.path("missing/p.svg")),
            (["--plot", self.dir.name], "--plot '%s'" % self.dir.name),
        ]
        for args, named in cases:
            with self.subTest(args):
                result = run(*args, "--output", self.path("out.csv"))
                self.assertEqual(result.returncode, 2, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("deterrence-batch: " + named), lines[0])
                self.assertEqual(result.stdout, "")
                self.assertEqual(os.listdir(self.dir.name), [])
        result = run("--output", "/nonexistent/out.csv")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--output '/nonexistent/out.csv'", result.stderr)

    def start_writing(self, out, *extra):
        """Starts a long sweep into out and waits until rows are being written beside it."""
        process = subprocess.Popen([BINARY, "--repeats", "2000000", "--periods", "100",
                                    "--output", out, *extra], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, cwd=self.dir.name)
        deadline = time.monotonic() + 60
        name = os.path.basename(out)
        while time.monotonic() < deadline:
            partial = [n for n in os.listdir(self.dir.name) if n.startswith(name + ".part")]
            if partial and os.path.getsize(self.path(partial[0])) > 0:
                return process
            time.sleep(0.02)
        process.kill()
        self.fail("no rows were written")

    def test_stop_signals_end_it_as_ctrl_c_does_and_leave_no_file(self):
        # Each ends the program by itself once the files are removed, so that a shell shows
        # 128 + N and a script stops as it would for any program ended that way.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(sig.name):
                out = self.path("big.csv")
                with open(out, "w") as f:
                    f.write("earlier\n")
                process = self.start_writing(out, "--plot", self.path("chart.svg"))
                process.send_signal(sig)
                stdout, stderr = process.communicate(timeout=60)
                self.assertEqual(process.returncode, -sig, stderr)
                self.assertEqual(stderr, "deterrence-batch: interrupted; no file written\n")
                self.assertEqual(stdout, "")
                # No partial file, no plot, and no core file after Ctrl+\\.
                self.assertEqual(os.listdir(self.dir.name), ["big.csv"])
                with open(out) as f:
                    self.assertEqual(f.read(), "earlier\n")
        status = subprocess.run(["sh", "-c", '"$0" --repeats 2000000 --output "$1" & '
                                 'sleep 1; kill -HUP $!; wait $!; echo $?',
                                 BINARY, self.path("x.csv")], capture_output=True, text=True)
        self.assertEqual(status.stdout, "129\n", status.stderr)

    def test_a_signal_ignored_from_the_start_stays_ignored(self):
        # As under nohup: the terminal going away does not stop the sweep.
        out = self.path("big.csv")
        process = subprocess.Popen(
            [BINARY, "--repeats", "2000000", "--periods", "100", "--output", out],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        time.sleep(0.5)
        process.send_signal(signal.SIGHUP)
        time.sleep(0.5)
        self.assertIsNone(process.poll())
        process.send_signal(signal.SIGINT)
        _, stderr = process.communicate(timeout=60)
        self.assertEqual(process.returncode, -signal.SIGINT, stderr)

    def test_a_reader_that_leaves_ends_it_as_ctrl_c_does(self):
        # head takes the first rows and leaves: SIGPIPE, and the plot is not left half-made.
        plot = self.path("chart.svg")
        process = subprocess.Popen([BINARY, "--repeats", "2000000", "--periods", "100",
                                    "--plot", plot], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, cwd=self.dir.name)
        first = process.stdout.readline()
        self.assertTrue(first.startswith(b"run,min,max"), first)
        process.stdout.close()
        stderr = process.stderr.read()
        process.stderr.close()
        process.wait(timeout=60)
        self.assertEqual(process.returncode, -signal.SIGPIPE, stderr)
        self.assertEqual(stderr, b"deterrence-batch: interrupted; no file written\n")
        self.assertEqual(os.listdir(self.dir.name), [])

    def test_a_sweep_larger_than_the_free_space_is_refused_before_writing(self):
        # Two billion configurations of a million periods: about 100 PB, more than any disk.
        sweep = ["--officers", "0:2000000000", "--periods", "1000000"]
        out = self.path("huge.csv")
        started = time.monotonic()
        result = run(*sweep, "--output", out)
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(result.returncode, 2, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertRegex(lines[0], r"^deterrence-batch: --output '%s': the output would take "
                         r"about \d+\.\d PB, more than the [\d.]+ [kMGTP]?B free there$"
                         % out)
        self.assertEqual(os.listdir(self.dir.name), [])
        # Standard output sent to a file is checked the same way; nothing is written to it.
        with open(out, "wb") as f:
            result = subprocess.run([BINARY, *sweep], stdout=f, stderr=subprocess.PIPE,
                                    text=True, timeout=60)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertTrue(result.stderr.startswith(
            "deterrence-batch: standard output: the output would take about"), result.stderr)
        self.assertEqual(os.path.getsize(out), 0)
        # A sweep that fits is written; to a device nothing is checked.
        self.assertEqual(run("--officers", "0:20", "--output", out).returncode, 0)
        self.assertEqual(run("--periods", "2", "--output", "/dev/null").returncode, 0)

    def test_running_out_of_memory_is_one_line_and_leaves_no_file(self):
        if FAILING_MALLOC is None:
            self.skipTest("built with a sanitizer, whose allocator cannot be replaced")
        out = self.path("out.csv")
        with open(out, "w") as f:
            f.write("earlier\n")
        # Large blocks fail from some point in the sweep: in a worker thread, or in the one
        # thread that plays and writes, and for each output kind.
        cases = [(threads, kind, limit)
                 for threads in ("1", "3")
                 for kind in ([], ["--cells"], ["--aggregate"])
                 for limit in ("65536", "1048576")]
        for threads, kind, limit in cases:
            with self.subTest(threads=threads, kind=kind, limit=limit):
                result = subprocess.run(
                    [BINARY, "--periods", "300000", "--repeats", "4", "--threads", threads,
                     *kind, "--plot", self.path("p.svg"), "--output", out],
                    capture_output=True, text=True, timeout=120,
                    env=dict(os.environ, LD_PRELOAD=FAILING_MALLOC,
                             BATCH_FAIL_ALLOCATIONS_FROM=limit))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr, "deterrence-batch: out of memory\n")
                self.assertEqual(os.listdir(self.dir.name), ["out.csv"])
                with open(out) as f:
                    self.assertEqual(f.read(), "earlier\n")

    def test_threads_beyond_the_address_space_are_one_line(self):
        if SANITIZED:
            self.skipTest("a sanitizer reserves more address space than the limit")
        # 64 threads' stacks do not fit in 150 MB of address space.
        out = self.path("out.csv")
        result = subprocess.run(
            [BINARY, "--threads", "64", "--repeats", "1000", "--output", out],
            capture_output=True, text=True, timeout=120,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (150000 * 1024,) * 2))
        self.assertEqual(result.returncode, 2, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("deterrence-batch: cannot start 64 threads"),
                        lines[0])
        self.assertEqual(os.listdir(self.dir.name), [])

    def test_memory_is_bounded_by_rows_not_runs(self):
        if SANITIZED:
            self.skipTest("a sanitizer's shadow memory and quarantine are not the program's")
        # Two runs of a million periods of 100 cells at once: 7 GB of rows streamed.
        process = subprocess.Popen([BINARY, "--cells", "--periods", "1000000", "--repeats", "2",
                                    "--threads", "2", "--output", "/dev/null"],
                                   stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        with process.stderr:
            self.assertEqual(process.returncode, 0, process.stderr.read())
        peak_mb = usage.ru_maxrss / 1024
        self.assertLess(peak_mb, 100, "peak resident set %.0f MB" % peak_mb)

    def test_files_as_users_expect(self):
        d = self.dir.name
        # "-" is standard output: no file of that name.
        result = run("--periods", "2", "-o", "-", cwd=d)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(result.stdout.splitlines()), 3)
        self.assertEqual(os.listdir(d), [])
        # The chart on standard output, with the rows in a file.
        result = run("--periods", "2", "-o", "rows.csv", "--plot", "-", cwd=d)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(ET.fromstring(result.stdout).tag, SVG + "svg")
        self.assertEqual(sorted(os.listdir(d)), ["rows.csv", "rows.csv-metadata.json"])
        os.remove(self.path("rows.csv"))
        os.remove(self.path("rows.csv-metadata.json"))
        # A symbolic link is written through; the target keeps its permissions.
        target = self.path("target.csv")
        with open(target, "w") as f:
            f.write("old\n")
        os.chmod(target, 0o640)
        os.symlink("target.csv", self.path("link.csv"))
        self.assertEqual(run("--periods", "2", "-o", self.path("link.csv")).returncode, 0)
        self.assertTrue(os.path.islink(self.path("link.csv")))
        self.assertEqual(os.stat(target).st_mode & 0o7777, 0o640)
        with open(target) as f:
            self.assertEqual(len(f.read().splitlines()), 3)
        # The description goes beside the name given.
        self.assertEqual(sorted(os.listdir(d)), ["link.csv", "link.csv-metadata.json", "target.csv"])
        # Writing to a full standard output names it.
        with open("/dev/full", "w") as full:
            result = subprocess.run([BINARY, "--periods", "2"], stdout=full,
                                    stderr=subprocess.PIPE, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr,
                         "deterrence-batch: standard output: cannot write: No space left on "
                         "device\n")
        # A repeated option and an out-of-range number.
        for args, line in ((["--periods", "3", "--periods", "4"],
                            "deterrence-batch: --periods: given more than once\n"),
                           (["--threads", "99999999999"],
                            "deterrence-batch: --threads '99999999999': must be from 1 to 1024\n")):
            result = run(*args, "--output", self.path("out.csv"))
            self.assertEqual((result.returncode, result.stderr), (2, line))

    def test_the_shells_descriptors_are_written_through(self):
        d = self.dir.name
        rows = run("--periods", "2").stdout
        shell = lambda line: subprocess.run(["sh", "-c", line, "sh", BINARY], cwd=d,
                                            capture_output=True, text=True, timeout=120)
        svg = "<svg>"  # stands for a whole chart: its command line differs from case to case
        cases = (
            # (command line, the file it leaves, what that file holds)
            ('echo earlier > app.csv; "$1" --periods 2 -o /dev/stdout >> app.csv',
             "app.csv", "earlier\n" + rows),
            ('{ echo earlier; "$1" --periods 2 -o /dev/stdout; } > app.csv',
             "app.csv", "earlier\n" + rows),
            ('"$1" --periods 2 -o /dev/stdout | cat > piped.csv', "piped.csv", rows),
            ('"$1" --periods 2 -o /dev/fd/3 3>> app.csv', "app.csv", rows),
            ('"$1" --periods 2 -o /proc/self/fd/1 | cat > piped.csv', "piped.csv", rows),
            ('echo "<!-- -->" > chart.svg; "$1" --periods 2 -o /dev/null --plot /dev/stderr '
             '2>> chart.svg', "chart.svg", "<!-- -->\n" + svg),
            ('"$1" --periods 2 -o /dev/null --plot /dev/stderr 2>&1 | cat > chart.svg',
             "chart.svg", svg),
        )
        for line, name, expected in cases:
            with self.subTest(line):
                for entry in os.listdir(d):
                    os.remove(os.path.join(d, entry))
                result = shell(line)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(os.path.join(d, name)) as f:
                    text = f.read()
                if expected.endswith(svg):
                    before = expected[:-len(svg)]
                    self.assertEqual(text[:len(before)], before)
                    self.assertEqual(ET.fromstring(text[len(before):]).tag, SVG + "svg")
                else:
                    self.assertEqual(text, expected)
                self.assertEqual(os.listdir(d), [name])  # no metadata beside it
                for path in ("/dev/stdout-metadata.json", "/dev/stderr-metadata.json",
                             "/dev/fd/3-metadata.json"):
                    self.assertFalse(os.path.exists(path), path)

    def test_a_finished_file_is_on_the_disk_before_success(self):
        if not shutil.which("strace"):
            self.skipTest("strace is not installed (scripts/setup test installs it)")
        out, log = self.path("out.csv"), self.path("calls")
        # LeakSanitizer cannot work under ptrace: in a sanitized build it stays off here.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        result = subprocess.run(["strace", "-f", "-y", "-o", log, "-e",
                                 "trace=fsync,fdatasync,rename,renameat,renameat2,exit_group",
                                 BINARY, "--periods", "2", "-o", out, "--metadata",
                                 self.path("meta.json")],
                                capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(log) as f:
            calls = [l.split(None, 1)[1] for l in f if "resumed" not in l and "+++" not in l]
        def index(pattern):
            found = [i for i, c in enumerate(calls) if re.search(pattern, c)]
            self.assertTrue(found, "no %s in %s" % (pattern, calls))
            return found[0]
        for name in ("out.csv", "meta.json"):
            part = re.escape(self.path(name)) + r"\.part-"
            synced = index(r"^fsync\(\d+<" + part)
            renamed = index(r"^rename\w*\(.*" + part)
            folder = [i for i, c in enumerate(calls)
                      if i > renamed and re.match(r"fsync\(\d+<%s>\)" % re.escape(self.dir.name), c)]
            self.assertLess(synced, renamed, calls)
            self.assertTrue(folder, "the folder is not synced after renaming %s: %s" % (name, calls))
            self.assertLess(folder[0], index(r"^exit_group"), calls)

    def test_a_file_the_user_cannot_write_is_refused(self):
        # Its folder may be writable (so the file could be replaced), the file is not.
        os.chmod(self.dir.name, 0o777)
        for name, mode in (("read-only.csv", 0o444), ("others.csv", 0o644)):
            with self.subTest(name):
                path = self.path(name)
                with open(path, "w") as f:
                    f.write("kept\n")
                os.chmod(path, mode)
                as_user = {}
                if os.getuid() == 0:  # root may write anything: try as nobody
                    nobody = pwd.getpwnam("nobody")
                    as_user = dict(user=nobody.pw_uid, group=nobody.pw_gid, extra_groups=[])
                elif mode == 0o644:
                    continue  # the file is our own
                result = run("--periods", "2", "--output", path, **as_user)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr, "deterrence-batch: --output '%s': cannot write: "
                                 "Permission denied\n" % path)
                with open(path) as f:
                    self.assertEqual(f.read(), "kept\n")
                self.assertEqual(os.stat(path).st_mode & 0o7777, mode)
                self.assertFalse([n for n in os.listdir(self.dir.name) if ".part" in n])

    def test_shards_sorted_together_equal_the_whole_sweep(self):
        sweep = ["--officers", "1:30:7", "--caught-change", "5,10", "--repeats", "3",
                 "--periods", "4", "--seed", "0x2A"]
        whole = run(*sweep, "--threads", "1")
        self.assertEqual(whole.returncode, 0)
        parts = []
        for k in range(4):
            out = self.path("part%d.csv" % k)
            result = run(*sweep, "--shard", "%d/4" % k, "--threads", "2", "--output", out)
            self.assertEqual(result.returncode, 0, result.stderr)
            parts.append(out)
        # As the README does it: the rows without their headers, sorted by run.
        merged = subprocess.run(
            "tail -q -n +2 %s | sort -t, -k1,1n -s" % " ".join(parts), shell=True,
            capture_output=True, text=True, check=True).stdout
        header, _, rows = whole.stdout.partition("\n")
        self.assertEqual(merged, rows)
        self.assertEqual(len(rows.splitlines()), 5 * 2 * 3 * 4)

    def test_plot_is_svg_with_a_series_per_configuration(self):
        plot = self.path("chart.svg")
        result = run("--officers", "2,5,20", "--repeats", "6", "--periods", "12", "--seed", "1",
                     "--plot", plot, "--aggregate", "--output", "/dev/null")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "")
        root = ET.parse(plot).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        series = root.findall(".//%sg[@class='series']" % SVG)
        self.assertEqual([s.get("data-config") for s in series], ["0", "1", "2"])
        self.assertEqual([s.get("data-label") for s in series],
                         ["officers 2", "officers 5", "officers 20"])
        for s in series:
            for panel in ("violated", "caught"):
                group = s.find("%sg[@class='%s']" % (SVG, panel))
                mean = group.find("%spath[@class='mean']" % SVG).get("d")
                band = group.find("%spath[@class='band']" % SVG).get("d")
                self.assertEqual(mean.count("L") + 1, 12, mean)  # one point per period
                self.assertEqual(band.count("L") + 1, 24, band)  # up and back
            legend = s.find("%sg[@class='legend']/%stext" % (SVG, SVG))
            self.assertEqual(" ".join(legend.itertext()), s.get("data-label"))
        texts = [t.text for t in root.iter(SVG + "text")]
        for label in ("Violated", "Caught", "Period", "Probationers (of 100)"):
            self.assertIn(label, texts)
        xticks = [t.text for t in root.iter(SVG + "text") if t.get("class") == "xtick"]
        self.assertEqual(xticks, ["1", "2", "4", "6", "8", "10", "12"] * 2)
        yticks = [float(t.text) for t in root.iter(SVG + "text") if t.get("class") == "ytick"]
        self.assertEqual(yticks[0], 0)
        self.assertGreaterEqual(max(yticks), 50)  # about half violate at first
        # Caught with 2 officers is exactly 2 every period in every repeat: a flat line at
        # the same height in each point.
        caught = series[0].find("%sg[@class='caught']/%spath[@class='mean']" % (SVG, SVG)).get("d")
        heights = {point.split(" ")[1] for point in caught[1:].split("L")}
        self.assertEqual(len(heights), 1, caught)

    def test_progress_only_on_a_terminal(self):
        # A sweep of about three seconds here, whatever the build and the load: timed at a
        # small size first (the bar shows only after a second).
        common = ["--periods", "10", "--aggregate", "--output", "/dev/null", "--threads", "2"]
        started = time.monotonic()
        self.assertEqual(run("--repeats", "200000", *common).returncode, 0)
        scale = 3.0 / max(time.monotonic() - started, 1e-3)
        repeats = min(max(int(200000 * scale), 200000), 100000000)
        args = ["--repeats", str(repeats), *common]
        piped = run(*args)
        self.assertEqual(piped.returncode, 0)
        self.assertEqual(piped.stderr, "")

        leader, follower = pty.openpty()
        columns = 60
        fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        started = time.monotonic()
        process = subprocess.Popen([BINARY, *args], stdout=subprocess.DEVNULL, stderr=follower)
        os.close(follower)
        seen = b""
        while True:
            ready, _, _ = select.select([leader], [], [], 60)
            if not ready:
                break
            try:
                chunk = os.read(leader, 4096)
            except OSError:  # the terminal closes with the program
                break
            if not chunk:
                break
            seen += chunk
        process.wait(timeout=60)
        os.close(leader)
        seconds = time.monotonic() - started
        self.assertEqual(process.returncode, 0)
        if seconds < 1.5:
            self.skipTest("the sweep took %.1f s, too short to show the bar" % seconds)
        text = seen.decode()
        drawn = [line for line in text.split("\r") if line.strip()]
        self.assertTrue(drawn, repr(text))
        for line in drawn:
            self.assertLess(len(line), columns, line)  # never wraps
            self.assertRegex(line, r"^(\[[#.]+\] )?\d+%  \d+:\d\d elapsed  (\d+:\d\d|-:--) left  "
                             r"[\d.]+ (bytes|kB|MB|GB) written *$")
        self.assertTrue(text.endswith("\r"), repr(text[-40:]))  # the line is cleared at the end

    def test_same_bytes_under_a_german_locale(self):
        args = ["--officers", "3,8", "--repeats", "3", "--aggregate", "--seed", "5"]
        plain = run(*args, env=dict(os.environ, LC_ALL="C"))
        german = run(*args, env=dict(os.environ, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8"))
        self.assertEqual(plain.returncode, 0)
        self.assertIn(".", plain.stdout)
        self.assertEqual(german.stdout, plain.stdout)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    if sys.argv[1:2] == ["--failing-malloc"]:
        FAILING_MALLOC = os.path.abspath(sys.argv[2])
        del sys.argv[1:3]
    elif sys.argv[1:2] == ["--sanitized"]:
        SANITIZED = True
        del sys.argv[1]
    unittest.main(verbosity=2)
