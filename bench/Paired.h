// Times a piece of the program against the least its work can cost (its floor), in rounds
// that run a batch of each side by side, so that whatever else the shared machine does falls
// on both alike. The figure that counts is the ratio; absolute times are only context.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

// One pair's outcome, kept for the closing table.
struct TPairedResult {
  std::string Name;
  double SubjectNs = 0;  // median time of one subject call
  double FloorNs = 0;    // median time of one floor call
  double Ratio = 0;      // median over rounds of subject time / floor time
  double Target = 0;     // the ratio the subject must stay within; 0: context only
  long Rounds = 0;
};

// Records a result, replacing an earlier run of the same pair with fewer rounds (Google
// Benchmark calls a benchmark more than once while it settles on an iteration count).
void RecordPaired(const TPairedResult& result);

// Prints every recorded pair as a table row: name, both times, the ratio, the target and
// whether it was met. Rows start with "| " so that bench/run can collect them.
void PrintPairedTable();

// Initialises Google Benchmark, runs the registered benchmarks and prints the table.
// Returns the exit status for main.
int RunBenchmarksAndTable(int argc, char** argv);

namespace paired_detail {
double Median(std::vector<double> values);
}  // namespace paired_detail

// One benchmark iteration is one round: `reset` (untimed), a batch of `batch` subject calls,
// `reset` again, a batch of `batch` floor calls; odd rounds run the floor first. Reports
// per-call medians and the median of the per-round ratios as counters.
template <class Reset, class Subject, class Floor>
void RunPaired(benchmark::State& state, const char* name, double target, int batch, Reset reset,
               Subject subject, Floor floor) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> subjectNs, floorNs, ratios;
  const auto timeBatch = [&](auto& call) {
    reset();
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) call();
    const auto stop = Clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count() / batch;
  };
  long round = 0;
  for (auto _ : state) {
    double s = 0, f = 0;
    if (round % 2 == 0) {
      s = timeBatch(subject);
      f = timeBatch(floor);
    } else {
      f = timeBatch(floor);
      s = timeBatch(subject);
    }
    ++round;
    subjectNs.push_back(s);
    floorNs.push_back(f);
    ratios.push_back(s / f);
    state.SetIterationTime((s + f) * batch * 1e-9);
  }
  TPairedResult r{name,
                  paired_detail::Median(subjectNs),
                  paired_detail::Median(floorNs),
                  paired_detail::Median(ratios),
                  target,
                  round};
  state.counters["subject_ns"] = r.SubjectNs;
  state.counters["floor_ns"] = r.FloorNs;
  state.counters["ratio"] = r.Ratio;
  state.counters["target"] = target;
  RecordPaired(r);
}
