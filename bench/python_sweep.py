#!/usr/bin/env python3
"""One timed sweep through the module `deterrence`, for bench/compare_python: imports first,
then times only the call. Prints "wall processor rows table_bytes peak_growth_bytes": the
call's wall and processor seconds (all threads), the rows and the returned table's bytes, and
how far the process's peak resident memory rose above its size before the call.

Usage: PYTHONPATH=<build>/python python_sweep.py module|pandas-csv FILE [deterrence-batch]"""
import resource
import subprocess
import sys
import time

import pandas

import deterrence

SWEEP = dict(repeats=1000000, record="last", seed=1)
ARGS = ["--repeats", "1000000", "--record", "last", "--seed", "1"]


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * resource.getpagesize()


def processor():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime + children.ru_utime + children.ru_stime


def main():
    how = sys.argv[1]
    before = resident_bytes()
    wall, cpu = time.monotonic(), processor()
    if how == "module":
        frame = deterrence.sweep(**SWEEP)
    else:  # the batch program writes the CSV, pandas reads it back
        subprocess.run([sys.argv[3], *ARGS, "-o", sys.argv[2]], check=True)
        frame = pandas.read_csv(sys.argv[2])
    wall, cpu = time.monotonic() - wall, processor() - cpu
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    print(wall, cpu, len(frame), int(frame.memory_usage(deep=True).sum()), peak - before)


if __name__ == "__main__":
    main()
