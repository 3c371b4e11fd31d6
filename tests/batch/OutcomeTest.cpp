// --summary and --deterred-at against outcomes computed from the per-run rows of every
// period, their statistics per configuration, and statistics of too few values left empty.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "batch/recorders/Outcome.h"

namespace {

// Runs small sweeps as text and checks each level of output against the one beneath it. FromRows
// folds the per-period rows into one TExpected per run, which the --summary rows must match; those
// rows then supply the values from which the --aggregate statistics are worked out again. The
// shared sweep has 3 * 2 configurations of 5 repeats, so 30 runs of 25 periods, and its fixed seed
// makes separate calls comparable. The remaining tests cover Student's t, statistics of too few
// values, and equal text for different threads and shards.
const std::vector<std::string> kSweep = {"--officers", "2,15,40", "--caught-change", "5,20",
                                         "--periods",  "25",      "--repeats",       "5",
                                         "--seed",     "0x2A"};

struct TExpected {
  std::vector<std::string> Settings;  // run, settings, repeat
  long LastViolated = 0, LastCaught = 0, ViolatedSum = 0, CaughtTotal = 0, Periods = 0;
  // 0 stands for a level never reached, which works as long as no period is numbered 0.
  long DeterredAt = 0;
};

// Each run's outcomes from its rows, one per period, read in a plain way.
std::vector<TExpected> FromRows(const std::vector<std::string>& rows, long level) {
  // The map keeps runs in numeric order, so the list lines up with the summary rows by position,
  // whatever order the period rows came in.
  std::map<long, TExpected> runs;
  // Row 0 is the header.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = Fields(rows[i]);
    TExpected& e = runs[std::stol(f[0])];
    e.Settings.assign(f.begin(), f.begin() + 7);
    const long period = std::stol(f[7]), violated = std::stol(f[8]), caught = std::stol(f[9]);
    // The last figures come from the highest period number, not from the last row read, so row
    // order does not matter.
    if (period > e.Periods) {
      e.Periods = period;
      e.LastViolated = violated;
      e.LastCaught = caught;
    }
    e.ViolatedSum += violated;
    e.CaughtTotal += caught;
    // Keeps the earliest period at or below the level. With level 10 and violated counts 12, 9, 11
    // and 8 in periods 1 to 4, the answer is 2, even though period 3 rises again.
    if (violated <= level && (e.DeterredAt == 0 || period < e.DeterredAt)) e.DeterredAt = period;
  }
  std::vector<TExpected> list;
  for (auto& [run, e] : runs) list.push_back(e);
  return list;
}

TEST(BatchSummary, EachRunsOutcomesAreThoseOfItsRows) {
  const std::vector<std::string> rows = Lines(SweepText(kSweep));
  for (const long level : {0L, 10L, 30L, 100L}) {
    const std::vector<std::string> summary =
        Lines(SweepText(With(kSweep, {"--summary", "--deterred-at", std::to_string(level)})));
    ASSERT_EQ(summary.at(0),
              "run,min,max,officers,caught_change,not_caught_change,repeat,periods,violated_last,"
              "caught_last,violated_mean,caught_total,deterred_at");
    const std::vector<TExpected> expected = FromRows(rows, level);
    ASSERT_EQ(summary.size(), expected.size() + 1);
    // Counting the deterred runs shows that the last column was met both filled and empty, so
    // neither branch of its check passes for want of cases.
    long deterred = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::vector<std::string> f = Fields(summary[i + 1] + ",");  // keep an empty last
      const TExpected& e = expected[i];
      ASSERT_EQ(f.size(), 13u) << summary[i + 1];
      EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 7), e.Settings);
      EXPECT_EQ(f[7], "25");
      EXPECT_EQ(std::stol(f[8]), e.LastViolated);
      EXPECT_EQ(std::stol(f[9]), e.LastCaught);
      // Half a unit of the fourth decimal, so a mean rounded to four places passes.
      EXPECT_NEAR(std::stod(f[10]), e.ViolatedSum / 25.0, 0.00005);
      EXPECT_EQ(std::stol(f[11]), e.CaughtTotal);
      EXPECT_EQ(f[12], e.DeterredAt ? std::to_string(e.DeterredAt) : "") << summary[i + 1];
      deterred += e.DeterredAt > 0;
    }
    // The levels cut through the runs: none, some and all deterred.
    if (level == 100) {
      EXPECT_EQ(deterred, 30);
    } else if (level == 10) {
      EXPECT_GT(deterred, 0);
      EXPECT_LT(deterred, 30);
    }
  }
  // Without --deterred-at there is no such column.
  EXPECT_EQ(Fields(Lines(SweepText(With(kSweep, {"--summary"}))).at(1)).size(), 12u);
}

