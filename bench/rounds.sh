# Shared by the comparison scripts (sourced, not run): figures from alternating rounds.
# Each round gives one value for the subject and one for the floor; a figure is the median
# over rounds of subject / floor, with the quartiles of those per-round ratios, and the
# medians of each side as context.

# The machine's 1-minute load average.
load_now() { cut -d' ' -f1 /proc/loadavg; }

# Reads "<subject> <floor>" per round on standard input; prints
# "<subject median> <floor median> <ratio median> <first quartile> <third quartile> <rounds>".
# Quantiles are linear between the nearest ranks.
round_ratios() {
  awk '
    function sort(a, n,   i, j, v) {
      for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j > 0 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
    }
    function quantile(a, n, f,   at, lo) {
      at = f * (n - 1) + 1; lo = int(at)
      return lo >= n ? a[n] : a[lo] + (at - lo) * (a[lo + 1] - a[lo])
    }
    NF == 2 && $2 > 0 { n++; s[n] = $1; f[n] = $2; r[n] = $1 / $2 }
    END {
      if (n == 0) { print "0 0 0 0 0 0"; exit }
      sort(s, n); sort(f, n); sort(r, n)
      printf "%g %g %g %g %g %d\n", quantile(s, n, 0.5), quantile(f, n, 0.5), quantile(r, n, 0.5),
        quantile(r, n, 0.25), quantile(r, n, 0.75), n
    }'
}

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
