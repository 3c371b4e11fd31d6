"""What the Python comparisons in bench/ share (rounds.sh is the shell scripts'): a program
timed from outside, two programs run in alternating rounds, and the figures of those rounds
by bench's one rule (RoundStats.h), which round_stats gives.

Each of these comparisons reports floor / subject, how many times as fast the subject is, so
a round is kept as (floor seconds, subject seconds)."""
import os
import subprocess
import sys
import time

NAME = os.path.basename(sys.argv[0])


def load_now():
    """The machine's 1-minute load average, as printed."""
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def timed(command, env=None):
    """Wall and processor (user + system) seconds of one run of command, its output thrown
    away; a run that fails ends the comparison."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
    if process.returncode != 0:
        sys.exit("%s: %s failed" % (NAME, " ".join(command)))
    return wall, usage.ru_utime + usage.ru_stime


def alternating_rounds(subject, floor, rounds, subject_env=None):
    """Runs both commands once a round, the subject first in even rounds and the floor first
    in odd ones. Returns {"wall": [...], "processor": [...]}, a (floor, subject) pair of
    seconds a round in each."""
    seconds = {"wall": [], "processor": []}
    for round_ in range(rounds):
        if round_ % 2 == 0:
            s = timed(subject, subject_env)
            f = timed(floor)
        else:
            f = timed(floor)
            s = timed(subject, subject_env)
        seconds["wall"].append((f[0], s[0]))
        seconds["processor"].append((f[1], s[1]))
    return seconds


def round_stats_command(build):
    """The round_stats command of the bench build `build`; ends the comparison, before any
    round is run, when it has not been built."""
    command = os.path.join(build, "bench", "round_stats")
    if not os.access(command, os.X_OK):
        sys.exit("%s: %s is missing; bench/run builds it (cmake --build --preset bench "
                 "--target round_stats)" % (NAME, command))
    return command


def figures(command, pairs):
    """The figures of (floor, subject) rounds by the round_stats command: the floor's median,
    the subject's median, and the median over rounds of floor / subject with its first and
    third quartiles."""
    out = subprocess.run([command], input="".join("%r %r\n" % p for p in pairs),
                         capture_output=True, text=True, check=True).stdout
    return [float(v) for v in out.split()[:5]]
