// The sweep: the configurations in their order, the runs, where each run's draws start, and
// which runs a shard plays.
#pragma once
#include <cstdint>

#include "batch/cli/Options.h"
#include "model/RandomSource.h"

// One configuration: the settings of one cell of the cross product.
struct TConfig {
  std::int32_t Min, Max, Officers, CaughtChange, NotCaughtChange;
};

// The order: configurations are numbered with --not-caught-change varying fastest, then
// --caught-change, --officers, --max and --min slowest, each in the order its values were
// given. A configuration's repeats are consecutive runs:
//   run = configuration * repeats + repeat.
class TSweep {
 public:
  explicit TSweep(const TBatchOptions& options);

  std::uint64_t Configs() const { return configs_; }
  std::uint64_t Runs() const { return configs_ * repeats_; }
  std::uint64_t Repeats() const { return repeats_; }
  TConfig ConfigAt(std::uint64_t config) const;

  // Where run `run` (< MaxRuns) starts drawing. With a seed S (as a 32-bit pattern), the
  // state is SplitMix64 of the word S * 2^32 + run: a different state for every seed and
  // run, whatever ran before it. Without a seed, run 0 starts from the window's start
  // state, so the first run of the window's settings is what the window shows, and every
  // other run as with seed 0.
  TRandomSource SourceOfRun(std::uint64_t run) const;

 private:
  const TBatchOptions& options_;
  std::uint64_t configs_;
  std::uint64_t repeats_;
};

// SplitMix64's output for the state x: x + 0x9E3779B97F4A7C15 through its finaliser.
constexpr std::uint64_t SplitMix64(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The units a shard plays: a unit is a run, or with --aggregate a configuration with all its
// repeats (so that each aggregate row comes whole from one shard). Shard K of N plays every
// unit whose index is K modulo N, in order.
class TShard {
 public:
  TShard(const TSweep& sweep, const TBatchOptions& options);
  std::uint64_t Units() const { return units_; }
  std::uint64_t Runs() const { return units_ * runsPerUnit_; }
  // The shard's j-th run (0 <= j < Runs()), in increasing order of run.
  std::uint64_t RunAt(std::uint64_t j) const {
    return (index_ + j / runsPerUnit_ * count_) * runsPerUnit_ + j % runsPerUnit_;
  }

 private:
  std::uint64_t index_, count_, runsPerUnit_, units_;
};
