// The browser build's period kernel (portable, WebAssembly SIMD) against the model's scalar
// period, under node: ns per period per run, statistics included, in alternating rounds on
// the same fresh populations. Google Benchmark is not built for WebAssembly, so the rounds
// and their median are counted here. Run: node --no-experimental-fetch kernel_node_bench.js
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "batch/PeriodKernel.h"

namespace {

constexpr int kPopulations = 32;
constexpr int kPeriods = 10;
constexpr int kRounds = 2001;

struct TLive {
  TProbationModel Model;
  TRandomSource Source;
};

std::vector<TLive> Fresh(long round) {
  std::vector<TLive> live;
  TRandomSource source{static_cast<std::uint64_t>(round) * 0x9E3779B97F4A7C15ull + 7};
  for (int i = 0; i < kPopulations; ++i) {
    TLive p;
    ResetModel(p.Model, source, 5, 95);
    p.Source = source;
    live.push_back(p);
  }
  return live;
}

// ns per period of playing every population kPeriods periods with `period`.
template <class Period>
double Time(std::vector<TLive> live, std::int64_t& checksum, Period period) {
  const auto start = std::chrono::steady_clock::now();
  for (TLive& p : live) {
    for (int i = 0; i < kPeriods; ++i) checksum += period(p).ProbSum;
  }
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(stop - start).count() / (kPopulations * kPeriods);
}

double Quantile(std::vector<double> v, double f) {
  std::sort(v.begin(), v.end());
  const double at = f * static_cast<double>(v.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, v.size() - 1);
  return v[below] + (at - static_cast<double>(below)) * (v[above] - v[below]);
}

}  // namespace

int main() {
  const TPeriodKernel& kernel = BestKernel();
  std::vector<double> subject, floor, ratios;
  std::int64_t kernelSum = 0, modelSum = 0;
  for (long round = 0; round < kRounds; ++round) {
    const std::vector<TLive> live = Fresh(round);
    const auto withKernel = [&] {
      return Time(live, kernelSum,
                  [&kernel](TLive& p) { return kernel.Period(p.Model, p.Source, 5, 10, 5); });
    };
    const auto withModel = [&] {
      return Time(live, modelSum, [](TLive& p) {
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
    subject.push_back(k);
    floor.push_back(m);
    ratios.push_back(k / m);
  }
  if (kernelSum != modelSum) {
    std::fprintf(stderr, "kernel_node_bench: the kernel played other periods\n");
    return 1;
  }
  const double ratio = Quantile(ratios, 0.5);
  std::printf(
      "| period kernel %s (WebAssembly SIMD, node) / RunPeriod and MeasurePeriod (ns per period "
      "per run, statistics included) (%.1fx as fast) | %.1f ns | %.1f ns | %.2fx (%.2f-%.2f) | "
      "- | - | %ld rounds |\n",
      kernel.Name, 1 / ratio, Quantile(subject, 0.5), Quantile(floor, 0.5), ratio,
      Quantile(ratios, 0.25), Quantile(ratios, 0.75), static_cast<long>(kRounds));
  return 0;
}
