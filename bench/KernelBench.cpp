// The period kernels of deterrence-batch against the model's own scalar period (RunPeriod and
// then MeasurePeriod, what the engine played before): ns per period per run, statistics
// included, for every implementation this processor runs.
#include <cstdio>
#include <string>
#include <vector>

#include "Paired.h"
#include "Population.h"
#include "batch/kernel/PeriodKernel.h"
#include "batch/kernel/PeriodStats.h"

namespace {

// A batch: 32 populations freshly reset (5 ... 95, new ones every round), 10 periods each
// with the window's settings, so that the periods are as lively as a sweep's first ones.
constexpr int kPopulations = 32;
constexpr int kPeriods = 10;

struct TKernelBatch {
  std::vector<TPopulation> Live;
  std::int64_t Checksum = 0;
  void Reset(long round) { Live = FreshPopulations(round, kPopulations, 7); }
  template <class Period>
  void Play(Period period) {
    for (TPopulation& p : Live) {
      for (int i = 0; i < kPeriods; ++i) Checksum += period(p).ProbSum;
    }
    benchmark::DoNotOptimize(Checksum);
  }
};

TPeriodStats ScalarPeriod(TPopulation& p) {
  RunPeriod(p.Model, p.Source, 5, 10, 5);
  return MeasurePeriod(p.Model);
}

void BM_Kernel(benchmark::State& state, TKernelKind kind) {
  const TPeriodKernel* kernel = FindKernel(kind);
  if (!kernel) {
    state.SkipWithError(WhyNotKernel(kind).c_str());
    return;
  }
  TKernelBatch subject, floor;
  TPairedResult r = RunPaired(
      state,
      std::string("period kernel ") + kernel->Name +
          " / RunPeriod and MeasurePeriod (ns per period per run, statistics included)",
      0, 1,
      [&](long round) {
        subject.Reset(round);
        floor.Reset(round);
      },
      [&](int) {
        subject.Play(
            [kernel](TPopulation& p) { return kernel->Period(p.Model, p.Source, 5, 10, 5); });
      },
      [&](int) { floor.Play(ScalarPeriod); });
  if (subject.Checksum != floor.Checksum) state.SkipWithError("the kernel played other periods");
  const double periods = kPopulations * kPeriods;
  r.SubjectNs /= periods;
  r.FloorNs /= periods;
  char detail[64];
  std::snprintf(detail, sizeof detail, "(%.1fx as fast)", 1 / r.Ratio);
  r.Detail = detail;
  RecordPaired(r);
}

BENCHMARK_CAPTURE(BM_Kernel, portable, TKernelKind::Portable)->UseManualTime();
BENCHMARK_CAPTURE(BM_Kernel, avx2, TKernelKind::Avx2)->UseManualTime();
BENCHMARK_CAPTURE(BM_Kernel, avx512, TKernelKind::Avx512)->UseManualTime();
BENCHMARK_CAPTURE(BM_Kernel, avx512_ifma, TKernelKind::Avx512Ifma)->UseManualTime();

}  // namespace