// Published two-sided 95 % quantiles of Student's t.
TEST(BatchSummary, TheIntervalUsesStudentsT) {
  // The table is itself rounded to four places, so it may be off by 0.00005; the tolerance leaves
  // slightly more. The rows from 29 to 31 and the long steps after them check small and large
  // degrees of freedom alike.
  const std::pair<std::uint64_t, double> published[] = {
      {1, 12.7062}, {2, 4.3027},  {4, 2.7764},  {9, 2.2622},  {19, 2.0930},  {29, 2.0452},
      {30, 2.0423}, {31, 2.0395}, {40, 2.0211}, {60, 2.0003}, {120, 1.9799}, {1000, 1.9623}};
  for (const auto& [df, t] : published) EXPECT_NEAR(StudentT975(df), t, 0.00006) << df;
  // With very many degrees of freedom the quantile approaches that of the normal distribution,
  // 1.959964.
  EXPECT_NEAR(StudentT975(100000000), 1.959964, 0.000001);
}

TEST(BatchSummary, AggregateRowsAreTheStatisticsOfTheRunRows) {
  const std::vector<std::string> summary =
      Lines(SweepText(With(kSweep, {"--summary", "--deterred-at", "12"})));
  const std::vector<std::string> aggregate =
      Lines(SweepText(With(kSweep, {"--summary", "--deterred-at", "12", "--aggregate"})));
  ASSERT_EQ(aggregate.size(), 7u);
  // Eight leading columns, then mean, standard deviation and both interval ends for each of five
  // outcomes, then one count: 29 fields.
  EXPECT_EQ(Fields(aggregate[0]).size(), 8u + 5 * 4 + 1);
  const double t4 = 2.776445;  // five repeats: four degrees of freedom
  for (std::size_t c = 0; c < 6; ++c) {
    const std::vector<std::string> f = Fields(aggregate[c + 1] + ",");
    ASSERT_EQ(f.size(), 8u + 5 * 4 + 1);
    EXPECT_EQ(f[0], std::to_string(c));
    EXPECT_EQ(f[6], "5");
    EXPECT_EQ(f[7], "25");
    // The columns violated_last, caught_last, violated_mean, caught_total, deterred_at of
    // this configuration's five runs.
    std::vector<std::vector<double>> values(5);
    for (std::size_t r = 0; r < 5; ++r) {
      // Repeats are innermost, so configuration c owns five neighbouring rows after the header:
      // for c = 2 these are rows 11 to 15.
      const std::vector<std::string> run = Fields(summary[1 + c * 5 + r] + ",");
      EXPECT_EQ(std::vector<std::string>(run.begin() + 1, run.begin() + 6),
                std::vector<std::string>(f.begin() + 1, f.begin() + 6));
      for (int q = 0; q < 5; ++q) {
        // A run that never reached the level has an empty deterred_at and is left out, not taken
        // as 0, so the last list may hold fewer than five values.
        if (!run[8 + q].empty()) values[q].push_back(std::stod(run[8 + q]));
      }
    }
    for (int q = 0; q < 5; ++q) {
      const std::vector<double>& v = values[q];
      const std::string where = aggregate[c + 1] + " outcome " + std::to_string(q);
      const std::size_t at = 8 + 4 * q;
      if (v.empty()) {
        EXPECT_EQ(f[at], "") << where;
      } else {
        double mean = 0;
        for (double x : v) mean += x / v.size();
        EXPECT_NEAR(std::stod(f[at]), mean, 0.00005) << where;
      }
      // The standard deviation divides by n - 1, so one value has a mean but neither a spread nor
      // an interval.
      if (v.size() < 2) {
        EXPECT_EQ(f[at + 1] + f[at + 2] + f[at + 3], "") << where;
        continue;
      }
      double mean = 0, squares = 0;
      for (double x : v) mean += x / v.size();
      for (double x : v) squares += (x - mean) * (x - mean);
      const double sd = std::sqrt(squares / (v.size() - 1));
      EXPECT_NEAR(std::stod(f[at + 1]), sd, 0.00005) << where;
      // t4 belongs to five values; with fewer, the degrees of freedom and so the factor would
      // differ.
      if (v.size() == 5) {
        EXPECT_NEAR(std::stod(f[at + 2]), mean - t4 * sd / std::sqrt(5.0), 0.0001) << where;
        EXPECT_NEAR(std::stod(f[at + 3]), mean + t4 * sd / std::sqrt(5.0), 0.0001) << where;
      }
    }
    // The closing count tells how many repeats the deterred_at statistics rest on.
    EXPECT_EQ(f[28], std::to_string(values[4].size()));
  }
}

