// The implementations of the period kernel as the dispatcher calls them: plain pointers and
// values only. The headers included here (PeriodStats.h, model/ProbationModel.h) do hold
// inline functions: a unit built for another instruction set must not call them, since the
// copy it emitted could be the one the linker keeps for the whole program (KernelCommon.h's
// own helpers are static for that reason; `nm` on those units shows no weak function).
#pragma once
#include <cstdint>

#include "batch/kernel/PeriodStats.h"

namespace kernel_detail {

constexpr int kDraws = 100;  // draws in a period and in a reset: one per probationer

struct TPeriodSettings {
  std::int32_t MinProb, MaxProb;  // the model's, from its last reset
  std::int32_t Officers, CaughtChange, NotCaughtChange;
};

// Draws prob[0..99] as ResetModel does: width = max - min + 1 (wrapped), not 0.
using TResetFn = void (*)(std::int32_t* prob, std::uint64_t& state, std::int32_t minProb,
                          std::int32_t width);
// One period as RunPeriod does, on prob[0..99] and status[0..99], and its statistics.
using TPeriodFn = TPeriodStats (*)(std::int32_t* prob, std::int32_t* status, std::uint64_t& state,
                                   const TPeriodSettings& s);

void ResetPortable(std::int32_t*, std::uint64_t&, std::int32_t, std::int32_t);
TPeriodStats PeriodPortable(std::int32_t*, std::int32_t*, std::uint64_t&, const TPeriodSettings&);
#if DETERRENCE_KERNEL_X86
void ResetAvx2(std::int32_t*, std::uint64_t&, std::int32_t, std::int32_t);
TPeriodStats PeriodAvx2(std::int32_t*, std::int32_t*, std::uint64_t&, const TPeriodSettings&);
void ResetAvx512(std::int32_t*, std::uint64_t&, std::int32_t, std::int32_t);
TPeriodStats PeriodAvx512(std::int32_t*, std::int32_t*, std::uint64_t&, const TPeriodSettings&);
void ResetAvx512Ifma(std::int32_t*, std::uint64_t&, std::int32_t, std::int32_t);
TPeriodStats PeriodAvx512Ifma(std::int32_t*, std::int32_t*, std::uint64_t&, const TPeriodSettings&);
#endif

}  // namespace kernel_detail
