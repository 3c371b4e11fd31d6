// --record: which periods each output kind writes, checked against the rows of every period,
// and the new options' bad input as one message naming the option.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BatchFixture.h"

namespace {

// Two officer numbers times two caught changes (4:12:8 goes from 4 to 12 in steps of 8) make 4
// configurations, and 4 repeats of each make 16 runs of 12 periods. The counts 16, 1600, 4 and 17
// in the tests below follow from these values, so a change here has to be carried over there. The
// fixed seed lets separate sweeps be compared row by row.
const std::vector<std::string> kSweep = {"--officers", "3,20", "--caught-change", "4:12:8",
                                         "--periods",  "12",   "--repeats",       "4",
                                         "--seed",     "9"};

// A record text is the union of its parts, whatever their order: a period named by several parts
// is listed once, in ascending order. Period 0 comes only from the part 0, so "all" starts at 1
// and "last" of a run of no periods is empty. K may be written in hex: every:$A is every 10th
// period, which gives 10 and 20 out of 25.
TEST(BatchRecord, TheTextGivesThePeriodsInOrderEachOnce) {
  struct Case {
    std::string text;
    std::int32_t periods;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"all", 4, {1, 2, 3, 4}},
      {"0", 4, {0}},
      {"last", 4, {4}},
      {"last", 0, {}},
      {"0,all", 3, {0, 1, 2, 3}},
      {"every:3", 10, {3, 6, 9}},
      {"every:3,last", 9, {3, 6, 9}},
      {"last,every:4,0", 10, {0, 4, 8, 10}},
      {"every:2,every:4,every:3", 12, {2, 3, 4, 6, 8, 9, 10, 12}},
      {"all,last,every:5", 5, {1, 2, 3, 4, 5}},
      {"every:$A", 25, {10, 20}},
      {"every:2147483647", 6, {}},
      {"last,last", 2, {2}},
  };
  for (const Case& c : cases) {
    const TRecord r = TRecord::Parse(c.text);
    EXPECT_EQ(r.Periods(c.periods), c.expected) << c.text;
    // Count has to allow for overlap just as the list does: every:2,every:4,every:3 over 12
    // periods has 6 even periods and 4 multiples of 3, and 6 and 12 are in both, so the answer is
    // 8.
    EXPECT_EQ(r.Count(c.periods), c.expected.size()) << c.text;
  }
  // The text comes back in a fixed order whatever was typed, and every:4 vanishes beside every:2
  // because multiples of 4 are multiples of 2 already.
  EXPECT_EQ(TRecord::Parse("last,every:4,0").Text(), "0,every:4,last");
  EXPECT_EQ(TRecord::Parse("every:4,every:2").Text(), "every:2");
  EXPECT_EQ(TRecord().Text(), "all");
  // The canonical text reads back as the same set.
  for (const Case& c : cases) {
    const TRecord r = TRecord::Parse(c.text);
    // Compared over 30 periods and not over the case's own number, which can hide a lost part:
    // "last" gives nothing for 0 periods, but 30 for 30.
    EXPECT_EQ(TRecord::Parse(r.Text()).Periods(30), r.Periods(30)) << c.text;
  }
}

