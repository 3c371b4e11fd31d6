// The model against its floor: a period and a reset, each against 100 bare draws.
#include "Paired.h"
#include "Population.h"

namespace {

// Enough calls per batch that the clock's own cost is lost in the noise.
constexpr int kBatch = 2000;

// Every batch starts from the same reset population and plays kBatch periods in a row, as
// a user who resets and then keeps clicking Run.
void BM_RunPeriodVsDraws(benchmark::State& state) {
  const TPopulation start = ResetPopulation();
  TPopulation live = start;
  TRandomSource floorSource = start.Source;
  RunPaired(
      state, "RunPeriod / 100 x RandomBelow(100)", 1.5, kBatch,
      [&] {
        live = start;
        floorSource = start.Source;
      },
      [&] {
        RunPeriod(live.Model, live.Source, 5, 10, 5);
        benchmark::DoNotOptimize(live.Model);
      },
      [&] { benchmark::DoNotOptimize(HundredDraws(floorSource)); });
}
BENCHMARK(BM_RunPeriodVsDraws)->UseManualTime();

void BM_ResetModelVsDraws(benchmark::State& state) {
  TPopulation live;
  TRandomSource floorSource = StartRandomSource();
  RunPaired(
      state, "ResetModel / 100 x RandomBelow(100)", 1.5, kBatch,
      [&] {
        live = TPopulation{};
        floorSource = StartRandomSource();
      },
      [&] {
        ResetModel(live.Model, live.Source, 5, 95);
        benchmark::DoNotOptimize(live.Model);
      },
      [&] { benchmark::DoNotOptimize(HundredDraws(floorSource)); });
}
BENCHMARK(BM_ResetModelVsDraws)->UseManualTime();

}  // namespace
