// The board painter against the least it costs to write the same bytes: memset or
// std::fill of the whole 350 x 350 surface, whichever is cheaper in the round. The ratio moves
// with the processor and the compiler's flags, so both are named beside it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Paired.h"
#include "Population.h"
#include "ui/GridView.h"

#ifndef DETERRENCE_BUILD_FLAGS
#define DETERRENCE_BUILD_FLAGS "unknown compiler flags"
#endif

namespace {

constexpr int kBoard = 10 * CellSize;  // 350: the paint box's size

// The processor as /proc/cpuinfo names it, with its family, model and cache: a virtual
// machine's name alone ("AMD EPYC") does not tell one generation from another.
std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string name = "unknown CPU", family, model, cache;
  for (std::string line; std::getline(cpuinfo, line) && line != "";) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon + 2 > line.size()) continue;
    const std::string key = line.substr(0, line.find_first_of(" \t"));
    const std::string value = line.substr(colon + 2);
    if (line.rfind("model name", 0) == 0) {
      name = value;
    } else if (line.rfind("cpu family", 0) == 0) {
      family = value;
    } else if (key == "model") {
      model = value;
    } else if (line.rfind("cache size", 0) == 0) {
      cache = value;
    }
  }
  return name + " (family " + family + " model " + model + ", cache " + cache + ")";
}

void BM_DrawGridVsWrite(benchmark::State& state) {
  const TPopulation played = PlayedPopulation();
  if (!HasEveryStatus(played.Model)) {
    state.SkipWithError("the population lacks a status");
    return;
  }
  TPixelSurface surface(kBoard, kBoard, clBtnFace);
  TCanvas canvas(surface);
  std::uint32_t* const bits = surface.Bits();
  const std::size_t words = static_cast<std::size_t>(kBoard) * kBoard;
  TPairedResult r = RunPaired(
      state, "", 0, 5, [](long) {},
      [&](int) {
        DrawGrid(played.Model, canvas);
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
      },
      [&](int) {
        std::memset(bits, 0xF0, words * sizeof *bits);
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
      },
      [&](int) {
        std::fill(bits, bits + words, 0xFFF0F0F0u);
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
      });
  r.Name = "DrawGrid / least of memset and std::fill of the surface's " +
           std::to_string(words * sizeof *bits) + " bytes";
  char detail[400];
  std::snprintf(detail, sizeof detail, "(memset %.0f ns, std::fill %.0f ns) [%s; %s]",
                r.EachFloorNs[0], r.EachFloorNs[1], CpuModel().c_str(), DETERRENCE_BUILD_FLAGS);
  r.Detail = detail;
  RecordPaired(std::move(r));
}
BENCHMARK(BM_DrawGridVsWrite)->UseManualTime();

}  // namespace
