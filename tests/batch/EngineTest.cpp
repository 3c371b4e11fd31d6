// The sweep engine: the same bytes whatever the threads and shards, aggregates that agree
// with the per-run rows, the long form, and a stop that ends the sweep early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "BatchFixture.h"

namespace {

const std::vector<std::string> kSweep = {"--officers", "0,5,30", "--caught-change", "2:10:8",
                                         "--min",      "$0,20",  "--periods",       "7",
                                         "--repeats",  "5",      "--seed",          "42"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// args with an option's value changed (an option may be given only once).
std::vector<std::string> Replaced(std::vector<std::string> args, const std::string& option,
                                  const std::string& value) {
  *(std::find(args.begin(), args.end(), option) + 1) = value;
  return args;
}

// The shards' rows concatenated without their headers and sorted by the first column
// (stable, as sort -s does), under the first shard's header.
std::string Merged(const std::vector<std::string>& args, int shards, int threads) {
  std::vector<std::string> rows;
  std::string header;
  for (int k = 0; k < shards; ++k) {
    const std::string shard = std::to_string(k) + "/" + std::to_string(shards);
    std::vector<std::string> lines = Lines(SweepText(With(args, {"--shard", shard}), threads));
    header = lines.at(0);
    rows.insert(rows.end(), lines.begin() + 1, lines.end());
  }
  std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
    return std::stoull(a) < std::stoull(b);
  });
  std::string text = header + "\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(BatchEngine, OutputIsTheSameWhateverTheThreadsAndShards) {
  for (const std::vector<std::string>& args :
       {kSweep, With(kSweep, {"--aggregate"}),
        With(Replaced(kSweep, "--periods", "2"), {"--cells"})}) {
    const std::string one = SweepText(args, 1);
    ASSERT_GT(Lines(one).size(), 10u);
    for (int threads : {2, 3, 8}) {
      EXPECT_EQ(SweepText(args, threads), one) << threads << " threads";
    }
    for (int shards : {2, 5, 7}) {
      EXPECT_EQ(Merged(args, shards, 2), one) << shards << " shards";
    }
  }
  // More shards than units: the extra shards hold only the header.
  EXPECT_EQ(Lines(SweepText(With(kSweep, {"--aggregate", "--shard", "12/13"}))).size(), 1u);
}

TEST(BatchEngine, ARunsRowsDoNotDependOnTheRunsBeforeIt) {
  // Run 17 of the sweep against the same run alone in a shard of its own.
  const std::vector<std::string> all = Lines(SweepText(kSweep));
  const std::vector<std::string> alone = Lines(SweepText(With(kSweep, {"--shard", "17/60"})));
  std::vector<std::string> ofRun17;
  for (const std::string& line : all) {
    if (line.rfind("17,", 0) == 0) ofRun17.push_back(line);
  }
  ASSERT_EQ(ofRun17.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(alone.begin() + 1, alone.end()), ofRun17);
  // Another seed, other draws.
  std::vector<std::string> other = kSweep;
  other.back() = "43";
  EXPECT_NE(SweepText(other), SweepText(kSweep));
}

TEST(BatchEngine, AggregateIsTheMeanAndSampleSdOfThePerRunRows) {
  const std::vector<std::string> runs = Lines(SweepText(kSweep));
  const std::vector<std::string> aggregate = Lines(SweepText(With(kSweep, {"--aggregate"})));
  ASSERT_EQ(runs[0],
            "run,min,max,officers,caught_change,not_caught_change,repeat,period,violated,caught,"
            "mean_prob,min_prob,max_prob");
  // Reference: group the run rows by their settings and period, in a plain two-pass way.
  std::map<std::string, std::vector<std::vector<double>>> groups;  // key -> rows of 5 values
  std::vector<std::string> order;
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const std::vector<std::string> f = Fields(runs[i]);
    ASSERT_EQ(f.size(), 13u);
    const std::string key = f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5] + "," + f[7];
    if (!groups.count(key)) order.push_back(key);
    groups[key].push_back(
        {std::stod(f[8]), std::stod(f[9]), std::stod(f[10]), std::stod(f[11]), std::stod(f[12])});
  }
  ASSERT_EQ(aggregate.size(), order.size() + 1);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::vector<std::string> f = Fields(aggregate[i + 1]);
    ASSERT_EQ(f.size(), 18u);
    EXPECT_EQ(f[0], std::to_string(i / 7));  // the configuration, 7 periods each
    EXPECT_EQ(f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5] + "," + f[7], order[i]);
    const auto& rows = groups[order[i]];
    EXPECT_EQ(f[6], std::to_string(rows.size()));
    for (int q = 0; q < 5; ++q) {
      double mean = 0, squares = 0;
      for (const auto& r : rows) mean += r[q] / rows.size();
      for (const auto& r : rows) squares += (r[q] - mean) * (r[q] - mean);
      const double sd = std::sqrt(squares / (rows.size() - 1));
      EXPECT_NEAR(std::stod(f[8 + 2 * q]), mean, 0.00005) << aggregate[i + 1] << " q" << q;
      EXPECT_NEAR(std::stod(f[9 + 2 * q]), sd, 0.00005) << aggregate[i + 1] << " q" << q;
    }
  }
}

