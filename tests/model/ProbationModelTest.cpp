// Reset and enforcement period: the worked examples, draw consumption and the edge values.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "model/ProbationModel.h"

namespace {

// Counts the draws between two states by stepping a copy of the earlier one.
int DrawsBetween(TRandomSource before, const TRandomSource& after, int limit = 1000) {
  for (int n = 0; n <= limit; ++n) {
    if (before.State == after.State) return n;
    NextRandom(before);
  }
  return -1;
}

std::vector<std::int32_t> First10(const std::array<std::int32_t, PopulationSize>& a) {
  return {a.begin(), a.begin() + 10};
}

struct Fresh : ::testing::Test {
  TProbationModel model;
  TRandomSource source = StartRandomSource();
};

TEST_F(Fresh, InitialValues) {
  EXPECT_EQ(model.MinProb, 5);
  EXPECT_EQ(model.MaxProb, 95);
  EXPECT_EQ(model.NumberOfOfficers, 5);
  EXPECT_EQ(model.OfficersLeft, 0);
  EXPECT_EQ(model.CaughtProbChange, 0);
  EXPECT_EQ(model.NotCaughtProbChange, 0);
  for (int k = 0; k < PopulationSize; ++k) {
    EXPECT_EQ(model.ViolationProb[k], 0);
    EXPECT_EQ(model.ProbationerStatus[k], StatusCompliant);
  }
  EXPECT_EQ(ProbationModel, TProbationModel{});
}

TEST_F(Fresh, DefaultResetGivesTheKnownPopulation) {
  ResetModel(model, source, 5, 95);
  EXPECT_EQ(First10(model.ViolationProb),
            (std::vector<std::int32_t>{51, 60, 54, 67, 78, 45, 94, 26, 83, 56}));
  EXPECT_EQ(DrawsBetween(StartRandomSource(), source), 100);
  for (int k = 0; k < PopulationSize; ++k) {
    EXPECT_GE(model.ViolationProb[k], 5);
    EXPECT_LE(model.ViolationProb[k], 95);
  }
  // Officers and changes are left alone.
  EXPECT_EQ(model.NumberOfOfficers, 5);
  EXPECT_EQ(model.CaughtProbChange, 0);
}

TEST_F(Fresh, ResetClearsStatusesAndStoresTheRange) {
  ResetModel(model, source, 5, 95);
  RunPeriod(model, source, 5, 10, 5);
  ResetModel(model, source, 30, 40);
  EXPECT_EQ(model.MinProb, 30);
  EXPECT_EQ(model.MaxProb, 40);
  for (int k = 0; k < PopulationSize; ++k) {
    EXPECT_EQ(model.ProbationerStatus[k], StatusCompliant);
    EXPECT_GE(model.ViolationProb[k], 30);
    EXPECT_LE(model.ViolationProb[k], 40);
  }
}

TEST_F(Fresh, WorkedPeriod) {
  ResetModel(model, source, 5, 95);
  const TRandomSource afterReset = source;
  RunPeriod(model, source, 5, 10, 5);
  EXPECT_EQ(First10(model.ProbationerStatus),
            (std::vector<std::int32_t>{2, 2, 2, 0, 2, 2, 1, 1, 1, 1}));
  EXPECT_EQ(First10(model.ViolationProb),
            (std::vector<std::int32_t>{41, 50, 44, 67, 68, 35, 99, 31, 88, 61}));
  std::vector<int> caught;
  int violators = 0;
  for (int k = 0; k < PopulationSize; ++k) {
    if (model.ProbationerStatus[k] != StatusCompliant) ++violators;
    if (model.ProbationerStatus[k] == StatusCaught) caught.push_back(k);
  }
  EXPECT_EQ(violators, 62);
  EXPECT_EQ(caught, (std::vector<int>{0, 1, 2, 4, 5}));
  EXPECT_EQ(model.NumberOfOfficers, 5);
  EXPECT_EQ(model.OfficersLeft, 0);
  EXPECT_EQ(model.CaughtProbChange, 10);
  EXPECT_EQ(model.NotCaughtProbChange, 5);
  EXPECT_EQ(DrawsBetween(afterReset, source), 100);
}

TEST_F(Fresh, DrawConsumptionOfResets) {
  struct Case {
    std::int32_t min, max;
    int draws;
  };
  for (const Case c : {Case{5, 95, 100}, Case{40, 40, 100}, Case{40, 39, 0}, Case{80, 20, 100},
                       Case{INT_MIN, INT_MAX, 0}, Case{0, INT_MAX, 100}}) {
    TProbationModel m;
    TRandomSource s = StartRandomSource();
    ResetModel(m, s, c.min, c.max);
    EXPECT_EQ(DrawsBetween(StartRandomSource(), s), c.draws) << c.min << ".." << c.max;
  }
}

TEST_F(Fresh, DegenerateAndInvertedRanges) {
  ResetModel(model, source, 40, 40);
  for (std::int32_t p : model.ViolationProb) EXPECT_EQ(p, 40);

  ResetModel(model, source, 40, 39);  // width 0: everybody gets the lower end
  for (std::int32_t p : model.ViolationProb) EXPECT_EQ(p, 40);

  ResetModel(model, source, 80, 20);  // width -59: 80 .. 138, all above the upper end
  for (std::int32_t p : model.ViolationProb) {
    EXPECT_GE(p, 80);
    EXPECT_LE(p, 138);
  }
  EXPECT_EQ(model.MinProb, 80);
  EXPECT_EQ(model.MaxProb, 20);
}

TEST_F(Fresh, ExtremeRangesWrapAsMachineWords) {
  // Width 2^32 wraps to 0: no draw, every probability is MinProb.
  ResetModel(model, source, INT_MIN, INT_MAX);
  for (std::int32_t p : model.ViolationProb) EXPECT_EQ(p, INT_MIN);

  // Width INT_MAX - (-1) + 1 wraps to INT_MIN + 1; draws land anywhere and the sum wraps.
  TRandomSource copy = source;
  ResetModel(model, source, -1, INT_MAX);
  for (int k = 0; k < PopulationSize; ++k) {
    const std::int32_t r = RandomBelow(copy, INT_MIN + 1);
    EXPECT_EQ(model.ViolationProb[k], r - 1);
  }

  // Min INT_MAX, max 0: width INT_MIN + 2 (negative); INT_MAX + r wraps below zero.
  ResetModel(model, source, INT_MAX, 0);
  bool wrapped = false;
  for (std::int32_t p : model.ViolationProb) wrapped = wrapped || p < 0;
  EXPECT_TRUE(wrapped);
}

TEST_F(Fresh, RunBeforeResetTakesDrawsButNobodyViolates) {
  RunPeriod(model, source, 5, 10, 5);
  for (int k = 0; k < PopulationSize; ++k) {
    EXPECT_EQ(model.ProbationerStatus[k], StatusCompliant);
    EXPECT_EQ(model.ViolationProb[k], 0);
  }
  EXPECT_EQ(DrawsBetween(StartRandomSource(), source), 100);
}

TEST_F(Fresh, CertainAndImpossibleViolators) {
  model.ViolationProb.fill(0);
  for (int k = 0; k < 50; ++k) model.ViolationProb[k] = k % 2 ? 100 : 1000;
  for (int k = 50; k < 100; ++k) model.ViolationProb[k] = k % 2 ? 0 : -7;
  model.MaxProb = INT_MAX;  // keep the changes out of the picture
  for (int period = 0; period < 20; ++period) {
    RunPeriod(model, source, 0, 0, 0);
    for (int k = 0; k < PopulationSize; ++k) {
      ASSERT_EQ(model.ProbationerStatus[k], k < 50 ? StatusViolated : StatusCompliant) << k;
    }
  }
}

TEST_F(Fresh, NoOfficersMeansNobodyIsCaught) {
  for (std::int32_t officers : {0, -1, INT_MIN}) {
    TProbationModel m;
    TRandomSource s = StartRandomSource();
    ResetModel(m, s, 5, 95);
    RunPeriod(m, s, officers, 10, 5);
    EXPECT_EQ(m.NumberOfOfficers, officers);
    EXPECT_EQ(m.OfficersLeft, officers);
    EXPECT_EQ(std::count(m.ProbationerStatus.begin(), m.ProbationerStatus.end(), StatusCaught), 0);
    EXPECT_EQ(std::count(m.ProbationerStatus.begin(), m.ProbationerStatus.end(), StatusViolated),
              62);
  }
}

TEST_F(Fresh, OfficersGoToTheFirstViolatorsAndAreNotCarriedOver) {
  model.ViolationProb.fill(100);  // everybody violates
  model.MinProb = 200;            // and nobody's probability moves
  model.MaxProb = 0;
  for (std::int32_t officers : {3, 0, 100, 150, 7}) {
    RunPeriod(model, source, officers, 10, 5);
    for (int k = 0; k < PopulationSize; ++k) {
      ASSERT_EQ(model.ProbationerStatus[k], k < officers ? StatusCaught : StatusViolated)
          << officers << " officers, probationer " << k;
      ASSERT_EQ(model.ViolationProb[k], 100);
    }
    EXPECT_EQ(model.OfficersLeft, officers > 100 ? officers - 100 : 0);
  }
}

TEST_F(Fresh, StrictBoundsAndUnclampedChanges) {
  // Every probationer violates (probabilities >= 100 or MinProb/MaxProb chosen around them).
  struct Case {
    std::int32_t min, max, prob, officers, caughtChange, notCaughtChange, expected;
  };
  const Case cases[] = {
      {5, 95, 105, 1, 10, 5, 95},      // caught, above MinProb: lowered
      {105, 200, 105, 1, 10, 5, 105},  // caught at MinProb: unchanged
      {106, 200, 105, 1, 10, 5, 105},  // caught below MinProb: unchanged
      {99, 200, 100, 1, 10, 5, 90},    // one step carries it past the lower bound
      {5, 101, 100, 0, 10, 5, 105},    // uncaught, below MaxProb: raised past it
      {5, 100, 100, 0, 10, 5, 100},    // uncaught at MaxProb: unchanged
      {5, 95, 100, 0, 10, 5, 100},     // uncaught above MaxProb: unchanged
      {5, 95, 150, 1, -10, 5, 160},    // a negative caught change raises
      {5, 200, 150, 0, 10, -30, 120},  // a negative not-caught change lowers
  };
  for (const Case& c : cases) {
    TProbationModel m;
    m.ViolationProb.fill(c.prob);
    ResetModel(m, source, c.min, c.max);  // sets the bounds ...
    m.ViolationProb.fill(c.prob);         // ... then put the probabilities back
    RunPeriod(m, source, c.officers, c.caughtChange, c.notCaughtChange);
    EXPECT_EQ(m.ViolationProb[0], c.expected)
        << "min " << c.min << " max " << c.max << " prob " << c.prob << " officers " << c.officers;
  }
}

TEST_F(Fresh, ChangesWrapAtTheEdgesOfTheWord) {
  model.MinProb = INT_MIN;
  model.MaxProb = INT_MAX;
  model.ViolationProb.fill(INT_MAX - 1);  // violates in every period
  RunPeriod(model, source, 1, INT_MIN, INT_MAX);
  // Caught: INT_MAX - 1 - INT_MIN wraps to -2.
  EXPECT_EQ(model.ProbationerStatus[0], StatusCaught);
  EXPECT_EQ(model.ViolationProb[0], -2);
  // Not caught: INT_MAX - 1 + INT_MAX wraps to -3.
  EXPECT_EQ(model.ProbationerStatus[1], StatusViolated);
  EXPECT_EQ(model.ViolationProb[1], -3);
}

TEST(GlobalModel, WrappersActOnTheProcessModelAndSource) {
  const TProbationModel savedModel = ProbationModel;
  const TRandomSource savedSource = RandomSource;
  TProbationModel mine;
  TRandomSource source = RandomSource;
  ResetModel(5, 95);
  RunPeriod(5, 10, 5);
  ResetModel(mine, source, 5, 95);
  RunPeriod(mine, source, 5, 10, 5);
  EXPECT_EQ(ProbationModel, mine);
  EXPECT_EQ(RandomSource.State, source.State);
  ProbationModel = savedModel;
  RandomSource = savedSource;
}

}  // namespace
