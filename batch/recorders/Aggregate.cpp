// Aggregate rows and plot curves.
#include "batch/recorders/Aggregate.h"

#include <algorithm>
#include <cmath>

#include "batch/output/CsvFormat.h"

namespace {
// Moments are stored flat, five in a row per period. Add fills slots 0 to 4 in a fixed order and
// Flush writes a mean and a deviation for each in that order, so the two must change together.
constexpr int kQuantities = 5;
}

// Delta is taken from the old mean and multiplied by the distance to the new one, which keeps M2
// exact without storing values. Adding 2 and then 4 gives delta 2, Mean 3 and M2 2 * (4 - 3) = 2,
// so Sd(2) is the root of 2.
void TMoments::Add(double x, std::uint64_t n) {
  const double delta = x - Mean;
  Mean += delta / static_cast<double>(n);
  M2 += delta * (x - Mean);
}

double TMoments::Sd(std::uint64_t n) const {
  // The test on n comes first because n - 1 is unsigned: it would be 0 for one value and wrap for
  // none.
  return n < 2 ? 0.0 : std::sqrt(std::max(0.0, M2 / static_cast<double>(n - 1)));
}

std::size_t SeriesStride(const std::vector<std::int32_t>& periods) {
  const std::size_t drawn = static_cast<std::size_t>(
      std::count_if(periods.begin(), periods.end(), [](std::int32_t p) { return p > 0; }));
  // Rounding up keeps the curve within its limit, give or take the forced last point: 2500 periods
  // give stride 3 and 834 points. The floor of 1 matters when no period is drawn, since callers
  // take a remainder by the stride.
  return std::max<std::size_t>(1, (drawn + MaxSeriesPoints - 1) / MaxSeriesPoints);
}

std::vector<std::int32_t> DrawnPeriods(const std::vector<std::int32_t>& periods) {
  const std::size_t stride = SeriesStride(periods);
  std::vector<std::int32_t> drawn;
  std::size_t seen = 0;  // periods from 1 seen so far
  for (std::size_t p = 0; p < periods.size(); ++p) {
    const bool last = p + 1 == periods.size();
    // The counter must advance on every period from 1, so it stands before the test for the last
    // one. With stride 3, periods 1 to 5 yield 1, 4 and 5.
    if (periods[p] > 0 && (seen++ % stride == 0 || last)) drawn.push_back(periods[p]);
  }
  return drawn;
}

TAggregator::TAggregator(const TSweep& sweep, std::vector<std::int32_t> periods, TByteSink* rows,
                         std::size_t seriesStride)
    : sweep_(sweep),
      periods_(std::move(periods)),
      rows_(rows),
      seriesStride_(seriesStride),
      moments_(periods_.size() * kQuantities) {}

void TAggregator::BeginRun(std::uint64_t run) {
  const std::uint64_t config = run / sweep_.Repeats();
  // Repeats of a configuration have neighbouring run numbers, so a changed quotient means the
  // previous one is complete. The count is tested because config_ means nothing before the first
  // run.
  if (count_ > 0 && config != config_) Flush();
  config_ = config;
  ++count_;
}

void TAggregator::Add(std::size_t first, const TPeriodStats* stats, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const TPeriodStats& s = stats[i];
    TMoments* m = &moments_[(first + i) * kQuantities];
    // count_ already includes this run, so each run must deliver each period exactly once, after
    // BeginRun; otherwise the means are weighted wrongly.
    m[0].Add(s.Violated, count_);
    m[1].Add(s.Caught, count_);
    m[2].Add(static_cast<double>(s.ProbSum) / 100.0, count_);
    m[3].Add(s.MinProb, count_);
    m[4].Add(s.MaxProb, count_);
  }
}

void TAggregator::Finish() {
  if (count_ > 0) Flush();
}

void TAggregator::Flush() {
  // The rows go out in parts of about this many bytes: a configuration of a million
  // periods has 150 MB of them.
  constexpr std::size_t kPart = 64 << 10;
  const TConfig c = sweep_.ConfigAt(config_);
  TConfigSeries series;
  if (seriesStride_ > 0) {
    series.Config = config_;
    series.Settings = c;
    series.Repeats = count_;
  }
  std::string out;
  std::size_t drawn = 0;  // periods from 1 seen so far
  for (std::size_t p = 0; p < periods_.size(); ++p) {
    TMoments* m = &moments_[p * kQuantities];
    const bool last = p + 1 == periods_.size();
    if (rows_) {
      AppendRowLead(out, config_, c, count_);
      AppendInt(out, periods_[p]);
      for (int q = 0; q < kQuantities; ++q) {
        out += ',';
        AppendFixed(out, m[q].Mean);
        out += ',';
        // The comma before it is written either way, so a single run leaves an empty field and the
        // columns stay aligned.
        if (count_ >= 2) AppendFixed(out, m[q].Sd(count_));  // no spread of one value
      }
      out += '\n';
      if (out.size() >= kPart) {
        rows_->Write(out);
        out.clear();
      }
    }
    if (seriesStride_ > 0 && periods_[p] > 0 && (drawn++ % seriesStride_ == 0 || last)) {
      series.Periods.push_back(periods_[p]);
      series.ViolatedMean.push_back(m[0].Mean);
      series.ViolatedSd.push_back(m[0].Sd(count_));
      series.CaughtMean.push_back(m[1].Mean);
      series.CaughtSd.push_back(m[1].Sd(count_));
    }
    // Cleared only after both the row and the curve have read them, ready for the next
    // configuration.
    for (int q = 0; q < kQuantities; ++q) m[q] = TMoments{};
  }
  if (rows_ && !out.empty()) rows_->Write(out);
  if (seriesStride_ > 0) series_.push_back(std::move(series));
  // The next BeginRun counts from 1 again, and a repeated Finish writes nothing.
  count_ = 0;
}
