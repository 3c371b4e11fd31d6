// Populations and floors shared by the benchmarks.
#pragma once
#include <cstdint>
#include <vector>

#include "model/ProbationModel.h"

// A population and the random source as the model left it.
struct TPopulation {
  TProbationModel Model{};
  TRandomSource Source = StartRandomSource();
};

// `count` populations freshly reset (5 ... 95) one after another from a source that depends
// on the round and on `salt`: new ones every round, so that the branches of one round are not
// those of the last, and the same ones for every side of a round.
inline std::vector<TPopulation> FreshPopulations(long round, int count, std::uint64_t salt) {
  std::vector<TPopulation> populations;
  TRandomSource source{static_cast<std::uint64_t>(round) * 0x9E3779B97F4A7C15ull + salt};
  for (int i = 0; i < count; ++i) {
    TPopulation p;
    ResetModel(p.Model, source, 5, 95);
    p.Source = source;
    populations.push_back(p);
  }
  return populations;
}

// The population after Reset and one period with the form's initial settings (5 ... 95;
// 5 officers, 10, 5): about half of it violating and 5 officers, so all three statuses are
// present.
inline TPopulation PlayedPopulation() {
  TPopulation p;
  ResetModel(p.Model, p.Source, 5, 95);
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

// The least a period can cost: the 100 draws it takes, and nothing else. The state is kept
// in a local, so that it stays in a register rather than going through memory at each draw.
inline std::int32_t HundredDraws(TRandomSource& source) {
  TRandomSource local = source;
  std::int32_t sum = 0;
  for (int k = 0; k < PopulationSize; ++k) sum += RandomBelow(local, 100);
  source = local;
  return sum;
}