TEST(BatchEngine, TheLongFormAddsUpToTheRunRows) {
  const std::vector<std::string> runs = Lines(SweepText(kSweep));
  const std::vector<std::string> cells = Lines(SweepText(With(kSweep, {"--cells"})));
  ASSERT_EQ(cells.size() - 1, (runs.size() - 1) * 100);
  for (std::size_t r = 1; r < runs.size(); ++r) {
    const std::vector<std::string> row = Fields(runs[r]);
    long violated = 0, caught = 0, sum = 0;
    for (std::size_t k = 0; k < 100; ++k) {
      const std::vector<std::string> cell = Fields(cells[1 + (r - 1) * 100 + k]);
      ASSERT_EQ(cell.size(), 11u);
      ASSERT_EQ(std::vector<std::string>(cell.begin(), cell.begin() + 8),
                std::vector<std::string>(row.begin(), row.begin() + 8));
      EXPECT_EQ(cell[8], std::to_string(k));
      violated += cell[9] != "compliant";
      caught += cell[9] == "caught";
      sum += std::stol(cell[10]);
    }
    EXPECT_EQ(std::to_string(violated), row[8]);
    EXPECT_EQ(std::to_string(caught), row[9]);
    EXPECT_DOUBLE_EQ(sum / 100.0, std::stod(row[10]));
  }
}

TEST(BatchEngine, NoRunsOrNoPeriodsGiveTheHeaderAlone) {
  EXPECT_EQ(Lines(SweepText({"--repeats", "0"})).size(), 1u);
  EXPECT_EQ(Lines(SweepText({"--periods", "0", "--aggregate"})).size(), 1u);
}

TEST(BatchEngine, AStopEndsTheSweepEarly) {
  const TBatchOptions options = ParseOptions({"--repeats", "100000", "--periods", "50"});
  TStringSink sink;
  const std::atomic<bool> stop{true};
  const TSweepResult result = RunSweep(options, 2, sink, stop, false);
  EXPECT_TRUE(result.Interrupted);
  EXPECT_LT(sink.Text.size(), 1000000u);
}

