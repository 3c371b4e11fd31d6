// What every implementation of the period kernel shares: the jump table that gives all 100
// draws of a period from its start state, the reset, and the count of officers.
// Included by units compiled for different instruction sets, so everything here is data or
// has internal linkage (static): no inline function whose out-of-line copy the linker could
// take from a unit built for another processor than the one the program runs on.
#pragma once
#include <cstdint>

#include "batch/kernel/KernelApi.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <bit>  // MSVC builds only the portable kernel, so the standard's functions are safe
#define DETERRENCE_POPCOUNT64(w) std::popcount(w)
#define DETERRENCE_CTZ64(w) std::countr_zero(w)
#else
#define DETERRENCE_POPCOUNT64(w) __builtin_popcountll(w)
#define DETERRENCE_CTZ64(w) __builtin_ctzll(w)
#endif

namespace kernel_detail {

constexpr std::uint64_t kMultiplier = 0x0000015A00004E35ull;  // the generator's (RandomSource.h)

// Lanes of the padded arrays: 100 rounded up to whole vectors of 16 words.
constexpr int kPadded = 112;

// S_k = A^k S + C_k (mod 2^64) is the state after k draws from S. The table keeps 2 A^k and
// 2 C_k in entry k - 1, so that (2 S_k) >> 33 is the k-th draw itself: bits 32..62 of S_k.
struct TJumpTable {
  alignas(64) std::uint64_t Mul[kPadded];
  alignas(64) std::uint64_t Add[kPadded];
  std::uint64_t PeriodMul, PeriodAdd;  // A^100 and C_100: the state after a period
};

consteval TJumpTable MakeJumpTable() {
  TJumpTable t{};
  std::uint64_t a = 1, c = 0;
  for (int k = 0; k < kDraws; ++k) {
    a *= kMultiplier;
    c = c * kMultiplier + 1;
    t.Mul[k] = 2 * a;
    t.Add[k] = 2 * c;
  }
  t.PeriodMul = a;
  t.PeriodAdd = c;
  return t;
}

inline constexpr TJumpTable JumpTable = MakeJumpTable();

// n % 100 for n < 2^31 as a multiply and a shift: 1374389535 = ceil(2^37 / 100), exact for
// every 31-bit n since 100 * 1374389535 - 2^37 = 28 <= 2^(37 - 31).
constexpr std::uint64_t kRecip100 = 1374389535;
constexpr int kRecip100Shift = 37;
// The same with IFMA's 52-bit multiply-high: ceil(2^52 / 100); 100 * it - 2^52 = 4.
constexpr std::uint64_t kRecip100Ifma = 45035996273705;

// n % divisor for 0 <= n < 2^31 and 1 <= divisor <= 2^31 (d: divisor as a double), by double
// division: the rounded n / d never reaches the next whole number (its error is below
// n / d * 2^-53, less than the 1 / divisor that separates it from one), so truncating it gives
// the quotient exactly, and the vector units have no integer division.
static inline std::uint32_t RemainderBelow2To31(std::int32_t n, std::uint32_t divisor, double d) {
  const auto q = static_cast<std::int32_t>(static_cast<double>(n) / d);
  return static_cast<std::uint32_t>(n) - static_cast<std::uint32_t>(q) * divisor;
}

// Draws 100 numbers below |width| as RandomBelow(width) does (the truncating remainder of a
// non-negative draw is the draw modulo |width|), adds minProb, and advances the state by 100.
static inline void ResetBody(std::int32_t* prob, std::uint64_t& state, std::int32_t minProb,
                             std::int32_t width) {
  const std::uint64_t s = state;
  const std::uint32_t divisor =
      width < 0 ? 0u - static_cast<std::uint32_t>(width) : static_cast<std::uint32_t>(width);
  const double d = static_cast<double>(divisor);
  const std::uint32_t min = static_cast<std::uint32_t>(minProb);
  for (int k = 0; k < kDraws; ++k) {
    const auto n = static_cast<std::int32_t>((JumpTable.Mul[k] * s + JumpTable.Add[k]) >> 33);
    prob[k] = static_cast<std::int32_t>(RemainderBelow2To31(n, divisor, d) + min);
  }
  state = JumpTable.PeriodMul * s + JumpTable.PeriodAdd;
}

// The position of the n-th set bit of w (1 <= n <= popcount(w)), clearing the lower ones.
static inline int NthSetBit(std::uint64_t w, int n) {
  for (; n > 1; --n) w &= w - 1;
  return DETERRENCE_CTZ64(w);
}

// Officers go to the first violators in index order: those before the returned index are
// caught, those from it on are not. lo and hi: the violators of 0..63 and 64..99 as bits.
static inline int CaughtBefore(std::uint64_t lo, std::uint64_t hi, std::int32_t officers) {
  if (officers <= 0) return 0;
  const int inLo = DETERRENCE_POPCOUNT64(lo);
  if (officers > inLo + DETERRENCE_POPCOUNT64(hi)) return kPadded;
  if (officers <= inLo) return NthSetBit(lo, officers) + 1;
  return 64 + NthSetBit(hi, officers - inLo) + 1;
}

// The statistics that follow from the counts alone.
static inline void CountCaught(TPeriodStats& stats, std::int32_t officers) {
  const std::int32_t canCatch = officers < 0 ? 0 : officers;
  stats.Caught = stats.Violated < canCatch ? stats.Violated : canCatch;
}

}  // namespace kernel_detail
