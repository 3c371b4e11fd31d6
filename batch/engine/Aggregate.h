// Mean and standard deviation across a configuration's repeats, period by period, fed run
// by run in run order (so the sums are taken in one order whatever the threads).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/engine/Sweep.h"
#include "batch/kernel/PeriodStats.h"

// Welford's running mean and sum of squared deviations.
struct TMoments {
  double Mean = 0, M2 = 0;
  void Add(double x, std::uint64_t n);  // n: the count including x
  // The sample standard deviation (n - 1 in the denominator); 0 for one value (a row leaves
  // it empty).
  double Sd(std::uint64_t n) const;
};

// The most points a plot's curve keeps: a longer run is drawn every k-th recorded period
// (and its last), so the chart's size does not grow with the periods.
constexpr std::size_t MaxSeriesPoints = 1000;

// One configuration's curves, kept for the plot.
struct TConfigSeries {
  std::uint64_t Config = 0;
  TConfig Settings{};
  std::uint64_t Repeats = 0;
  std::vector<std::int32_t> Periods;  // the periods drawn, from 1
  std::vector<double> ViolatedMean, ViolatedSd, CaughtMean, CaughtSd;
};

class TAggregator {
 public:
  // periods: those recorded, in increasing order; rows: format aggregate rows; series: keep
  // the curves for a plot.
  TAggregator(const TSweep& sweep, const std::vector<std::int32_t>& periods, bool rows,
              bool series);

  // One run's statistics, one per recorded period; runs come in increasing order.
  void AddRun(std::uint64_t run, const TPeriodStats* stats, std::string& out);
  // Closes the last configuration.
  void Finish(std::string& out);

  std::vector<TConfigSeries>& Series() { return series_; }

 private:
  void Flush(std::string& out);

  const TSweep& sweep_;
  const std::vector<std::int32_t>& periods_;
  bool rows_, keepSeries_;
  std::size_t seriesStride_ = 1;  // every k-th period from 1 goes into the curves
  std::uint64_t config_ = 0, count_ = 0;
  // Per period: violated, caught, mean, min and max probability.
  std::vector<TMoments> moments_;
  std::vector<TConfigSeries> series_;
};

extern const char* const AggregateHeader;
