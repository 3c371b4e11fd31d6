// The benchmarks' one rule for medians, quartiles and per-round ratios, and the reading of
// the rounds that the scripts hand to round_stats.
#include <gtest/gtest.h>

#include <sstream>

#include "RoundStats.h"

namespace {

using round_stats::TBadInput;

// A quantile q of n sorted values lies at position q * (n - 1), counted from 0, and is
// interpolated between its neighbours. For 1, 1, 1, 9 the upper quartile is at 2.25, a quarter of
// the way from 1 to 9, which gives 3. The values may come in any order.
TEST(Spread, IsLinearBetweenTheNearestRanks) {
  struct Case {
    std::vector<double> Values;
    double Median, Low, High;
  };
  const Case cases[] = {
      {{5}, 5, 5, 5},
      // An even count: the median lies halfway between the middle two, not on the lower one.
      {{4, 1, 3, 2}, 2.5, 1.75, 3.25},
      {{3, 1, 2}, 2, 1.5, 2.5},
      {{50, 10, 40, 20, 30}, 30, 20, 40},
      {{1, 1, 1, 9}, 1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Values));
    const round_stats::TSpread s = round_stats::SpreadOf(c.Values);
    EXPECT_DOUBLE_EQ(s.Median, c.Median);
    EXPECT_DOUBLE_EQ(s.Low, c.Low);
    EXPECT_DOUBLE_EQ(s.High, c.High);
    EXPECT_EQ(s.Count, static_cast<long>(c.Values.size()));
  }
}

TEST(Quantile, OfNothingIsZeroAndTheEndsAreTheExtremes) {
  // No values give 0 and no failure, so a caller that must tell this from a real 0 has to look at
  // the count.
  EXPECT_EQ(round_stats::Quantile({}, 0.5), 0);
  EXPECT_EQ(round_stats::Quantile({7, -2, 3}, 0), -2);
  EXPECT_EQ(round_stats::Quantile({7, -2, 3}, 1), 7);
}

TEST(Compare, TheRatioIsTheMedianOfEachRoundsRatioNotTheRatioOfMedians) {
  // Rounds 2/1, 6/2, 3/3: ratios 2, 3 and 1; the medians of each side are 3 and 2.
  const round_stats::TComparison c = round_stats::Compare({{2, 6, 3}, {1, 2, 3}});
  EXPECT_DOUBLE_EQ(c.SubjectMedian, 3);
  EXPECT_DOUBLE_EQ(c.FloorMedian, 2);
  // The ratio of the medians would be 3 / 2 = 1.5, so a median of 2 shows that the division is
  // done round by round, before the median is taken.
  EXPECT_DOUBLE_EQ(c.Ratio.Median, 2);
  EXPECT_DOUBLE_EQ(c.Ratio.Low, 1.5);
  EXPECT_DOUBLE_EQ(c.Ratio.High, 2.5);
  EXPECT_EQ(c.Ratio.Count, 3);
}

TEST(ReadRounds, TakesOnePairALineAndSkipsBlankLines) {
  // The input mixes a space, a tab, leading and trailing blanks and an exponent; a line with only
  // a carriage return counts as blank.
  std::istringstream in("1.5 3\n\n  2e3\t4 \n\r\n");
  const round_stats::TRounds rounds = round_stats::ReadRounds(in);
  EXPECT_EQ(rounds.Subject, (std::vector<double>{1.5, 2000}));
  EXPECT_EQ(rounds.Floor, (std::vector<double>{3, 4}));
}

TEST(ReadRounds, ALineThatIsNoRoundFailsNamingTheLine) {
  struct Case {
    const char* Input;
    const char* Says;  // part of the message
  };
  const Case cases[] = {
      {"1 2\n3\n", "line 2: 2 numbers expected"}, {"1 2 3\n", "line 1: 2 numbers expected"},
      {"1 x\n", "line 1: 'x' is not a number"},   {"12ms 3\n", "'12ms' is not a number"},
      {"nan 3\n", "'nan' is not a number"},       {"\n5 0\n", "line 2: the floor must be above 0"},
      {"5 -1\n", "the floor must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Input);
    std::istringstream in(c.Input);
    try {
      round_stats::ReadRounds(in);
      // Reached only if nothing was thrown; without it a bad line that was accepted would pass the
      // test.
      ADD_FAILURE() << "no failure";
    } catch (const TBadInput& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(ReadValues, TakesOneNumberALine) {
  std::istringstream in("3\n\n1.25\n");
  EXPECT_EQ(round_stats::ReadValues(in), (std::vector<double>{3, 1.25}));
  std::istringstream two("3 4\n");
  EXPECT_THROW(round_stats::ReadValues(two), TBadInput);
}

}  // namespace
