// Times a piece of the program against the least its work can cost (its floor), in rounds
// that run a batch of each side by side, so that whatever else the shared machine does falls
// on both alike. The figure that counts is the ratio; absolute times are only context.
#pragma once
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "RoundStats.h"

// One figure's outcome, kept for the closing table.
struct TPairedResult {
  std::string Name;      // "subject / floor"; names the figure
  std::string Detail;    // printed after the name: what this run found about the floor
  double SubjectNs = 0;  // median time of one subject call
  double FloorNs = 0;    // median time of one call of the floor (the cheapest, if several)
  double Ratio = 0;      // median over rounds of subject time / floor time
  double RatioLow = 0;   // first quartile of the same
  double RatioHigh = 0;  // third quartile
  double Target = 0;     // the ratio the subject must stay within; 0: context only
  long Rounds = 0;
  double Load = 0;                  // the machine's 1-minute load average when it was taken
  std::vector<double> EachFloorNs;  // median time of one call of each floor, in order
};

// Records a result, replacing an earlier run of the same figure with fewer rounds (Google
// Benchmark calls a benchmark more than once while it settles on an iteration count).
void RecordPaired(TPairedResult result);

// Prints every recorded figure as a table row: name, both times, the ratio with its
// quartiles, the target, whether it was met and the load. Rows start with "| " so that
// bench/run can collect them.
void PrintPairedTable();

// Initialises Google Benchmark, runs the registered benchmarks and prints the table.
// Returns the exit status for main.
int RunBenchmarksAndTable(int argc, char** argv);

namespace paired_detail {
double LoadAverage();
}  // namespace paired_detail

// One benchmark iteration is one round: for the subject and for each floor in turn,
// `reset(round)` (untimed; the same round number for every side of a round, so all of them
// start from the same state), then a batch of `batch` calls, each given its index in the batch.
// Each round starts with a different side, so none always runs first. With several floors, a
// round's floor is the cheapest of them in that round. Sets the figure's counters and returns it,
// with `name` and `target`, for RecordPaired.
template <class Reset, class Subject, class... Floors>
TPairedResult RunPaired(benchmark::State& state, std::string name, double target, int batch,
                        Reset reset, Subject subject, Floors... floors) {
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t kSides = 1 + sizeof...(Floors);
  long round = 0;
  const auto timeBatch = [&](auto& call) {
    reset(round);
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) call(i);
    const auto stop = Clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count() / batch;
  };
  const std::array<std::function<double()>, kSides> sides{[&] { return timeBatch(subject); },
                                                          [&] { return timeBatch(floors); }...};
  std::array<std::vector<double>, kSides> perCall;
  std::vector<double> leastFloor;
  for (auto _ : state) {
    std::array<double, kSides> ns{};
    for (std::size_t j = 0; j < kSides; ++j) {
      const std::size_t side = (static_cast<std::size_t>(round) + j) % kSides;
      ns[side] = sides[side]();
    }
    double least = ns[1];
    for (std::size_t side = 0; side < kSides; ++side) {
      perCall[side].push_back(ns[side]);
      if (side > 0 && ns[side] < least) least = ns[side];
    }
    leastFloor.push_back(least);
    ++round;
    double total = 0;
    for (double t : ns) total += t;
    state.SetIterationTime(total * batch * 1e-9);
  }
  const round_stats::TComparison figure = round_stats::Compare({perCall[0], leastFloor});
  TPairedResult r;
  r.Name = std::move(name);
  r.SubjectNs = figure.SubjectMedian;
  r.FloorNs = figure.FloorMedian;
  r.Ratio = figure.Ratio.Median;
  r.RatioLow = figure.Ratio.Low;
  r.RatioHigh = figure.Ratio.High;
  r.Target = target;
  r.Rounds = round;
  r.Load = paired_detail::LoadAverage();
  for (std::size_t side = 1; side < kSides; ++side) {
    r.EachFloorNs.push_back(round_stats::Quantile(perCall[side], 0.5));
  }
  state.counters["subject_ns"] = r.SubjectNs;
  state.counters["floor_ns"] = r.FloorNs;
  state.counters["ratio"] = r.Ratio;
  state.counters["target"] = target;
  return r;
}
