// Mean and standard deviation across a configuration's repeats, period by period, fed run
// by run in run order (so the sums are taken in one order whatever the threads).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/engine/Sweep.h"
#include "batch/kernel/PeriodStats.h"
#include "batch/output/ByteSink.h"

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

// Every k-th of the recorded periods from 1 (and the last) that a curve draws, so that it
// has at most about MaxSeriesPoints points.
std::size_t SeriesStride(const std::vector<std::int32_t>& periods);
// Those periods themselves.
std::vector<std::int32_t> DrawnPeriods(const std::vector<std::int32_t>& periods);

class TAggregator {
 public:
  // periods: those aggregated, in increasing order; rows: where aggregate rows go, or none;
  // seriesStride: keep the curves for a plot, every k-th period from 1 and the last (0:
  // none). Memory: five running moments per period, and the rows of a configuration go
  // out in parts as they are formatted.
  TAggregator(const TSweep& sweep, std::vector<std::int32_t> periods, TByteSink* rows,
              std::size_t seriesStride);

  // A run begins (runs come in increasing order): its statistics follow in Add, part by
  // part, in period order.
  void BeginRun(std::uint64_t run);
  // The run's statistics for its aggregated periods first .. first + n - 1.
  void Add(std::size_t first, const TPeriodStats* stats, std::size_t n);
  // Closes the last configuration.
  void Finish();

  std::size_t Periods() const { return periods_.size(); }
  std::vector<TConfigSeries>& Series() { return series_; }

 private:
  void Flush();

  const TSweep& sweep_;
  const std::vector<std::int32_t> periods_;
  TByteSink* rows_;
  std::size_t seriesStride_;  // every k-th period from 1 goes into the curves; 0: none
  std::uint64_t config_ = 0, count_ = 0;
  // Per period: violated, caught, mean, min and max probability.
  std::vector<TMoments> moments_;
  std::vector<TConfigSeries> series_;
};
