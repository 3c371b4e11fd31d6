// The model against its floors: a period against its 100 draws and against a plain loop of
// the same rules, on fresh populations.
#include <cstdio>
#include <string>

#include "Paired.h"
#include "Population.h"
#include "ReferencePeriod.h"

namespace {

// A batch plays kPeriods periods on each of kPopulations fresh populations: a user who resets
// and clicks Run ten times. Periods long after a reset are not what a user mostly sees: with
// 5 officers the population wears down to a few violators, and a period of a few violators
// is cheap and predictable. Each round draws new populations, so the branches of one round
// are not those of the last, and a batch is short enough (about 0.2 ms) that few batches are
// cut by another program taking the processor.
constexpr int kPopulations = 20;
constexpr int kPeriods = 10;
constexpr int kBatch = kPopulations * kPeriods;

// The populations of a round: successive Resets from a source that depends on the round.
std::vector<TPopulation> PopulationsOfRound(long round) {
  return FreshPopulations(round, kPopulations, 1);
}

// How lively the periods are (violators per period, on average and at the least) over the
// first kCheckedRounds rounds; also checks that the reference loop plays exactly what
// RunPeriod plays there.
constexpr long kCheckedRounds = 200;
struct TBatchCheck {
  double MeanViolators = 0;
  int FewestViolators = PopulationSize;
  bool ReferenceAgrees = true;
};

TBatchCheck CheckRounds() {
  TBatchCheck check;
  long violators = 0;
  for (long round = 0; round < kCheckedRounds; ++round) {
    for (const TPopulation& start : PopulationsOfRound(round)) {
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
  }
  check.MeanViolators = static_cast<double>(violators) / (kBatch * kCheckedRounds);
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

// The subject and the floor play the same periods on their own copy of a round's populations.
struct TModelBatch {
  long Round = -1;
  std::vector<TPopulation> Fresh, Live;
  void Reset(long round) {
    if (round != Round) Fresh = PopulationsOfRound(Round = round);
    Live = Fresh;
  }
  TPopulation& Of(int call) { return Live[static_cast<std::size_t>(call / kPeriods)]; }
};

void BM_RunPeriodVsDraws(benchmark::State& state) {
  TModelBatch b;
  const TBatchCheck check = CheckRounds();
  RecordPaired(RunPaired(
      state, RunPeriodName(check, "its 100 draws, RandomBelow(100)"), 0, kBatch,
      [&](long round) { b.Reset(round); },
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
  const TBatchCheck check = CheckRounds();
  if (!check.ReferenceAgrees) {
    state.SkipWithError("the reference loop does not play what RunPeriod plays");
    return;
  }
  RecordPaired(RunPaired(
      state, RunPeriodName(check, "the same rules in a plain loop"), 1.10, kBatch,
      [&](long round) { b.Reset(round); },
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

}  // namespace
