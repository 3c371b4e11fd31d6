// The period kernel in plain C++ written for the compiler's vectoriser: the draws into an
// array first, then the violators counted, then one pass of selects for the probabilities,
// statuses and statistics. Built with the target's baseline (SSE2, WebAssembly SIMD128); in
// WebAssembly the draws are written with its vector instructions.
#include "batch/kernel/KernelCommon.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace kernel_detail {

namespace {

#ifdef __wasm_simd128__
// WebAssembly has no 64-bit multiply of its own (the browser makes one of several 32-bit
// ones, two lanes at a time) and no multiply-high, so the compiler's draws cost a 64-bit
// multiply per two and a scalar remainder each. Here they are four at a time from 32-bit
// halves: of (2 A^k) S + 2 C_k (mod 2^64), the low halves' product is taken whole (for its
// carry), the cross products only modulo 2^32, and the draw is the top half shifted by one.
struct TSplitJumpTable {
  alignas(16) std::uint32_t MulLow[kPadded];
  alignas(16) std::uint32_t MulHigh[kPadded];
  alignas(16) std::uint64_t AddLow[kPadded];
  alignas(16) std::uint32_t AddHigh[kPadded];
};

consteval TSplitJumpTable MakeSplitJumpTable() {
  TSplitJumpTable t{};
  for (int k = 0; k < kPadded; ++k) {
    t.MulLow[k] = static_cast<std::uint32_t>(JumpTable.Mul[k]);
    t.MulHigh[k] = static_cast<std::uint32_t>(JumpTable.Mul[k] >> 32);
    t.AddLow[k] = JumpTable.Add[k] & 0xFFFFFFFFu;
    t.AddHigh[k] = static_cast<std::uint32_t>(JumpTable.Add[k] >> 32);
  }
  return t;
}

constexpr TSplitJumpTable SplitJumpTable = MakeSplitJumpTable();

static_assert(kDraws % 4 == 0, "the draws go four at a time");

// The vector as it is, with what it holds hidden from the optimiser, where it is used: the
// 32 x 32-bit multiplies below are one instruction each (extmul) only while both sides are
// seen to be widened there, and not constants, splats or values widened outside the loop,
// which the compiler multiplies in 64 bits.
v128_t Opaque(v128_t v) {
  __asm__ volatile("" : "+r"(v));
  return v;
}

void DrawsBelow100(std::int32_t* draw, std::uint64_t s) {
  const TSplitJumpTable& t = SplitJumpTable;
  const v128_t sLow = wasm_i32x4_splat(static_cast<std::int32_t>(s & 0xFFFFFFFFu));
  const v128_t sHigh = wasm_i32x4_splat(static_cast<std::int32_t>(s >> 32));
  const v128_t recip = wasm_i32x4_splat(static_cast<std::int32_t>(kRecip100));
  const v128_t hundred = wasm_i32x4_splat(100);
  for (int k = 0; k < kDraws; k += 4) {
    const v128_t mulLow = Opaque(wasm_v128_load(t.MulLow + k));
    const v128_t sLowHere = Opaque(sLow), recipHere = Opaque(recip);
    // The low halves' products with the low halves of 2 C_k: below 2^64, so their top
    // halves are the carries into the top half of the sum.
    const v128_t low01 =
        wasm_i64x2_add(wasm_u64x2_extmul_low_u32x4(mulLow, sLowHere), wasm_v128_load(t.AddLow + k));
    const v128_t low23 = wasm_i64x2_add(wasm_u64x2_extmul_high_u32x4(mulLow, sLowHere),
                                        wasm_v128_load(t.AddLow + k + 2));
    v128_t high = wasm_i32x4_shuffle(low01, low23, 1, 3, 5, 7);
    high = wasm_i32x4_add(high, wasm_i32x4_mul(wasm_v128_load(t.MulHigh + k), sLow));
    high = wasm_i32x4_add(high, wasm_i32x4_mul(mulLow, sHigh));
    high = wasm_i32x4_add(high, wasm_v128_load(t.AddHigh + k));
    const v128_t n = wasm_u32x4_shr(high, 1);
    // n % 100 as in the scalar code: the quotient from a 32 x 32-bit product's top bits.
    const v128_t q01 = wasm_u64x2_shr(wasm_u64x2_extmul_low_u32x4(n, recipHere), kRecip100Shift);
    const v128_t q23 = wasm_u64x2_shr(wasm_u64x2_extmul_high_u32x4(n, recipHere), kRecip100Shift);
    const v128_t q = wasm_i32x4_shuffle(q01, q23, 0, 2, 4, 6);
    wasm_v128_store(draw + k, wasm_i32x4_sub(n, wasm_i32x4_mul(q, hundred)));
  }
}
#else
void DrawsBelow100(std::int32_t* draw, std::uint64_t s) {
  for (int k = 0; k < kDraws; ++k) {
    const auto n = static_cast<std::uint32_t>((JumpTable.Mul[k] * s + JumpTable.Add[k]) >> 33);
    draw[k] = static_cast<std::int32_t>(n % 100);
  }
}
#endif

}  // namespace

