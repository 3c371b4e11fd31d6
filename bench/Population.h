// Populations and floors shared by the benchmarks.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "model/ProbationModel.h"

// A population as the program has it after Reset with the form's initial settings, and
// the random source as the reset left it.
struct TPopulation {
  TProbationModel Model{};
  TRandomSource Source = StartRandomSource();
};

inline TPopulation ResetPopulation() {
  TPopulation p;
  ResetModel(p.Model, p.Source, 5, 95);
  return p;
}

// `count` fresh populations, as successive Resets with the form's initial settings draw
// them from one source; each keeps the source as its reset left it.
inline std::vector<TPopulation> FreshPopulations(int count) {
  std::vector<TPopulation> populations;
  TRandomSource source = StartRandomSource();
  for (int i = 0; i < count; ++i) {
    TPopulation p;
    ResetModel(p.Model, source, 5, 95);
    p.Source = source;
    populations.push_back(p);
  }
  return populations;
}

// The same, after one period with the form's initial settings (5 officers, 10, 5): with
// about half the population violating and 5 officers, all three statuses are present.
inline TPopulation PlayedPopulation() {
  TPopulation p = ResetPopulation();
  RunPeriod(p.Model, p.Source, 5, 10, 5);
  return p;
}

inline bool HasEveryStatus(const TProbationModel& model) {
  bool seen[3] = {false, false, false};
  for (std::int32_t s : model.ProbationerStatus) {
    if (s >= 0 && s < 3) seen[s] = true;
  }
  return seen[0] && seen[1] && seen[2];
}

inline int Violators(const TProbationModel& model) {
  int n = 0;
  for (std::int32_t s : model.ProbationerStatus) n += s != StatusCompliant;
  return n;
}

// The least a period or a reset can cost: the 100 draws each of them takes, and nothing else.
// A period draws below 100, a constant the compiler turns into a multiplication; a reset
// draws below the width of the probability range, known only at run time, which takes the
// processor's divider.
inline std::int32_t HundredDraws(TRandomSource& source, std::int32_t below = 100) {
  std::int32_t sum = 0;
  for (int k = 0; k < PopulationSize; ++k) sum += RandomBelow(source, below);
  return sum;
}
