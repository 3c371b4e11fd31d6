// The AVX-512 period kernel with IFMA (the body: KernelAvx512Body.h, built with -mavx512ifma).
#include "batch/kernel/KernelAvx512Body.h"

namespace kernel_detail {

void ResetAvx512Ifma(std::int32_t* prob, std::uint64_t& state, std::int32_t minProb,
                     std::int32_t width) {
  ResetAvx512Body(prob, state, minProb, width);
}

TPeriodStats PeriodAvx512Ifma(std::int32_t* prob, std::int32_t* status, std::uint64_t& state,
                              const TPeriodSettings& settings) {
  return PeriodAvx512Body(prob, status, state, settings);
}

}  // namespace kernel_detail