TEST(BatchRecord, BadInputIsOneMessageNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Besides values that do not read, the cases hold options that are good alone but not in that
  // company, such as --cells with --summary. The range 0:10 has 11 values, one more than a chart
  // over the periods accepts.
  const Case cases[] = {
      {{"--record", ""}, "--record '': '' is none of 0, all, last, every:K"},
      {{"--record", "first"}, "--record 'first': 'first' is none of"},
      {{"--record", "last,"}, "--record 'last,': '' is none of"},
      {{"--record", "every:0"}, "--record 'every:0': 'every:0' needs K from 1"},
      {{"--record", "every:-2"}, "'every:-2' needs K from 1"},
      {{"--record", "every:"}, "--record 'every:': '' is not a whole number"},
      {{"--record", "every:x"}, "'x' is not a whole number"},
      {{"--record", "1"}, "--record '1': '1' is none of"},
      {{"--record"}, "--record: needs a value"},
      {{"--summary=1"}, "--summary '1': takes no value"},
      {{"--summary", "--cells"}, "--cells: cannot be given with --summary"},
      {{"--summary", "--record", "last"}, "--record 'last': cannot be given with --summary"},
      {{"--deterred-at", "5"}, "--deterred-at '5': needs --summary"},
      {{"--summary", "--deterred-at", "101"}, "--deterred-at '101': must be from 0 to 100"},
      {{"--summary", "--deterred-at", "-1"}, "--deterred-at '-1': must be from 0 to 100"},
      {{"--summary", "--deterred-at", "few"}, "--deterred-at 'few': not a whole number"},
      {{"--metadata", ""}, "--metadata '': needs a file name"},
      {{"-o", "a.csv", "--metadata", "a.csv"}, "--metadata 'a.csv': the same file as --output"},
      {{"--plot", "a.svg", "--metadata", "a.svg"}, "--metadata 'a.svg': the same file as --plot"},
      {{"--plot-kind", "sweep"}, "--plot-kind 'sweep': needs --plot"},
      {{"--band", "ci"}, "--band 'ci': needs --plot"},
      {{"--plot", "a.svg", "--plot-kind", "bars"}, "--plot-kind 'bars': give periods or sweep"},
      {{"--plot", "a.svg", "--band", "iqr"}, "--band 'iqr': give sd or ci"},
      {{"--plot", "a.svg", "--officers", "0:10", "--plot-kind", "periods"},
       "--plot-kind 'periods': the sweep has 11 configurations and a chart over the periods "
       "draws at most 10"},
      {{"--plot", "a.svg", "--plot-kind", "sweep"},
       "--plot 'a.svg': a chart over a sweep needs a setting with more than one value"},
      {{"--plot", "a.svg", "--officers", "0:20", "--periods", "0"},
       "--plot 'a.svg': a chart over a sweep needs --periods of 1 or more"},
  };
  for (const Case& c : cases) {
    const std::string message = OptionErrorOf(c.args);
    // A case gives only a part of the message, so some leave out the option's name and pin just
    // the reason.
    EXPECT_NE(message.find(c.message), std::string::npos) << c.message << " -> " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Without --plot-kind the choice turns between 10 and 11 configurations. A given --plot-kind wins
// over the count: 3 configurations are drawn as a sweep when asked.
TEST(BatchRecord, ThePlotKindFollowsTheNumberOfConfigurations) {
  EXPECT_EQ(ParseOptions({"--plot", "a.svg", "--officers", "1:10"}).PlotKind, TPlotKind::Periods);
  EXPECT_EQ(ParseOptions({"--plot", "a.svg", "--officers", "1:11"}).PlotKind, TPlotKind::Sweep);
  EXPECT_EQ(ParseOptions({"--plot", "a.svg", "--officers", "1:3", "--plot-kind", "sweep"}).PlotKind,
            TPlotKind::Sweep);
  EXPECT_EQ(ParseOptions({"--plot", "a.svg", "--plot-kind=periods"}).PlotKind, TPlotKind::Periods);
  EXPECT_EQ(ParseOptions({"--plot", "a.svg", "--band", "ci"}).Band, TBand::Ci);
}

// The lines of `all` whose period (column `column`) is in `periods`, under its header.
std::vector<std::string> Filtered(const std::vector<std::string>& all, std::size_t column,
                                  const std::set<int>& periods) {
  // The header stays whatever the periods, so the result can be compared with a whole output; at()
  // throws if there is not even a header.
  std::vector<std::string> kept = {all.at(0)};
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (periods.count(std::stoi(Fields(all[i]).at(column)))) kept.push_back(all[i]);
  }
  return kept;
}

// The sweep is played once with every period written and once with --record, and the second output
// must be the first with the other periods' rows left out. This fails if the choice of periods
// alters the play, the figures in a row or the order of the rows.
TEST(BatchRecord, EachOutputKindWritesExactlyTheRecordedPeriodsOfEveryPeriodsRows) {
  struct Case {
    std::string record;
    std::set<int> periods;  // of the 12 played, without 0
  };
  const Case cases[] = {
      {"last", {12}},
      {"every:5", {5, 10}},
      {"every:4,last", {4, 8, 12}},
      {"0,every:6", {6, 12}},
      {"all,every:3", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  struct Kind {
    std::vector<std::string> args;
    std::size_t periodColumn;
  };
  const Kind kinds[] = {{{}, 7}, {{"--cells"}, 7}, {{"--aggregate"}, 7}};
  for (const Kind& kind : kinds) {
    const std::vector<std::string> all = Lines(SweepText(With(kSweep, kind.args)));
    for (const Case& c : cases) {
      const std::vector<std::string> recorded =
          Lines(SweepText(With(kSweep, With(kind.args, {"--record", c.record}))));
      // Rows of period 0 are set aside here because the output without --record has none to
      // compare them with; their place and number are checked further down.
      std::vector<std::string> withoutZero = {recorded.at(0)};
      for (std::size_t i = 1; i < recorded.size(); ++i) {
        if (Fields(recorded[i]).at(kind.periodColumn) != "0") withoutZero.push_back(recorded[i]);
      }
      EXPECT_EQ(withoutZero, Filtered(all, kind.periodColumn, c.periods))
          << c.record << " " << kind.args.size();
      // Period 0 comes first in each run's (or configuration's) rows, before period 1.
      const bool zero = c.record.rfind("0,", 0) == 0;
      std::size_t zeros = 0;
      for (std::size_t i = 1; i < recorded.size(); ++i) {
        if (Fields(recorded[i]).at(kind.periodColumn) != "0") continue;
        ++zeros;
        if (i > 1) {  // the row before is another run's, or this run's period 0 too
          const std::vector<std::string> before = Fields(recorded[i - 1]);
          // The second condition is for --cells, where a run has 100 rows of period 0 one after
          // another.
          EXPECT_TRUE(before.at(0) != Fields(recorded[i]).at(0) ||
                      before.at(kind.periodColumn) == "0")
              << recorded[i];
        }
      }
      // Period 0 gives one row for each of the 16 runs, one for each of their 100 cells with
      // --cells (1600), and one for each of the 4 configurations with --aggregate.
      const std::size_t units = kind.args.empty() ? 16 : kind.args[0] == "--cells" ? 1600 : 4;
      EXPECT_EQ(zeros, zero ? units : 0u) << c.record;
    }
  }
}

TEST(BatchRecord, PeriodZeroIsThePopulationRightAfterReset) {
  // The cells of period 0 are compliant, with the probabilities that period 1 starts from:
  // a probationer who complied in period 1 kept its probability.
  const std::vector<std::string> cells =
      Lines(SweepText(With(kSweep, {"--cells", "--record", "0,every:1"})));
  const std::vector<std::string> rows = Lines(SweepText(With(kSweep, {"--record", "0"})));
  std::map<std::string, long> sums;  // run -> sum of the period-0 probabilities
  // A period fills 100 consecutive rows, one for each cell, so the row 100 further on is the same
  // cell one period later. The bound leaves out only the last period of the last run, which has no
  // next row.
  for (std::size_t i = 1; i + 100 < cells.size(); ++i) {
    const std::vector<std::string> f = Fields(cells[i]);
    if (f[7] != "0") continue;
    EXPECT_EQ(f[9], "compliant");
    sums[f[0]] += std::stol(f[10]);
    const std::vector<std::string> next = Fields(cells[i + 100]);
    // This and the next check guard the step of 100 rows: with another layout the probabilities
    // compared below would belong to unrelated cells.
    ASSERT_EQ(next[7], "1");
    ASSERT_EQ(next[8], f[8]);
    if (next[9] == "compliant") {
      EXPECT_EQ(next[10], f[10]) << cells[i];
    }
    EXPECT_GE(std::stol(f[10]), 5);  // drawn from the range 5..95
    EXPECT_LE(std::stol(f[10]), 95);
  }
  ASSERT_EQ(rows.size(), 17u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = Fields(rows[i]);
    EXPECT_EQ(f[7] + "," + f[8] + "," + f[9], "0,0,0");
    // A run's row carries the mean over its 100 cells, so the sum gathered from the other sweep's
    // cells must give it: a sum of 5012 reads as 50.12.
    EXPECT_DOUBLE_EQ(std::stod(f[10]), sums.at(f[0]) / 100.0) << rows[i];
  }
}

// With three threads the runs may finish in another order than with one, so the whole text is
// compared, which covers the order of the rows as well as their figures.
TEST(BatchRecord, RecordedOutputIsTheSameWhateverTheThreads) {
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--record", "0,every:5"},
        std::vector<std::string>{"--record", "last", "--aggregate"},
        std::vector<std::string>{"--record", "0,last", "--cells"}}) {
    const std::string one = SweepText(With(kSweep, extra), 1);
    EXPECT_EQ(SweepText(With(kSweep, extra), 3), one);
  }
}

}  // namespace
