// The period kernel in plain C++ written for the compiler's vectoriser: the draws into an
// array first, then the violators counted, then one pass of selects for the probabilities,
// statuses and statistics. Built with the target's baseline (SSE2, WebAssembly SIMD128).
#include "KernelCommon.h"

namespace kernel_detail {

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
  for (int k = 0; k < kDraws; ++k) {
    const auto n = static_cast<std::uint32_t>((JumpTable.Mul[k] * s + JumpTable.Add[k]) >> 33);
    draw[k] = static_cast<std::int32_t>(n % 100);
  }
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
