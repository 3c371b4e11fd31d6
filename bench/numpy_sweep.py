#!/usr/bin/python3
"""The sweep a researcher would otherwise write: the deterrence model vectorised with NumPy
across all runs at once (one array operation per probationer step covers every run), with the
same seed rule as deterrence-batch. Prints the aggregate (mean and sample standard deviation
across repeats of violated and caught per configuration and period), or with --rows the
per-run rows in deterrence-batch's format, for checking that both compute the same numbers.

Usage: numpy_sweep.py --officers A:B:S --repeats R --periods P --seed S [--rows]
(the other settings are the window's: min 5, max 95, caught change 10, not caught change 5)"""
import argparse
import sys

import numpy as np

MULTIPLIER = np.uint64(0x0000015A00004E35)
ONE = np.uint64(1)


def splitmix64(x):
    z = x + np.uint64(0x9E3779B97F4A7C15)
    z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
    z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
    return z ^ (z >> np.uint64(31))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--officers", required=True)
    parser.add_argument("--repeats", type=int, required=True)
    parser.add_argument("--periods", type=int, required=True)
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--rows", action="store_true")
    args = parser.parse_args()
    start, stop, step = (int(v) for v in args.officers.split(":"))
    officer_values = np.arange(start, stop + 1, step, dtype=np.int64)
    minimum, maximum, caught_change, not_caught_change = 5, 95, 10, 5

    configs, repeats, periods = len(officer_values), args.repeats, args.periods
    runs = configs * repeats
    run = np.arange(runs, dtype=np.uint64)
    state = splitmix64((np.uint64(args.seed & 0xFFFFFFFF) << np.uint64(32)) | run)
    officers = np.repeat(officer_values, repeats)

    def draw():
        nonlocal state
        state = state * MULTIPLIER + ONE
        return ((state >> np.uint64(32)) & np.uint64(0x7FFFFFFF)).astype(np.int64)

    # Reset: 100 draws for each run, probationer by probationer.
    prob = np.empty((100, runs), dtype=np.int64)
    for k in range(100):
        prob[k] = draw() % (maximum - minimum + 1) + minimum

    violated = np.zeros((periods, runs), dtype=np.int64)
    caught = np.zeros((periods, runs), dtype=np.int64)
    prob_sum = np.zeros((periods, runs), dtype=np.int64)
    prob_min = np.zeros((periods, runs), dtype=np.int64)
    prob_max = np.zeros((periods, runs), dtype=np.int64)
    for p in range(periods):
        left = officers.copy()
        for k in range(100):
            row = prob[k]
            violates = draw() % 100 < row
            is_caught = violates & (left > 0)
            left -= is_caught
            row -= caught_change * (is_caught & (row > minimum))
            row += not_caught_change * (violates & ~is_caught & (row < maximum))
            violated[p] += violates
            caught[p] += is_caught
        prob_sum[p] = prob.sum(axis=0)
        prob_min[p] = prob.min(axis=0)
        prob_max[p] = prob.max(axis=0)

    out = sys.stdout
    if args.rows:
        out.write("run,min,max,officers,caught_change,not_caught_change,repeat,period,violated,"
                  "caught,mean_prob,min_prob,max_prob\n")
        for r in range(runs):
            for p in range(periods):
                s = int(prob_sum[p, r])
                out.write("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s%d.%02d,%d,%d\n" % (
                    r, minimum, maximum, officers[r], caught_change, not_caught_change,
                    r % repeats, p + 1, violated[p, r], caught[p, r], "-" if s < 0 else "",
                    abs(s) // 100, abs(s) % 100, prob_min[p, r], prob_max[p, r]))
        return
    shape = (periods, configs, repeats)
    for name, values in (("violated", violated), ("caught", caught)):
        grouped = values.reshape(shape)
        mean = grouped.mean(axis=2)
        sd = grouped.std(axis=2, ddof=1) if repeats > 1 else np.zeros_like(mean)
        out.write("%s: mean of means %.4f, mean sd %.4f\n" % (name, mean.mean(), sd.mean()))


if __name__ == "__main__":
    main()
