// Which setting matters: first-order and total Sobol indices of a summary outcome over
// Saltelli's design (--design sobol:N --summary --sensitivity OUTCOME), with bootstrap 95 %
// intervals, as a small CSV and a bar chart.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/chart/Plot.h"
#include "batch/cli/Options.h"
#include "batch/design/CsvRows.h"
#include "batch/design/Design.h"

// An index and its bootstrap 95 % interval (percentiles); NaN where the outcome does not
// vary (no variance to share).
struct TSobolIndex {
  double Value, Low, High;
};
struct TSobolIndices {
  TSobolIndex First, Total;
};

// The indices of each of k inputs from the outputs y of Saltelli's design with n base samples
// (n * (k + 2) values in the design's order): Saltelli's (2010) estimator of the first-order
// index, mean((f(B) - mean f) * (f(AB_i) - f(A))) / V, and Jansen's of the total index,
// mean((f(A) - f(AB_i))^2) / (2 V), V the variance of f over A and B together. The interval
// is from `resamples` bootstrap resamples of the n base samples, drawn from `seed`.
std::vector<TSobolIndices> SobolIndices(const std::vector<double>& y, std::uint64_t n, int k,
                                        std::uint32_t seed, int resamples = 1000);

// The outcomes --sensitivity may name: the per-run summary's columns after the run's own.
std::vector<std::string> SensitivityOutcomes(bool deterred);
// Checks --sensitivity against the other options. Throws TOptionError.
void CheckSensitivityOptions(const TBatchOptions& options);

// The CSV written instead of the rows (SensitivityColumns): one row per setting of the design.
std::string SensitivityCsv(const std::vector<TSobolIndices>& indices, const TDesign& design);
// The bar chart of --plot: each setting's first-order and total index with its interval.
std::string SensitivitySvg(const std::vector<TSobolIndices>& indices, const TDesign& design,
                           const std::string& outcome, const TChartNotes& notes);

// The outcome of each configuration, the mean over its repeats, collected from the engine's
// per-run summary rows.
class TOutcomeCollector {
 public:
  TOutcomeCollector(const std::string& outcome, std::uint64_t configs, std::uint64_t repeats);
  TByteSink& Sink() { return sink_; }
  // The means in configuration order. Throws TOptionError when a configuration has no value
  // (a deterred_at no run reached).
  std::vector<double> Means() const;

 private:
  void Line(std::string_view line, std::uint64_t index);

  std::string outcome_;
  std::uint64_t repeats_;
  std::size_t column_ = 0;
  std::vector<double> sum_;
  std::vector<std::uint32_t> count_;
  TCsvLineSink sink_;
};