// A recorder of another kind than the program's: typed columns filled in place on the
// threads (as a module's arrays are), and a count of periods per part whose parts fill up
// every few periods, so that runs are handed over in pieces. The scheduler hands the parts
// over in run order, and the columns hold what the CSV's rows say.
TEST(BatchEngine, ARecorderOfItsOwnGetsEveryRunInOrderAndFillsColumnsInPlace) {
  struct TCountPart : TRecorderPart {
    bool Full() const override { return Periods >= 7; }
    int Periods = 0;
    std::uint64_t Run = 0;  // the run being played into this part
    std::vector<std::uint64_t> Begun;
  };
  struct TColumnsRecorder : TRecorder {
    std::int32_t periods;
    std::vector<std::int32_t> violated;  // run x period, from period 1
    std::vector<double> meanProb;
    std::vector<std::uint64_t> taken;  // runs in the order their parts were taken
    int finished = 0;
    TColumnsRecorder(std::uint64_t runs, std::int32_t periods)
        : periods(periods), violated(runs * periods), meanProb(runs * periods) {}
    std::unique_ptr<TRecorderPart> NewPart(std::size_t) override {
      return std::make_unique<TCountPart>();
    }
    std::uint64_t RowsPerRun() const override { return static_cast<std::uint64_t>(periods); }
    bool LongRuns(std::uint64_t runsPerChunk) const override {
      return runsPerChunk * static_cast<std::uint64_t>(periods) > 7;
    }
    void BeginRun(TRecorderPart& part, const TRunInfo& run) override {
      TCountPart& p = static_cast<TCountPart&>(part);
      p.Begun.push_back(run.Run);
      p.Run = run.Run;
    }
    void Period(TRecorderPart& part, std::int32_t period, const TProbationModel&,
                const TPeriodStats& s) override {
      if (period == 0) return;
      TCountPart& p = static_cast<TCountPart&>(part);
      const std::size_t at = static_cast<std::size_t>(p.Run * periods + period - 1);
      violated[at] = s.Violated;
      meanProb[at] = static_cast<double>(s.ProbSum) / 100;
      ++p.Periods;
    }
    void EndRun(TRecorderPart&) override {}
    void Take(TRecorderPart& part) override {
      TCountPart& p = static_cast<TCountPart&>(part);
      taken.insert(taken.end(), p.Begun.begin(), p.Begun.end());
      p.Begun.clear();
      p.Periods = 0;
    }
    void Finish() override { ++finished; }
  };
  const std::vector<std::string> args = {"--officers", "2,9", "--repeats", "3",
                                         "--periods",  "40",  "--seed",    "8"};
  const TBatchOptions options = ParseOptions(args);
  const std::vector<std::string> rows = Lines(SweepText(args));
  for (int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TColumnsRecorder recorder(6, 40);
    const std::atomic<bool> stop{false};
    ASSERT_TRUE(PlaySweep(options, threads, {&recorder}, stop));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(recorder.taken, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(rows.size(), 1u + 6 * 40);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::vector<std::string> f = Fields(rows[i]);
      const std::size_t at = std::stoull(f[0]) * 40 + std::stoul(f[7]) - 1;
      EXPECT_EQ(recorder.violated[at], std::stoi(f[8])) << rows[i];
      EXPECT_EQ(recorder.meanProb[at], std::stod(f[10])) << rows[i];
    }
  }
}

// Runs whose rows are more than a chunk may hold: the rows reach the sink part by part while
// the run plays, in the same order and bytes whatever the threads.
TEST(BatchEngine, ALongRunsRowsAreWrittenInPartsWithTheSameBytes) {
  struct TCountingSink : TStringSink {
    std::size_t Writes = 0, Largest = 0;
    void Write(std::string_view bytes) override {
      ++Writes;
      Largest = std::max(Largest, bytes.size());
      TStringSink::Write(bytes);
    }
  };
  const std::atomic<bool> stop{false};
  for (const bool cells : {true, false}) {
    // About 700 kB of rows a run: more than a chunk holds with 31 threads (the chunks share
    // 32 MB, and there are two for each thread and two more).
    const std::vector<std::string> args =
        cells ? std::vector<std::string>{"--cells", "--periods", "200", "--officers", "3,9"}
              : std::vector<std::string>{"--periods", "20000", "--seed", "3"};
    SCOPED_TRACE(cells ? "cells" : "runs");
    const TBatchOptions options = ParseOptions(With(args, {"--repeats", "2"}));
    std::string first;
    for (int threads : {1, 3, 31}) {
      TCountingSink sink;
      RunSweep(options, threads, sink, stop, false);
      const std::size_t chunkBound = (std::size_t{32} << 20) / (2 * threads + 2) + (64 << 10);
      EXPECT_LE(sink.Largest, chunkBound) << threads << " threads";
      if (threads == 1) first = sink.Text;
      EXPECT_EQ(sink.Text.size(), first.size()) << threads << " threads";
      EXPECT_TRUE(sink.Text == first) << threads << " threads";
    }
    // Each run's rows are more than a chunk may hold with 31 threads.
    EXPECT_GT(first.size() / (cells ? 4 : 2), (std::size_t{32} << 20) / 64 + (64 << 10));
    EXPECT_EQ(Lines(first).size(),
              1 + static_cast<std::size_t>(options.Periods) * 2 * (cells ? 200 : 1));
  }
}