TEST(BatchSummary, AStatisticOfTooFewValuesIsEmptyNotZero) {
  // One repeat: a mean and no spread; no period: no last period and no mean.
  const std::vector<std::string> one =
      Lines(SweepText({"--repeats", "1", "--summary", "--aggregate", "--seed", "1"}));
  const std::vector<std::string> f = Fields(one.at(1) + ",");
  // Without --deterred-at there are four outcomes, each with its mean at 8 + 4q and three spread
  // figures after it.
  for (int q = 0; q < 4; ++q) {
    EXPECT_NE(f[8 + 4 * q], "") << one[1];
    EXPECT_EQ(f[9 + 4 * q] + f[10 + 4 * q] + f[11 + 4 * q], "") << one[1];
  }
  const std::vector<std::string> periods = Lines(SweepText({"--repeats", "1", "--aggregate"}));
  for (std::size_t i = 1; i < periods.size(); ++i) {
    const std::vector<std::string> g = Fields(periods[i] + ",");
    for (int q = 0; q < 5; ++q) EXPECT_EQ(g[9 + 2 * q], "") << periods[i];
  }
  const std::vector<std::string> none =
      Lines(SweepText({"--periods", "0", "--repeats", "3", "--summary"}));
  ASSERT_EQ(none.size(), 4u);
  // With no periods the last values and the mean have nothing to come from and stay empty, while
  // the total is a true 0, the sum of nothing.
  EXPECT_EQ(none[1], "0,5,95,5,10,5,0,0,,,,0");
}

TEST(BatchSummary, TheSameWhateverTheThreadsAndShards) {
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--summary", "--deterred-at", "20"},
        std::vector<std::string>{"--summary", "--aggregate"}}) {
    const std::string one = SweepText(With(kSweep, extra), 1);
    EXPECT_EQ(SweepText(With(kSweep, extra), 4), one);
    std::string merged;
    std::vector<std::string> rows;
    for (int k = 0; k < 3; ++k) {
      const std::vector<std::string> part =
          Lines(SweepText(With(kSweep, With(extra, {"--shard", std::to_string(k) + "/3"})), 2));
      // Each shard's text starts with its own header, which is dropped here and put back once for
      // the merged text.
      rows.insert(rows.end(), part.begin() + 1, part.end());
    }
    // stoull stops at the first comma, so rows are ordered by their leading number. It must be
    // compared as a number, since as text 10 would come before 2.
    std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
      return std::stoull(a) < std::stoull(b);
    });
    merged = Lines(one).at(0) + "\n";
    for (const std::string& r : rows) merged += r + "\n";
    EXPECT_EQ(merged, one);
  }
}

}  // namespace
