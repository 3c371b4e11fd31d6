# Shared by the comparison scripts (sourced, not run): figures from alternating rounds.
# Each round gives one value for the subject and one for the floor; a figure is the median
# over rounds of subject / floor, with the quartiles of those per-round ratios, and the
# medians of each side as context, all made by round_stats.

# The machine's 1-minute load average.
load_now() { cut -d' ' -f1 /proc/loadavg; }

# The command that makes every figure (RoundStats.h): the script that sources this sets
# $build to the bench build that holds it, or ROUND_STATS names it.
round_stats="${ROUND_STATS:-$build/bench/round_stats}"
[ -x "$round_stats" ] || {
  echo "$0: $round_stats is missing; bench/run builds it (cmake --build --preset bench --target round_stats)" >&2
  exit 2
}

# Reads "<subject> <floor>" per round on standard input; prints
# "<subject median> <floor median> <ratio median> <first quartile> <third quartile> <rounds>".
round_ratios() { "$round_stats"; }

# Prints one table row from round_ratios' output on standard input.
# Usage: table_row NAME UNIT FORMAT TARGET LOAD   (TARGET "-": context only; FORMAT e.g. %.1f)
table_row() {
  awk -v name="$1" -v unit="$2" -v fmt="$3" -v target="$4" -v load="$5" '{
    met = "-"; t = "-"
    if (target != "-") { t = sprintf("%.2fx", target); met = ($3 <= target + 0) ? "yes" : "NO" }
    printf "| %s | " fmt " %s | " fmt " %s | %.2fx (%.2f-%.2f) | %s | %s | %s |\n",
      name, $1, unit, $2, unit, $3, $4, $5, t, met, load
  }'
}

# The mean of numbers on standard input, to one decimal.
mean() { awk '{ s += $1; n++ } END { printf "%.1f\n", n ? s / n : 0 }'; }

# The order of three programs in round i: every one of the six orders in turn, so that each
# program runs first, second and last equally often.
order_of_round() {
  local orders=("0 1 2" "1 2 0" "2 0 1" "0 2 1" "2 1 0" "1 0 2")
  echo "${orders[$(($1 % 6))]}"
}
