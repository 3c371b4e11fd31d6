// The browser build's period kernel (portable, WebAssembly SIMD) against the model's scalar
// period, under node: ns per period per run, statistics included, in alternating rounds on
// the same fresh populations. Google Benchmark is not built for WebAssembly, so the rounds
// are timed here; their figures come from bench's one rule (RoundStats.h).
// Run: node --no-experimental-fetch kernel_node_bench.js
#include <chrono>
#include <cstdio>
#include <vector>

#include "Population.h"
#include "RoundStats.h"
#include "batch/kernel/PeriodKernel.h"

namespace {

constexpr int kPopulations = 32;
constexpr int kPeriods = 10;
constexpr int kRounds = 2001;

// ns per period of playing every population kPeriods periods with `period`.
template <class Period>
double Time(std::vector<TPopulation> live, std::int64_t& checksum, Period period) {
  const auto start = std::chrono::steady_clock::now();
  for (TPopulation& p : live) {
    for (int i = 0; i < kPeriods; ++i) checksum += period(p).ProbSum;
  }
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(stop - start).count() / (kPopulations * kPeriods);
}

}  // namespace

int main() {
  const TPeriodKernel& kernel = BestKernel();
  round_stats::TRounds rounds;
  std::int64_t kernelSum = 0, modelSum = 0;
  for (long round = 0; round < kRounds; ++round) {
    const std::vector<TPopulation> live = FreshPopulations(round, kPopulations, 7);
    const auto withKernel = [&] {
      return Time(live, kernelSum,
                  [&kernel](TPopulation& p) { return kernel.Period(p.Model, p.Source, 5, 10, 5); });
    };
    const auto withModel = [&] {
      return Time(live, modelSum, [](TPopulation& p) {
        RunPeriod(p.Model, p.Source, 5, 10, 5);
        return MeasurePeriod(p.Model);
      });
    };
    double k, m;
    if (round % 2 == 0) {
      k = withKernel();
      m = withModel();
    } else {
      m = withModel();
      k = withKernel();
    }
    rounds.Subject.push_back(k);
    rounds.Floor.push_back(m);
  }
  if (kernelSum != modelSum) {
    std::fprintf(stderr, "kernel_node_bench: the kernel played other periods\n");
    return 1;
  }
  const round_stats::TComparison c = round_stats::Compare(rounds);
  std::printf(
      "| period kernel %s (WebAssembly SIMD, node) / RunPeriod and MeasurePeriod (ns per period "
      "per run, statistics included) (%.1fx as fast) | %.1f ns | %.1f ns | %.2fx (%.2f-%.2f) | "
      "- | - | %ld rounds |\n",
      kernel.Name, 1 / c.Ratio.Median, c.SubjectMedian, c.FloorMedian, c.Ratio.Median, c.Ratio.Low,
      c.Ratio.High, static_cast<long>(kRounds));
  return 0;
}
