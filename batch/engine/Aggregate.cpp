// Aggregate rows and plot curves.
#include "batch/engine/Aggregate.h"

#include <algorithm>
#include <cmath>

#include "batch/output/CsvFormat.h"

// Folds the runs of a configuration into running moments, five per recorded period, and turns them
// into rows and plot curves. AddRun notices a new configuration by its number and has Flush write
// out and clear the previous one, so runs must come grouped by configuration. Nothing follows the
// last configuration to trigger that, so Finish has to be called after the last run.
const char* const AggregateHeader =
    "config,min,max,officers,caught_change,not_caught_change,repeats,period,violated_mean,"
    "violated_sd,caught_mean,caught_sd,mean_prob_mean,mean_prob_sd,min_prob_mean,min_prob_sd,"
    "max_prob_mean,max_prob_sd\n";

namespace {
constexpr int kQuantities = 5;
}

void TMoments::Add(double x, std::uint64_t n) {
  const double delta = x - Mean;
  Mean += delta / static_cast<double>(n);
  // Uses the old mean in delta and the new one here. Adding 2 and then 4 gives Mean 3 and M2 = 2 *
  // 1 = 2, so Sd is sqrt(2).
  M2 += delta * (x - Mean);
}

double TMoments::Sd(std::uint64_t n) const {
  return n < 2 ? 0.0 : std::sqrt(std::max(0.0, M2 / static_cast<double>(n - 1)));
}

// Holds sweep and periods by reference, so both must outlive the aggregator.
TAggregator::TAggregator(const TSweep& sweep, const std::vector<std::int32_t>& periods, bool rows,
                         bool series)
    : sweep_(sweep),
      periods_(periods),
      rows_(rows),
      keepSeries_(series),
      moments_(periods.size() * kQuantities) {
  const std::size_t drawn = static_cast<std::size_t>(
      std::count_if(periods.begin(), periods.end(), [](std::int32_t p) { return p > 0; }));
  // Rounds up: 2500 drawn periods give a stride of 3 and 834 points.
  seriesStride_ = std::max<std::size_t>(1, (drawn + MaxSeriesPoints - 1) / MaxSeriesPoints);
}

void TAggregator::AddRun(std::uint64_t run, const TPeriodStats* stats, std::string& out) {
  const std::uint64_t config = run / sweep_.Repeats();
  if (count_ > 0 && config != config_) Flush(out);
  config_ = config;
  ++count_;
  for (std::size_t p = 0; p < periods_.size(); ++p) {
    const TPeriodStats& s = stats[p];
    TMoments* m = &moments_[p * kQuantities];
    m[0].Add(s.Violated, count_);
    m[1].Add(s.Caught, count_);
    m[2].Add(static_cast<double>(s.ProbSum) / 100.0, count_);
    m[3].Add(s.MinProb, count_);
    m[4].Add(s.MaxProb, count_);
  }
}

void TAggregator::Finish(std::string& out) {
  if (count_ > 0) Flush(out);
}

void TAggregator::Flush(std::string& out) {
  const TConfig c = sweep_.ConfigAt(config_);
  TConfigSeries series;
  if (keepSeries_) {
    series.Config = config_;
    series.Settings = c;
    series.Repeats = count_;
  }
  std::size_t drawn = 0;  // periods from 1 seen so far
  for (std::size_t p = 0; p < periods_.size(); ++p) {
    TMoments* m = &moments_[p * kQuantities];
    const bool last = p + 1 == periods_.size();
    // The && keeps period 0 from advancing drawn, so the stride counts from the first period above
    // 0.
    const bool drawThis = periods_[p] > 0 && (drawn++ % seriesStride_ == 0 || last);
    if (rows_) {
      AppendRowLead(out, config_, c, count_);
      AppendInt(out, periods_[p]);
      for (int q = 0; q < kQuantities; ++q) {
        out += ',';
        AppendFixed(out, m[q].Mean);
        out += ',';
        if (count_ >= 2) AppendFixed(out, m[q].Sd(count_));  // no spread of one value
      }
      out += '\n';
    }
    if (keepSeries_ && drawThis) {
      series.Periods.push_back(periods_[p]);
      series.ViolatedMean.push_back(m[0].Mean);
      series.ViolatedSd.push_back(m[0].Sd(count_));
      series.CaughtMean.push_back(m[1].Mean);
      series.CaughtSd.push_back(m[1].Sd(count_));
    }
    for (int q = 0; q < kQuantities; ++q) m[q] = TMoments{};
  }
  if (keepSeries_) series_.push_back(std::move(series));
  // A zero count tells AddRun and Finish that nothing is pending.
  count_ = 0;
}
