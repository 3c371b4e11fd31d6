// The board painter against one solid fill of the same surface.
#include "Paired.h"
#include "Population.h"
#include "ui/GridView.h"

namespace {

constexpr int kBoard = 10 * CellSize;  // 350: the paint box's size

void BM_DrawGridVsFill(benchmark::State& state) {
  const TPopulation played = PlayedPopulation();
  if (!HasEveryStatus(played.Model)) {
    state.SkipWithError("the population lacks a status");
    return;
  }
  TPixelSurface surface(kBoard, kBoard, clBtnFace);
  TCanvas canvas(surface);
  RunPaired(
      state, "DrawGrid / fill 350x350", 3.0, 20, [] {},
      [&] {
        DrawGrid(played.Model, canvas);
        benchmark::DoNotOptimize(surface.Bits());
        benchmark::ClobberMemory();
      },
      [&] {
        surface.Fill(clBtnFace);
        benchmark::DoNotOptimize(surface.Bits());
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_DrawGridVsFill)->UseManualTime();

}  // namespace