void ResetPortable(std::int32_t* prob, std::uint64_t& state, std::int32_t minProb,
                   std::int32_t width) {
  ResetBody(prob, state, minProb, width);
}

TPeriodStats PeriodPortable(std::int32_t* prob, std::int32_t* status, std::uint64_t& state,
                            const TPeriodSettings& settings) {
  // The settings in locals: read through the reference, the selects below become masked
  // loads that the vectoriser gives up on.
  const std::int32_t minProb = settings.MinProb, maxProb = settings.MaxProb;
  const auto caughtChange = static_cast<std::uint32_t>(settings.CaughtChange);
  const auto notCaughtChange = static_cast<std::uint32_t>(settings.NotCaughtChange);
  const std::uint64_t s = state;

  std::int32_t draw[kDraws], violated[kDraws];
  DrawsBelow100(draw, s);
  state = JumpTable.PeriodMul * s + JumpTable.PeriodAdd;
  std::int32_t violators = 0;
  for (int k = 0; k < kDraws; ++k) {
    violated[k] = draw[k] < prob[k];
    violators += violated[k];
  }
  // The officers reach the violators before the one after the last they catch: found by
  // counting from the start, which stops early when the officers are few.
  int caughtBefore = 0;
  if (settings.Officers >= violators) {
    caughtBefore = kPadded;
  } else if (settings.Officers > 0) {
    for (std::int32_t seen = 0; seen < settings.Officers; ++caughtBefore)
      seen += violated[caughtBefore];
  }
  std::int32_t least = INT32_MAX, most = INT32_MIN;
  for (int k = 0; k < kDraws; ++k) {
    const std::int32_t p = prob[k];
    const bool violates = violated[k] != 0;
    const bool caught = violates & (k < caughtBefore);
    const std::uint32_t down =
        caughtChange & (0u - static_cast<std::uint32_t>(caught & (p > minProb)));
    const std::uint32_t up =
        notCaughtChange & (0u - static_cast<std::uint32_t>(violates & !caught & (p < maxProb)));
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) - down + up);
    prob[k] = next;
    status[k] = violated[k] + static_cast<std::int32_t>(caught);
    least = next < least ? next : least;
    most = next > most ? next : most;
  }
  // The sum in a pass of its own: in the loop above its 64-bit lanes would set the vector
  // width of the whole loop to two probationers at a time (in WebAssembly that loop took
  // several times as long as both of these).
  std::int64_t sum = 0;
  for (int k = 0; k < kDraws; ++k) sum += prob[k];
  TPeriodStats stats;
  stats.Violated = violators;
  CountCaught(stats, settings.Officers);
  stats.ProbSum = sum;
  stats.MinProb = least;
  stats.MaxProb = most;
  return stats;
}

}  // namespace kernel_detail
