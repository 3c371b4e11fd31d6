// The text of deterrence-batch --help.
#include "batch/cli/Options.h"

// Returns the whole help page as one string constant, printed as it stands: nothing in it is
// computed, so each default, limit and format it quotes is a copy that has to be changed by hand
// together with the code that applies it. The examples follow the rules of the parsers: 5:50:5 is
// ten values, 5 to 50 with both ends included, and every:10 picks periods 10, 20, 30 and so on.
// Where the page gives a formula, as for run numbers and seeds, scripts may depend on it, so its
// wording is part of the program's interface.
std::string UsageText() {
  // The raw literal keeps line breaks, indentation and characters such as $ and % as typed, so the
  // columns here are the columns on the screen. A closing parenthesis directly followed by a
  // double quote would end it early. The text starts on the same line as the opening delimiter to
  // avoid a blank first line, and its last line break ends the output. To check the formulas by
  // example: with 3 repeats, repeat 1 of configuration 2 is run 2 * 3 + 1 = 7; --shard 1/3 takes
  // runs 1, 4, 7; --seed 1 starts run 2 from 4294967298.
  return R"(Usage: deterrence-batch [OPTION]...
Runs the deterrence model over sweeps of settings and repeats, and writes CSV.

Settings (each takes a value, a list such as 5,10,20, or a range FROM:TO[:STEP]
such as 5:50:5; numbers as the window reads them, so $14 and 0x14 are 20):
  --min LIST                lowest starting probability (default 5)
  --max LIST                highest starting probability (default 95)
  --officers LIST           officers per period (default 5)
  --caught-change LIST      drop of a caught violator's probability (default 10)
  --not-caught-change LIST  rise of an uncaught violator's probability (default 5)
Runs:
  --periods N               periods after each Reset (default 10)
  --repeats N               runs of each configuration (default 1)
  --seed N                  where the draws start (see below)
Output:
  -o, --output FILE         write the CSV to FILE instead of standard output
                            (- is standard output)
  --aggregate               one row per configuration and period: mean and
                            sample standard deviation across the repeats
  --cells                   one row per probationer per period instead
  --record PERIODS          the periods written, a list of: 0 (the population
                            right after Reset), all (default), last, every:K
                            (periods K, 2K, ...); e.g. 0,every:10,last
  --summary                 one row of outcomes per run instead: violated and
                            caught in the last period, mean violated, total
                            caught; with --aggregate, per configuration their
                            mean, sd and 95 % confidence interval of the mean
  --deterred-at X           with --summary: the first period with at most X
                            violators (empty if none), and runs deterred
  --metadata FILE           where the CSV's description goes (CSV on the Web
                            JSON: columns, command line, seed, settings, rows);
                            by default FILE-metadata.json beside --output FILE
  --plot FILE.svg           a chart: up to 10 configurations, violators and
                            caught per period; more than 10 configurations,
                            the last period against the swept setting with the
                            most values (a line per value of the next one);
                            - is standard output, with --output FILE
  --plot-kind KIND          periods or sweep: the chart's kind, chosen
  --band sd|ci              the chart's band: one standard deviation (default
                            over periods) or the 95 % confidence interval of
                            the mean (default over a sweep)
Running:
  --threads N               worker threads (default: one per core)
  --shard K/N               only shard K of N (K from 0): the runs whose index is
                            K modulo N (with --aggregate, the configurations)
  -h, --help                this text, then exit
  --version                 the version and the period kernel, then exit

Order: the sweep is the cross product of the lists. Configurations are numbered
with --not-caught-change changing fastest, then --caught-change, --officers,
--max, and --min slowest, each in the order given; a configuration's repeats
are consecutive runs: run = configuration * repeats + repeat.

Seeds: every run starts its own generator. With --seed S its state is
SplitMix64(S * 2^32 + run), S taken as 32 bits; the output is the same whatever
the threads or shards. Without --seed, run 0 starts where the window starts, so
with the default settings it shows what the window shows after Reset and that
many Runs; the other runs start as with --seed 0.

Probabilities are never clamped: changes can take them below 0 or above 100,
as in the window.

Shards: the shards' outputs, concatenated without their headers and sorted by
the first column (sort -t, -k1,1n -s), equal the output of the whole sweep.

Statistics of fewer than two values (a deviation of one repeat) are left empty.
A chart carries the same description in its <metadata> and a caption of the
settings and seed under its title. A chart over periods draws at most 1000
points a curve (every k-th period, and the last); a chart over a sweep at most
500 points a line and 7 lines (every k-th value beyond), and other swept
settings at their first value; it says so under the panels.

A FILE is written beside itself and renamed when complete: an error or Ctrl+C
leaves nothing under its name. A FILE that exists and is not a regular file
(/dev/null, a named pipe) is written directly. A symbolic link is written
through (its target gets the rows); a replaced file keeps its permissions; a
file you may not write is refused. A sweep whose CSV would take more than the
free space there is refused before anything is written.
Speed: each period is played by a kernel for the processor's vector units, the
model's rules bit for bit: avx512, avx2 or portable, the fastest the processor
has unless the environment variable DETERRENCE_KERNEL names one.

Exit status: 0 done, 2 bad input, an output that cannot be written or out of
memory. Ctrl+C, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE stop the sweep, remove its
files and end the program by that signal (a shell shows 128 + its number: 130
for Ctrl+C).
)";
}
