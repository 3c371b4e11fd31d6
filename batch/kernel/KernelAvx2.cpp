// The period kernel with AVX2 intrinsics (built with -mavx2 -mbmi -mpopcnt, run only when the
// processor has them): the 64-bit draws four at a time from three 32-bit multiplies, the
// remainders packed into 32-bit lanes, the probabilities eight at a time.
#include <immintrin.h>

#include "batch/kernel/KernelCommon.h"

namespace kernel_detail {

namespace {

// The last group of eight holds probationers 96..99 only.
constexpr int kGroups = (kDraws + 7) / 8;

// The 64-bit products a * s (mod 2^64) of four lanes, with s's halves in every lane.
__m256i MulLow64(__m256i a, __m256i sLow, __m256i sHigh) {
  const __m256i low = _mm256_mul_epu32(a, sLow);
  const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), sLow),
                                         _mm256_mul_epu32(a, sHigh));
  return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

// Four draws k..k+3 below 100, each in the low half of its 64-bit lane.
__m256i DrawsBelow100(int k, __m256i sLow, __m256i sHigh) {
  const __m256i mul = _mm256_load_si256(reinterpret_cast<const __m256i*>(JumpTable.Mul + k));
  const __m256i add = _mm256_load_si256(reinterpret_cast<const __m256i*>(JumpTable.Add + k));
  const __m256i n = _mm256_srli_epi64(_mm256_add_epi64(MulLow64(mul, sLow, sHigh), add), 33);
  const __m256i q = _mm256_srli_epi64(
      _mm256_mul_epu32(n, _mm256_set1_epi64x(static_cast<long long>(kRecip100))), kRecip100Shift);
  return _mm256_sub_epi64(n, _mm256_mul_epu32(q, _mm256_set1_epi64x(100)));
}

}  // namespace

void ResetAvx2(std::int32_t* prob, std::uint64_t& state, std::int32_t minProb, std::int32_t width) {
  ResetBody(prob, state, minProb, width);
}

TPeriodStats PeriodAvx2(std::int32_t* prob, std::int32_t* status, std::uint64_t& state,
                        const TPeriodSettings& settings) {
  const std::uint64_t s = state;
  const __m256i sLow = _mm256_set1_epi64x(static_cast<long long>(s & 0xFFFFFFFFu));
  const __m256i sHigh = _mm256_set1_epi64x(static_cast<long long>(s >> 32));
  // Two groups of four 64-bit lanes to one of eight 32-bit lanes, in order.
  const __m256i pack = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  // Lanes 96..99 of the last group are the only ones of it that exist.
  const __m256i lastLanes = _mm256_setr_epi32(-1, -1, -1, -1, 0, 0, 0, 0);

  __m256i draw[kGroups], violated[kGroups];
  std::uint64_t lo = 0, hi = 0;
  for (int g = 0; g < kGroups; ++g) {
    const bool last = g == kGroups - 1;
    const __m256i first = DrawsBelow100(8 * g, sLow, sHigh);
    const __m256i second = last ? _mm256_setzero_si256() : DrawsBelow100(8 * g + 4, sLow, sHigh);
    draw[g] =
        _mm256_permutevar8x32_epi32(_mm256_or_si256(first, _mm256_slli_epi64(second, 32)), pack);
    const __m256i p = last ? _mm256_maskload_epi32(prob + 8 * g, lastLanes)
                           : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prob + 8 * g));
    violated[g] = _mm256_cmpgt_epi32(p, draw[g]);
    if (last) violated[g] = _mm256_and_si256(violated[g], lastLanes);
    const auto bits =
        static_cast<std::uint64_t>(_mm256_movemask_ps(_mm256_castsi256_ps(violated[g])));
    if (g < 8) {
      lo |= bits << (8 * g);
    } else {
      hi |= bits << (8 * g - 64);
    }
  }
  state = JumpTable.PeriodMul * s + JumpTable.PeriodAdd;
  const __m256i caughtBefore = _mm256_set1_epi32(CaughtBefore(lo, hi, settings.Officers));

  const __m256i minProb = _mm256_set1_epi32(settings.MinProb);
  const __m256i maxProb = _mm256_set1_epi32(settings.MaxProb);
  const __m256i down = _mm256_set1_epi32(settings.CaughtChange);
  const __m256i up = _mm256_set1_epi32(settings.NotCaughtChange);
  const __m256i one = _mm256_set1_epi32(1);
  __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i sum = _mm256_setzero_si256();
  __m256i least = _mm256_set1_epi32(INT32_MAX), most = _mm256_set1_epi32(INT32_MIN);
  for (int g = 0; g < kGroups; ++g) {
    const bool last = g == kGroups - 1;
    __m256i p = last ? _mm256_maskload_epi32(prob + 8 * g, lastLanes)
                     : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prob + 8 * g));
    const __m256i v = violated[g];
    const __m256i caught = _mm256_and_si256(v, _mm256_cmpgt_epi32(caughtBefore, index));
    const __m256i escaped = _mm256_andnot_si256(caught, v);
    const __m256i lower = _mm256_and_si256(caught, _mm256_cmpgt_epi32(p, minProb));
    const __m256i raise = _mm256_and_si256(escaped, _mm256_cmpgt_epi32(maxProb, p));
    p = _mm256_add_epi32(_mm256_sub_epi32(p, _mm256_and_si256(lower, down)),
                         _mm256_and_si256(raise, up));
    const __m256i st = _mm256_add_epi32(_mm256_and_si256(v, one), _mm256_and_si256(caught, one));
    sum = _mm256_add_epi64(sum, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(p)));
    sum = _mm256_add_epi64(sum, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(p, 1)));
    if (last) {
      _mm256_maskstore_epi32(prob + 8 * g, lastLanes, p);
      _mm256_maskstore_epi32(status + 8 * g, lastLanes, st);
      p = _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(prob + 8 * g), p);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(status + 8 * g), st);
    }
    least = _mm256_min_epi32(least, p);
    most = _mm256_max_epi32(most, p);
    index = _mm256_add_epi32(index, _mm256_set1_epi32(8));
  }

  // The horizontal reductions in registers: through memory, the partial reloads of the
  // stored vectors stall on store forwarding.
  const __m128i sum2 = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  __m128i low4 = _mm_min_epi32(_mm256_castsi256_si128(least), _mm256_extracti128_si256(least, 1));
  __m128i high4 = _mm_max_epi32(_mm256_castsi256_si128(most), _mm256_extracti128_si256(most, 1));
  low4 = _mm_min_epi32(low4, _mm_shuffle_epi32(low4, 0x4E));
  low4 = _mm_min_epi32(low4, _mm_shuffle_epi32(low4, 0xB1));
  high4 = _mm_max_epi32(high4, _mm_shuffle_epi32(high4, 0x4E));
  high4 = _mm_max_epi32(high4, _mm_shuffle_epi32(high4, 0xB1));
  TPeriodStats stats;
  stats.ProbSum = _mm_cvtsi128_si64(_mm_add_epi64(sum2, _mm_unpackhi_epi64(sum2, sum2)));
  stats.MinProb = _mm_cvtsi128_si32(low4);
  stats.MaxProb = _mm_cvtsi128_si32(high4);
  stats.Violated = __builtin_popcountll(lo) + __builtin_popcountll(hi);
  CountCaught(stats, settings.Officers);
  return stats;
}

}  // namespace kernel_detail
