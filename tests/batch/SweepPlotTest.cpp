// The sweep chart's choice of axes and of the configurations it keeps: bounded whatever the
// sweep, and the points it keeps are those of the settings it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BatchFixture.h"
#include "batch/chart/SweepPlot.h"

namespace {

// X and Line are positions in the order min, max, officers, caught change, not caught change,
// counted from 0; -1 means that no second setting is swept. In the fourth case max has 50 values,
// min 4 and officers 3, so max is the axis, min gives the lines and officers are not drawn.
TEST(BatchSweepPlot, TheAxisIsTheSettingWithMostValuesAndLinesTheNext) {
  struct Case {
    std::vector<std::string> args;
    int x, line;
    std::uint64_t xStride, lineStride;
  };
  const Case cases[] = {
      {{"--officers", "0:30"}, 2, -1, 1, 1},
      {{"--officers", "0:30", "--caught-change", "5,10"}, 2, 3, 1, 1},
      {{"--officers", "1,2", "--caught-change", "0:20"}, 3, 2, 1, 1},
      {{"--min", "0:3", "--max", "50:99", "--officers", "1:3"}, 1, 0, 1, 1},
      {{"--officers", "0:4999"}, 2, -1, 10, 1},
      {{"--officers", "0:500", "--not-caught-change", "1:15"}, 2, 4, 2, 3},
      {{"--officers", "0:3", "--caught-change", "0:3"}, 2, 3, 1, 1},  // a tie: the first
  };
  for (const Case& c : cases) {
    const TSweepLayout l = TSweepLayout::Of(ParseOptions(c.args));
    EXPECT_EQ(l.X, c.x) << c.args[1];
    EXPECT_EQ(l.Line, c.line) << c.args[1];
    // The strides thin out long settings: 5000 officer numbers at a stride of 10 leave 500 points,
    // and 15 changes at a stride of 3 leave 5 lines.
    EXPECT_EQ(l.XStride, c.xStride) << c.args[1];
    EXPECT_EQ(l.LineStride, c.lineStride) << c.args[1];
  }
}

TEST(BatchSweepPlot, TheKeptConfigurationsAreBoundedAndOnTheDrawnValues) {
  const TBatchOptions o = ParseOptions(
      {"--officers", "0:2000", "--caught-change", "1:20", "--min", "0,5,10", "--repeats", "0"});
  const TSweep sweep(o);
  const TSweepLayout l = TSweepLayout::Of(o);
  std::set<std::int32_t> officers, changes;
  std::uint64_t kept = 0;
  // Nothing is played here; the loop only asks the layout about each of the 2001 * 20 * 3
  // configuration numbers.
  for (std::uint64_t c = 0; c < sweep.Configs(); ++c) {
    if (!l.Keeps(c)) continue;
    ++kept;
    const TConfig config = sweep.ConfigAt(c);
    EXPECT_EQ(config.Min, 0);  // a third swept setting at its first value
    officers.insert(config.Officers);
    changes.insert(config.CaughtChange);
  }
  EXPECT_LE(officers.size(), MaxSweepPoints);
  EXPECT_LE(changes.size(), MaxSweepLines);
  // With min fixed, equality means a full grid: each kept officer number appears with each kept
  // change, here 401 * 7 = 2807 configurations.
  EXPECT_EQ(kept, officers.size() * changes.size());
  EXPECT_EQ(*officers.begin(), 0);
  EXPECT_EQ(*officers.rbegin(), 2000);  // every 5th of 2001 values ends on the last
  EXPECT_EQ(officers.size(), 401u);
  EXPECT_EQ(changes, (std::set<std::int32_t>{1, 4, 7, 10, 13, 16, 19}));
}

TEST(BatchSweepPlot, TheSweepKeepsOnlyThePointsItDraws) {
  std::vector<std::string> args = {"--officers", "0:1499", "--caught-change", "5,10,20",
                                   "--periods",  "2",      "--seed",          "3",
                                   "--plot",     "x.svg",  "--repeats",       "2"};
  const TBatchOptions options = ParseOptions(args);
  // The 4500 configurations are too many for a chart over the periods, so the sweep kind is chosen
  // without being asked for; the checks below depend on it.
  ASSERT_EQ(options.PlotKind, TPlotKind::Sweep);
  TStringSink sink;
  const std::atomic<bool> stop{false};
  const TSweepResult result = RunSweep(options, 2, sink, stop, true);
  EXPECT_TRUE(result.Series.empty());
  // 1500 officer numbers at a stride of 3 leave 500, on each of 3 lines.
  EXPECT_EQ(result.Points.size(), 500u * 3);
  for (const TConfigOutcome& p : result.Points) {
    // Thinning drops whole configurations, not repeats: a kept point still counts both of its
    // runs.
    EXPECT_EQ(p.Repeats, 2u);
    EXPECT_EQ(p.Settings.Officers % 3, 0);
    EXPECT_EQ(p.Stat[0].N, 2u);
  }
}

// Up to 1000 recorded periods are all drawn. 4500 are taken in steps of 5 from period 1, so 1, 6
// and so on to 4496 make 900, and the last period is added as number 901. In the last case the
// limit applies to the recorded periods, 5 to 5000, and period 0 is not among the points.
TEST(BatchPeriodsPlot, ALongRunIsDrawnFromABoundedNumberOfPeriods) {
  struct Case {
    std::vector<std::string> args;
    std::size_t points;
    std::int32_t second;  // the second period drawn
  };
  const Case cases[] = {
      {{"--periods", "1000"}, 1000, 2},
      {{"--periods", "1001"}, 501, 3},  // every 2nd, the last among them
      {{"--periods", "4500"}, 901, 6},
      {{"--periods", "5000", "--record", "0,every:5"}, 1000, 10},
  };
  for (const Case& c : cases) {
    std::vector<TConfigSeries> series;
    SweepText(With(c.args, {"--officers", "2,9", "--aggregate"}), 2, &series);
    ASSERT_EQ(series.size(), 2u);
    for (const TConfigSeries& s : series) {
      EXPECT_EQ(s.Periods.size(), c.points) << c.args[1];
      EXPECT_EQ(s.ViolatedMean.size(), c.points);
      EXPECT_EQ(s.Periods.at(1), c.second) << c.args[1];
      EXPECT_EQ(s.Periods.back(), std::stoi(c.args[1])) << c.args[1];
      EXPECT_TRUE(std::is_sorted(s.Periods.begin(), s.Periods.end()));
    }
  }
}

}  // namespace
