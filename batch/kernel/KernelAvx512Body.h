// The period kernel with AVX-512 intrinsics (F, DQ, BW, VL and BMI2), included by two units:
// one built with IFMA as well, whose 52-bit multiply-high gives a draw's remainder by 100 in
// one instruction. The draws eight at a time in 64-bit lanes, the probabilities sixteen at a
// time, the tail under masks.
#pragma once
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 header initialises its undefined vectors from themselves, which its own
// -Wuninitialized then reports in every unit that uses them.
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include "batch/kernel/KernelCommon.h"

namespace kernel_detail {

namespace {

constexpr int kDrawGroups = (kDraws + 7) / 8;    // 13 groups of eight draws
constexpr int kProbGroups = (kDraws + 15) / 16;  // 7 groups of sixteen probationers

// Which lanes of a group of sixteen exist: all but the last four of the last group.
constexpr __mmask16 LanesOf(int g) {
  return g == kProbGroups - 1 ? static_cast<__mmask16>(0x000F) : static_cast<__mmask16>(0xFFFF);
}

// Eight draws k..k+7 below 100, in 32-bit lanes.
__m256i DrawsBelow100(int k, __m512i s) {
  const __m512i mul = _mm512_load_si512(JumpTable.Mul + k);
  const __m512i add = _mm512_load_si512(JumpTable.Add + k);
  const __m512i n = _mm512_srli_epi64(_mm512_add_epi64(_mm512_mullo_epi64(mul, s), add), 33);
#ifdef __AVX512IFMA__
  const __m512i q = _mm512_madd52hi_epu64(_mm512_setzero_si512(), n,
                                          _mm512_set1_epi64(static_cast<long long>(kRecip100Ifma)));
#else
  const __m512i q = _mm512_srli_epi64(
      _mm512_mul_epu32(n, _mm512_set1_epi64(static_cast<long long>(kRecip100))), kRecip100Shift);
#endif
  return _mm512_cvtepi64_epi32(_mm512_sub_epi64(n, _mm512_mul_epu32(q, _mm512_set1_epi64(100))));
}

// The n-th set bit of w (1 <= n <= popcount(w)): deposit a single bit at it.
int NthSetBitBmi2(std::uint64_t w, int n) {
  return static_cast<int>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << (n - 1), w)));
}

int CaughtBeforeBmi2(std::uint64_t lo, std::uint64_t hi, std::int32_t officers) {
  if (officers <= 0) return 0;
  const int inLo = static_cast<int>(_mm_popcnt_u64(lo));
  if (officers > inLo + static_cast<int>(_mm_popcnt_u64(hi))) return kPadded;
  if (officers <= inLo) return NthSetBitBmi2(lo, officers) + 1;
  return 64 + NthSetBitBmi2(hi, officers - inLo) + 1;
}

void ResetAvx512Body(std::int32_t* prob, std::uint64_t& state, std::int32_t minProb,
                     std::int32_t width) {
  ResetBody(prob, state, minProb, width);
}

TPeriodStats PeriodAvx512Body(std::int32_t* prob, std::int32_t* status, std::uint64_t& state,
                              const TPeriodSettings& settings) {
  const std::uint64_t s = state;
  const __m512i sv = _mm512_set1_epi64(static_cast<long long>(s));

  __m512i p[kProbGroups];
  __mmask16 violated[kProbGroups];
  std::uint64_t lo = 0, hi = 0;
  for (int g = 0; g < kProbGroups; ++g) {
    const __m256i first = DrawsBelow100(16 * g, sv);
    const __m256i second =
        g == kProbGroups - 1 ? _mm256_setzero_si256() : DrawsBelow100(16 * g + 8, sv);
    const __m512i draw = _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1);
    p[g] = _mm512_maskz_loadu_epi32(LanesOf(g), prob + 16 * g);
    violated[g] = _mm512_mask_cmpgt_epi32_mask(LanesOf(g), p[g], draw);
    if (g < 4) {
      lo |= static_cast<std::uint64_t>(violated[g]) << (16 * g);
    } else {
      hi |= static_cast<std::uint64_t>(violated[g]) << (16 * g - 64);
    }
  }
  state = JumpTable.PeriodMul * s + JumpTable.PeriodAdd;
  const __m512i caughtBefore = _mm512_set1_epi32(CaughtBeforeBmi2(lo, hi, settings.Officers));

  const __m512i minProb = _mm512_set1_epi32(settings.MinProb);
  const __m512i maxProb = _mm512_set1_epi32(settings.MaxProb);
  const __m512i down = _mm512_set1_epi32(settings.CaughtChange);
  const __m512i up = _mm512_set1_epi32(settings.NotCaughtChange);
  const __m512i one = _mm512_set1_epi32(1);
  __m512i index = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i sum = _mm512_setzero_si512();
  __m512i least = _mm512_set1_epi32(INT32_MAX), most = _mm512_set1_epi32(INT32_MIN);
  for (int g = 0; g < kProbGroups; ++g) {
    const __mmask16 lanes = LanesOf(g);
    const __mmask16 v = violated[g];
    const __mmask16 caught = _mm512_mask_cmpgt_epi32_mask(v, caughtBefore, index);
    const __mmask16 escaped = static_cast<__mmask16>(v & ~caught);
    __m512i q = p[g];
    const __mmask16 lower = _mm512_mask_cmpgt_epi32_mask(caught, q, minProb);
    const __mmask16 raise = _mm512_mask_cmpgt_epi32_mask(escaped, maxProb, q);
    q = _mm512_mask_sub_epi32(q, lower, q, down);
    q = _mm512_mask_add_epi32(q, raise, q, up);
    const __m512i st = _mm512_mask_add_epi32(_mm512_maskz_mov_epi32(v, one), caught,
                                             _mm512_maskz_mov_epi32(v, one), one);
    _mm512_mask_storeu_epi32(prob + 16 * g, lanes, q);
    _mm512_mask_storeu_epi32(status + 16 * g, lanes, st);
    sum = _mm512_add_epi64(sum, _mm512_cvtepi32_epi64(_mm512_castsi512_si256(q)));
    sum = _mm512_add_epi64(sum, _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(q, 1)));
    least = _mm512_mask_min_epi32(least, lanes, least, q);
    most = _mm512_mask_max_epi32(most, lanes, most, q);
    index = _mm512_add_epi32(index, _mm512_set1_epi32(16));
  }

  TPeriodStats stats;
  stats.ProbSum = _mm512_reduce_add_epi64(sum);
  stats.MinProb = _mm512_reduce_min_epi32(least);
  stats.MaxProb = _mm512_reduce_max_epi32(most);
  stats.Violated = static_cast<std::int32_t>(_mm_popcnt_u64(lo) + _mm_popcnt_u64(hi));
  CountCaught(stats, settings.Officers);
  return stats;
}

}  // namespace

}  // namespace kernel_detail
