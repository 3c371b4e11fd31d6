// The period kernels against the model: every implementation this build has and this
// processor runs gives exactly ResetModel's population and RunPeriod's populations,
// statuses, officers and random state, and MeasurePeriod's statistics, after every period.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/engine/Sweep.h"
#include "batch/kernel/KernelCommon.h"
#include "batch/kernel/PeriodKernel.h"

namespace {

struct TSettings {
  std::int32_t Min, Max, Officers, CaughtChange, NotCaughtChange;
};

// The edges: inverted, degenerate and extreme ranges (width 0, 1, 2^31 and wrapped ones),
// officers from below 0 to beyond every probationer, changes that reverse or wrap.
const std::vector<TSettings> kEdges = {
    {5, 95, 5, 10, 5},    // the window's
    {0, 100, 0, 10, 5},   // no officers
    {0, 100, 100, 3, 3},  // an officer for everyone
    {0, 100, 50, 1, 1},
    {0, 100, 99, 7, 2},
    {0, 100, 101, 7, 2},
    {0, 100, 112, 7, 2},
    {0, 100, -10, 4, 4},  // officers below 0
    {0, 100, 124, 4, 4},
    {0, 100, INT_MAX, 4, 4},
    {0, 100, INT_MIN, 4, 4},
    {90, 10, 20, 5, 5},                // inverted range
    {50, 50, 10, 5, 5},                // width 1
    {0, -1, 10, 5, 5},                 // width 0: no draws at reset
    {INT_MIN, INT_MAX, 10, 5, 5},      // width 2^32 wraps to 0
    {INT_MIN, INT_MAX - 1, 10, 5, 5},  // width -1
    {INT_MIN, 0, 30, 5, 5},            // width wraps negative
    {0, INT_MAX, 30, 5, 5},            // width INT_MIN: 2^31
    {-50, 150, 40, 10, 5},
    {5, 95, 20, -7, -3},            // reversed changes
    {5, 95, 20, INT_MIN, INT_MAX},  // changes that wrap
    {5, 95, 60, INT_MAX, INT_MIN},
    {INT_MAX - 40, INT_MAX, 10, -100, 100},  // near the top, wrapping over it
    {INT_MIN, INT_MIN + 40, 10, 100, -100},  // near the bottom, wrapping under it
    {-20, 20, 30, 1, 1},                     // negative probabilities
};

// The 64-bit state a trial starts from: the engine's seed rule.
std::uint64_t SeedState(std::uint64_t seed, std::uint64_t trial) {
  return SplitMix64(seed << 32 | trial);
}

class Kernel : public ::testing::TestWithParam<TKernelKind> {
 protected:
  void SetUp() override {
    kernel_ = FindKernel(GetParam());
    if (!kernel_) GTEST_SKIP() << "not run here: " << WhyNotKernel(GetParam());
  }

  // Resets both sides and plays `periods` periods with `settings(period)`, comparing the
  // whole model, the random state and the statistics after the reset and every period.
  template <class SettingsOf>
  void PlayBoth(std::uint64_t state, std::int32_t min, std::int32_t max, int periods,
                SettingsOf settingsOf, const std::string& what) {
    TProbationModel reference, subject;
    TRandomSource referenceSource{state}, subjectSource{state};
    ResetModel(reference, referenceSource, min, max);
    kernel_->Reset(subject, subjectSource, min, max);
    ASSERT_EQ(subject, reference) << what << " after reset";
    ASSERT_EQ(subjectSource.State, referenceSource.State) << what << " after reset";
    for (int p = 1; p <= periods; ++p) {
      const TSettings s = settingsOf(p);
      RunPeriod(reference, referenceSource, s.Officers, s.CaughtChange, s.NotCaughtChange);
      const TPeriodStats expected = MeasurePeriod(reference);
      const TPeriodStats got =
          kernel_->Period(subject, subjectSource, s.Officers, s.CaughtChange, s.NotCaughtChange);
      ASSERT_EQ(subject, reference) << what << " period " << p;
      ASSERT_EQ(subjectSource.State, referenceSource.State) << what << " period " << p;
      ASSERT_EQ(got.Violated, expected.Violated) << what << " period " << p;
      ASSERT_EQ(got.Caught, expected.Caught) << what << " period " << p;
      ASSERT_EQ(got.ProbSum, expected.ProbSum) << what << " period " << p;
      ASSERT_EQ(got.MinProb, expected.MinProb) << what << " period " << p;
      ASSERT_EQ(got.MaxProb, expected.MaxProb) << what << " period " << p;
    }
  }