// Runs whose statistics are more than a chunk may hold (2 MB shared by all chunks): they
// reach the aggregate part by part while the run plays, and the rows and the chart's curves
// are the same whatever the threads, and the same as when only a few periods are recorded
// (whose statistics a chunk holds whole).
TEST(BatchEngine, ALongRunsStatisticsAreAggregatedInPartsWithTheSameBytes) {
  const std::vector<std::string> args = {"--aggregate", "--periods", "30000",  "--repeats", "3",
                                         "--officers",  "3,9",       "--seed", "3"};
  std::string first;
  std::vector<TConfigSeries> firstSeries;
  for (int threads : {1, 3, 31}) {
    std::vector<TConfigSeries> series;
    const std::string text = SweepText(args, threads, &series);
    if (threads == 1) {
      first = text;
      firstSeries = series;
    }
    EXPECT_TRUE(text == first) << threads << " threads";
    ASSERT_EQ(series.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
      EXPECT_EQ(series[c].Periods, firstSeries[c].Periods) << threads << " threads";
      EXPECT_EQ(series[c].ViolatedMean, firstSeries[c].ViolatedMean) << threads << " threads";
      EXPECT_EQ(series[c].CaughtSd, firstSeries[c].CaughtSd) << threads << " threads";
    }
  }
  const std::vector<std::string> all = Lines(first);
  ASSERT_EQ(all.size(), 1u + 2 * 30000);
  // Every 7919th period, recorded alone, gives the same rows.
  const std::vector<std::string> some = Lines(SweepText(With(args, {"--record", "every:7919"}), 3));
  ASSERT_EQ(some.size(), 1u + 2 * 3);
  for (std::size_t i = 1; i < some.size(); ++i) {
    const std::size_t config = (i - 1) / 3, k = (i - 1) % 3 + 1;
    EXPECT_EQ(some[i], all[config * 30000 + k * 7919]) << i;
  }
  // The chart's curve has a point where the rows have that period.
  const std::vector<std::string> row = Fields(all[1 + 29999]);
  ASSERT_EQ(firstSeries[0].Periods.back(), 30000);
  EXPECT_NEAR(firstSeries[0].ViolatedMean.back(), std::stod(row[8]), 0.00005);
}

// With one thread, the progress is reported within a long run, and a stop ends the run
// early rather than at its end.
TEST(BatchEngine, OneThreadReportsAndStopsWithinALongRun) {
  const TBatchOptions options = ParseOptions({"--periods", "1000000", "--aggregate"});
  TStringSink sink;
  std::atomic<bool> stop{false};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  const TSweepResult result =
      RunSweep(options, 1, sink, stop, false, [&](std::uint64_t done, std::uint64_t all) {
        reports.emplace_back(done, all);
        if (reports.size() == 3) stop = true;
      });
  EXPECT_TRUE(result.Interrupted);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], (std::pair<std::uint64_t, std::uint64_t>{1023, 1000000}));
  EXPECT_EQ(reports[2].first, 3071u);      // every 1024 periods, the first counted before it
  EXPECT_EQ(Lines(sink.Text).size(), 1u);  // the header: the run was not finished
}

TEST(BatchEngine, ProgressCountsPeriodsToTheEnd) {
  for (int threads : {1, 3}) {
    for (const char* periods : {"0", "7"}) {
      const TBatchOptions options = ParseOptions({"--periods", periods, "--repeats", "50"});
      TStringSink sink;
      const std::atomic<bool> stop{false};
      std::pair<std::uint64_t, std::uint64_t> last{};
      RunSweep(options, threads, sink, stop, false, [&](std::uint64_t done, std::uint64_t all) {
        last = {done, all};
      });
      const std::uint64_t work = 50u * std::max<std::uint64_t>(1, std::stoul(periods));
      EXPECT_EQ(last, (std::pair<std::uint64_t, std::uint64_t>{work, work}))
          << threads << " threads, " << periods << " periods";
    }
  }
}

TEST(BatchEngine, ExtremeSettingsWrapAsTheModelDoes) {
  // The widest range and the largest changes: the rows are still whole numbers and exact
  // hundredths, however far the probabilities wrap.
  const std::vector<std::string> lines = Lines(SweepText(
      {"--min", "-2147483648", "--max", "2147483647", "--caught-change", "2147483647",
       "--not-caught-change", "-2147483648", "--officers", "-5,2147483647", "--periods", "3"}));
  ASSERT_EQ(lines.size(), 7u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 13u);
    const std::string mean = f[10];
    EXPECT_EQ(mean[mean.size() - 3], '.') << lines[i];
  }
}

}  // namespace
