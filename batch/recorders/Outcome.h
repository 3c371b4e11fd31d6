// Outcomes of a run (--summary): its last period, its mean and totals, and the first period
// at which it counts as deterred; and their mean, spread and 95 % interval per configuration.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/engine/Sweep.h"
#include "batch/kernel/PeriodStats.h"
#include "batch/recorders/Aggregate.h"

// One run's outcomes, fed period by period from period 1.
struct TRunOutcome {
  std::int32_t Periods = 0;  // periods seen
  std::int32_t LastViolated = 0, LastCaught = 0;
  std::int64_t ViolatedSum = 0, CaughtTotal = 0;
  std::int32_t DeterredAt = 0;  // 0: not (yet) deterred

  // deterredAt: the level X of --deterred-at, if given.
  void Add(std::int32_t period, const TPeriodStats& s, std::optional<std::int32_t> deterredAt) {
    Periods = period;
    LastViolated = s.Violated;
    LastCaught = s.Caught;
    ViolatedSum += s.Violated;
    CaughtTotal += s.Caught;
    if (deterredAt && DeterredAt == 0 && s.Violated <= *deterredAt) DeterredAt = period;
  }
};

// One summary row: the run's columns (prefix, ending in a comma), then its outcomes. With no
// period played, the last period's values and the mean are empty.
void AppendSummaryRow(std::string& out, const std::string& prefix, const TRunOutcome& o,
                      bool deterred);

// The two-sided 95 % quantile of Student's t with df >= 1 degrees of freedom.
double StudentT975(std::uint64_t df);

// A statistic over some of a configuration's runs.
struct TOutcomeStat {
  std::uint64_t N = 0;
  TMoments M;
  void Add(double x) { M.Add(x, ++N); }
};

// One configuration's outcomes across its repeats.
struct TConfigOutcome {
  std::uint64_t Config = 0;
  TConfig Settings{};
  std::uint64_t Repeats = 0;
  // violated and caught in the last period, mean violated, total caught, deterred at (over
  // the deterred runs only).
  TOutcomeStat Stat[5];
};

// Outcomes per configuration, fed run by run in run order.
class TOutcomeAggregator {
 public:
  // rows: format one row per configuration into AddRun's and Finish's `out`. Every finished
  // configuration is also kept for TakeFinished (the sweep chart's recorder takes them).
  TOutcomeAggregator(const TSweep& sweep, std::int32_t periods, bool deterred, bool rows);

  void AddRun(std::uint64_t run, const TRunOutcome& o, std::string& out);
  void Finish(std::string& out);
  // The configurations finished since the last call.
  std::vector<TConfigOutcome> TakeFinished();

 private:
  void Flush(std::string& out);

  const TSweep& sweep_;
  std::int32_t periods_;
  bool deterred_, rows_;
  TConfigOutcome current_;
  std::vector<TConfigOutcome> finished_;
};

// Mean, sample standard deviation and the 95 % interval of the mean, each empty when there
// are too few values (no mean of none, no spread of one).
void AppendStat(std::string& out, const TOutcomeStat& s);