  const TPeriodKernel* kernel_ = nullptr;
};

TEST_P(Kernel, IsTheModelOverEdgeSettingsSeedsAndThousandsOfPeriods) {
  for (std::size_t row = 0; row < kEdges.size(); ++row) {
    const TSettings s = kEdges[row];
    for (std::uint64_t seed : {0u, 1u, 7u, 123456u}) {
      PlayBoth(
          SeedState(seed, row), s.Min, s.Max, 2000, [&](int) { return s; },
          "edge row " + std::to_string(row) + " seed " + std::to_string(seed));
      if (HasFatalFailure()) return;
    }
  }
  // The window's own start state.
  PlayBoth(
      StartRandomSource().State, 5, 95, 3000, [](int) { return kEdges[0]; }, "start state");
}

TEST_P(Kernel, IsTheModelWhenTheSettingsChangeEveryPeriod) {
  // Random trials: a range from the edges or any 32-bit values, and every period settings
  // from the edges or any 32-bit values, as the window allows between two clicks.
  TRandomSource pick{SeedState(99, 0)};
  const auto any = [&pick] {
    NextRandom(pick);
    return static_cast<std::int32_t>(pick.State >> 32);
  };
  const auto below = [&pick](int n) { return static_cast<int>(RandomBelow(pick, n)); };
  for (int trial = 0; trial < 300; ++trial) {
    const TSettings range =
        kEdges[static_cast<std::size_t>(below(static_cast<int>(kEdges.size())))];
    const bool wide = below(4) == 0;
    const std::int32_t min = wide ? any() : range.Min;
    const std::int32_t max = wide ? any() : range.Max;
    const int periods = below(10) == 0 ? 1 + below(3000) : 1 + below(40);
    PlayBoth(
        SeedState(5, static_cast<std::uint64_t>(trial)), min, max, periods,
        [&](int) {
          TSettings s = kEdges[static_cast<std::size_t>(below(static_cast<int>(kEdges.size())))];
          if (below(3) == 0) s.Officers = any();
          if (below(3) == 0) s.Officers = below(130) - 10;
          if (below(4) == 0) s.CaughtChange = any();
          if (below(4) == 0) s.NotCaughtChange = any();
          return s;
        },
        "trial " + std::to_string(trial));
    if (HasFatalFailure()) return;
  }
}

std::string KindName(const ::testing::TestParamInfo<TKernelKind>& info) {
  switch (info.param) {
    case TKernelKind::Portable:
      return "Portable";
    case TKernelKind::Avx2:
      return "Avx2";
    case TKernelKind::Avx512:
      return "Avx512";
    case TKernelKind::Avx512Ifma:
      return "Avx512Ifma";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltKernel, Kernel, ::testing::ValuesIn(BuiltKernels()), KindName);

// The arithmetic the kernels share, at its boundaries.
TEST(KernelArithmetic, RemainderBy100IsExactForEvery31BitDraw) {
  using namespace kernel_detail;
  // A multiply-high quotient only ever errs upwards, and only at the last number before a
  // multiple of 100: checking those and the multiples themselves covers every draw.
  for (std::uint64_t q = 0; q <= (std::uint64_t{1} << 31) / 100; ++q) {
    for (std::uint64_t n : {100 * q, 100 * q + 99}) {
      if (n >= std::uint64_t{1} << 31) continue;
      ASSERT_EQ((n * kRecip100) >> kRecip100Shift, q) << n;
      // IFMA's: bits 52 and up of n * kRecip100Ifma (n < 2^31, the multiplier < 2^46).
      const std::uint64_t high = kRecip100Ifma >> 32, low = kRecip100Ifma & 0xFFFFFFFFu;
      ASSERT_EQ((n * high + ((n * low) >> 32)) >> 20, q) << n;
    }
  }
}

TEST(KernelArithmetic, ResetRemainderIsExactAtEveryQuotientBoundary) {
  using namespace kernel_detail;
  const std::uint64_t top = std::uint64_t{1} << 31;
  for (std::uint64_t divisor :
       {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{7}, std::uint64_t{91},
        std::uint64_t{100}, std::uint64_t{1000003}, std::uint64_t{46341}, (top / 3) + 1,
        top / 2 + 1, top - 1, top}) {
    const double d = static_cast<double>(divisor);
    const std::uint64_t step = divisor < 1000 ? divisor * 9973 : divisor;
    for (std::uint64_t m = divisor; m < top + divisor; m += step) {
      for (std::uint64_t n : {m - 1, m, m + 1, top - 1}) {
        if (n >= top) continue;
        ASSERT_EQ(RemainderBelow2To31(static_cast<std::int32_t>(n),
                                      static_cast<std::uint32_t>(divisor), d),
                  n % divisor)
            << n << " % " << divisor;
      }
    }
  }
}

TEST(KernelChoice, ByNameWithOneLineForAnUnknownOrMissingKernel) {
  EXPECT_EQ(&ChooseKernel(nullptr), &BestKernel());
  EXPECT_EQ(&ChooseKernel(""), &BestKernel());
  EXPECT_EQ(ChooseKernel("portable").Kind, TKernelKind::Portable);
  try {
    ChooseKernel("avx1024\nx");
    FAIL() << "an unknown kernel was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "DETERRENCE_KERNEL 'avx1024?x': not a kernel (avx512, avx2 or portable)");
  }
  for (const char* name : {"avx2", "avx512"}) {
    const TKernelKind kind = std::string(name) == "avx2" ? TKernelKind::Avx2 : TKernelKind::Avx512;
    if (FindKernel(kind)) {
      const TKernelKind chosen = ChooseKernel(name).Kind;
      EXPECT_TRUE(chosen == kind ||
                  (kind == TKernelKind::Avx512 && chosen == TKernelKind::Avx512Ifma))
          << name;
      // avx512 takes IFMA where the processor has it.
      if (kind == TKernelKind::Avx512 && FindKernel(TKernelKind::Avx512Ifma)) {
        EXPECT_EQ(chosen, TKernelKind::Avx512Ifma);
      }
    } else {
      EXPECT_THROW(ChooseKernel(name), std::invalid_argument) << name;
    }
  }
  // The best is the last built one that runs here.
  const TKernelKind best = BestKernel().Kind;
  for (TKernelKind kind : BuiltKernels()) {
    if (FindKernel(kind)) {
      EXPECT_GE(static_cast<int>(best), static_cast<int>(kind));
    }
  }
}

}  // namespace
