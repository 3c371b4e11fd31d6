// The model against its floors: a period against its 100 draws and against a plain loop of
// the same rules, on fresh populations; a reset against its 100 draws.
#include <cstdio>
#include <string>

#include "Paired.h"
#include "Population.h"
#include "ReferencePeriod.h"

namespace {

// A batch plays kPeriods periods on each of kPopulations fresh populations: a user who
// resets and clicks Run ten times, two hundred times over. Periods long after a reset are
// not what a user mostly sees: with 5 officers the population wears down to a few
// violators, and a period of a few violators is cheap and predictable.
constexpr int kPopulations = 200;
constexpr int kPeriods = 10;
constexpr int kBatch = kPopulations * kPeriods;

// How lively the periods of a batch are: violators per period, on average and at the least.
// Also checks that the reference loop plays exactly what RunPeriod plays.
struct TBatchCheck {
  double MeanViolators = 0;
  int FewestViolators = PopulationSize;
  bool ReferenceAgrees = true;
};

TBatchCheck CheckBatch(const std::vector<TPopulation>& fresh) {
  TBatchCheck check;
  long violators = 0;
  for (const TPopulation& start : fresh) {
    TPopulation library = start, reference = start;
    for (int i = 0; i < kPeriods; ++i) {
      RunPeriod(library.Model, library.Source, 5, 10, 5);
      ReferencePeriod(reference.Model, reference.Source, 5, 10, 5);
      check.ReferenceAgrees = check.ReferenceAgrees && library.Model == reference.Model &&
                              library.Source.State == reference.Source.State;
      const int n = Violators(library.Model);
      violators += n;
      if (n < check.FewestViolators) check.FewestViolators = n;
    }
  }
  check.MeanViolators = static_cast<double>(violators) / kBatch;
  return check;
}

std::string RunPeriodName(const TBatchCheck& check, const char* floor) {
  char name[200];
  std::snprintf(name, sizeof name,
                "RunPeriod, %d periods from each fresh reset (%.0f of 100 violate a period on "
                "average, never fewer than %d) / %s",
                kPeriods, check.MeanViolators, check.FewestViolators, floor);
  return name;
}

// The subject and both floors play the same periods on their own copy of the populations.
struct TModelBatch {
  const std::vector<TPopulation> Fresh = FreshPopulations(kPopulations);
  std::vector<TPopulation> Live = Fresh;
  void Reset() { Live = Fresh; }
  TPopulation& Of(int call) { return Live[static_cast<std::size_t>(call / kPeriods)]; }
};

void BM_RunPeriodVsDraws(benchmark::State& state) {
  TModelBatch b;
  const TBatchCheck check = CheckBatch(b.Fresh);
  RecordPaired(RunPaired(
      state, RunPeriodName(check, "100 x RandomBelow(100)"), 0, kBatch, [&] { b.Reset(); },
      [&](int i) {
        TPopulation& p = b.Of(i);
        RunPeriod(p.Model, p.Source, 5, 10, 5);
        benchmark::DoNotOptimize(p.Model);
      },
      [&](int i) { benchmark::DoNotOptimize(HundredDraws(b.Of(i).Source)); }));
}
BENCHMARK(BM_RunPeriodVsDraws)->UseManualTime();

void BM_RunPeriodVsReference(benchmark::State& state) {
  TModelBatch b;
  const TBatchCheck check = CheckBatch(b.Fresh);
  if (!check.ReferenceAgrees) {
    state.SkipWithError("the reference loop does not play what RunPeriod plays");
    return;
  }
  RecordPaired(RunPaired(
      state, RunPeriodName(check, "the same rules in a plain loop"), 1.10, kBatch,
      [&] { b.Reset(); },
      [&](int i) {
        TPopulation& p = b.Of(i);
        RunPeriod(p.Model, p.Source, 5, 10, 5);
        benchmark::DoNotOptimize(p.Model);
      },
      [&](int i) {
        TPopulation& p = b.Of(i);
        ReferencePeriod(p.Model, p.Source, 5, 10, 5);
        benchmark::DoNotOptimize(p.Model);
      }));
}
BENCHMARK(BM_RunPeriodVsReference)->UseManualTime();

void BM_ResetModelVsDraws(benchmark::State& state) {
  TPopulation live;
  TRandomSource floorSource = StartRandomSource();
  std::int32_t width = 95 - 5 + 1;
  benchmark::DoNotOptimize(width);  // as the reset has it: from the track bars, at run time
  RecordPaired(RunPaired(
      state, "ResetModel (5 ... 95) / its 100 draws, RandomBelow(91)", 1.5, kBatch,
      [&] {
        live = TPopulation{};
        floorSource = StartRandomSource();
      },
      [&](int) {
        ResetModel(live.Model, live.Source, 5, 95);
        benchmark::DoNotOptimize(live.Model);
      },
      [&](int) { benchmark::DoNotOptimize(HundredDraws(floorSource, width)); }));
}
BENCHMARK(BM_ResetModelVsDraws)->UseManualTime();

}  // namespace
