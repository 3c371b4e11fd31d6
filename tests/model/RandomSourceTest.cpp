// The random source: its fixed start, its draws and what each call consumes.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "model/RandomSource.h"

namespace {

std::vector<std::int32_t> Draws(TRandomSource source, std::int32_t n, int count) {
  std::vector<std::int32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(RandomBelow(source, n));
  return out;
}

TEST(RandomSource, StartsFromTheFixedState) {
  EXPECT_EQ(StartRandomSource().State, 22695478u);
  // The process-wide source has not been touched by anything before main.
  EXPECT_EQ(RandomSource.State, StartRandomSource().State);
}

TEST(RandomSource, FirstDrawsAfterStart) {
  EXPECT_EQ(Draws(StartRandomSource(), 100, 3), (std::vector<std::int32_t>{49, 4, 86}));
  EXPECT_EQ(Draws(StartRandomSource(), 91, 6), (std::vector<std::int32_t>{46, 55, 49, 62, 73, 40}));
}

TEST(RandomSource, MatchesTheSplitWordStep) {
  // The 64-bit step written out on the two 32-bit words must agree with the 64-bit product.
  TRandomSource source = StartRandomSource();
  std::uint32_t h = 0, l = 22695478u;
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t lowProduct = std::uint64_t{l} * 20021u;
    const std::uint32_t lowPart = static_cast<std::uint32_t>(lowProduct);
    const std::uint32_t carry = lowPart == 0xFFFFFFFFu ? 1u : 0u;
    const std::uint32_t newH =
        h * 20021u + l * 346u + static_cast<std::uint32_t>(lowProduct >> 32) + carry;
    l = lowPart + 1u;
    h = newH;
    const std::int32_t r = NextRandom(source);
    ASSERT_GE(r, 0);
    ASSERT_EQ(static_cast<std::uint32_t>(r), h & 0x7FFFFFFFu) << "draw " << i;
    ASSERT_EQ(source.State, (std::uint64_t{h} << 32) | l);
  }
}

TEST(RandomSource, BelowZeroTakesNoDrawAndOneTakesOne) {
  TRandomSource a = StartRandomSource();
  TRandomSource b = StartRandomSource();
  EXPECT_EQ(RandomBelow(a, 0), 0);
  EXPECT_EQ(a.State, b.State);
  EXPECT_EQ(RandomBelow(a, 100), RandomBelow(b, 100));

  TRandomSource c = StartRandomSource();
  EXPECT_EQ(RandomBelow(c, 1), 0);
  EXPECT_NE(c.State, StartRandomSource().State);
  EXPECT_EQ(RandomBelow(c, 100), 4);  // the second draw of the sequence
}

TEST(RandomSource, NegativeBoundsGiveTheRangeOfTheirMagnitude) {
  struct Case {
    std::int32_t n;
    std::int32_t below;  // results lie in 0 .. below - 1
  };
  for (const Case c : {Case{-3, 3}, Case{-1, 1}, Case{-100, 100}}) {
    TRandomSource source = StartRandomSource();
    for (int i = 0; i < 2000; ++i) {
      const std::int32_t r = RandomBelow(source, c.n);
      ASSERT_GE(r, 0) << c.n;
      ASSERT_LT(r, c.below) << c.n;
    }
  }
  // The extreme bound: any draw (0 .. 2^31 - 1) is its own remainder.
  TRandomSource x = StartRandomSource();
  TRandomSource y = StartRandomSource();
  EXPECT_EQ(RandomBelow(x, INT_MIN), NextRandom(y));
  EXPECT_EQ(RandomBelow(x, INT_MAX), NextRandom(y) % INT_MAX);
}

TEST(RandomSource, GlobalWrappersAdvanceTheProcessSource) {
  const TRandomSource saved = RandomSource;
  TRandomSource copy = RandomSource;
  EXPECT_EQ(RandomBelow(100), RandomBelow(copy, 100));
  EXPECT_EQ(NextRandom(), NextRandom(copy));
  EXPECT_EQ(RandomSource.State, copy.State);
  RandomSource = saved;
}

}  // namespace
