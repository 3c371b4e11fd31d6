// round_stats: the figures of a comparison's rounds, for the scripts in bench/ (shell, Python,
// JavaScript), by the same rule as the C++ benchmarks (RoundStats.h).
//
//   round_stats           reads "<subject> <floor>" a round; prints, each round's ratio
//                         being subject / floor, "<subject median> <floor median>
//                         <ratio median> <ratio Q1> <ratio Q3> <rounds>"
//   round_stats --values  reads one number a line; prints "<median> <Q1> <Q3> <count>"
//
// Blank lines are skipped; any other line that is not what is expected fails (status 1),
// and so does input without a single round: a figure is never made of nothing.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "RoundStats.h"

int main(int argc, char** argv) {
  const bool values = argc == 2 && std::strcmp(argv[1], "--values") == 0;
  if (argc > 2 || (argc == 2 && !values)) {
    std::fprintf(stderr, "usage: %s [--values] < numbers\n", argv[0]);
    return 2;
  }
  try {
    if (values) {
      const round_stats::TSpread s = round_stats::SpreadOf(round_stats::ReadValues(std::cin));
      if (s.Count == 0) throw round_stats::TBadInput("no values");
      std::printf("%.9g %.9g %.9g %ld\n", s.Median, s.Low, s.High, s.Count);
    } else {
      const round_stats::TComparison c = round_stats::Compare(round_stats::ReadRounds(std::cin));
      if (c.Ratio.Count == 0) throw round_stats::TBadInput("no rounds");
      std::printf("%.9g %.9g %.9g %.9g %.9g %ld\n", c.SubjectMedian, c.FloorMedian, c.Ratio.Median,
                  c.Ratio.Low, c.Ratio.High, c.Ratio.Count);
    }
  } catch (const round_stats::TBadInput& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
