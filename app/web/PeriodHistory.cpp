// The history's rows are written by deterrence-batch's own formatting and its chart by
// deterrence-batch's own plot, so that the page and the console program agree to the byte.
#include "PeriodHistory.h"

#include <algorithm>

#include "batch/output/Columns.h"
#include "batch/recorders/Aggregate.h"
#include "batch/output/CsvFormat.h"

const std::string PeriodRowHeader = HeaderLine(RunColumns());

void TPeriodHistory::Reset() {
  if (!stats_.empty()) ++run_;
  stats_.clear();
  spans_.clear();
  rows_.clear();
}

const std::string& TPeriodHistory::Add(const TProbationModel& model) {
  const TPeriodStats stats = MeasurePeriod(model);
  stats_.push_back(stats);
  const std::int32_t settings[5] = {model.MinProb, model.MaxProb, model.NumberOfOfficers,
                                    model.CaughtProbChange, model.NotCaughtProbChange};
  const TConfig config{settings[0], settings[1], settings[2], settings[3], settings[4]};
  const auto same = [&](const TConfig& c) {
    return c.Min == config.Min && c.Max == config.Max && c.Officers == config.Officers &&
           c.CaughtChange == config.CaughtChange && c.NotCaughtChange == config.NotCaughtChange;
  };
  if (spans_.empty() || !same(spans_.back().Settings)) spans_.push_back({Periods(), config});
  std::string prefix;
  AppendInt(prefix, static_cast<std::int64_t>(run_));
  for (int k = 0; k < 5; ++k) {
    prefix += ',';
    AppendInt(prefix, settings[k]);
  }
  prefix += ",0,";  // the repeat: one run of each history
  row_.clear();
  AppendPeriodRow(row_, prefix, Periods(), stats);
  rows_ += row_;
  return row_;
}

std::string TPeriodHistory::Csv() const { return PeriodRowHeader + rows_; }

std::string TPeriodHistory::Svg(const std::string& title) const {
  if (stats_.empty()) return {};
  // The periods the program's plot keeps of a run this long: every k-th from 1, and the last.
  const std::size_t n = stats_.size();
  const std::size_t stride = std::max<std::size_t>(1, (n + MaxSeriesPoints - 1) / MaxSeriesPoints);
  TConfigSeries series;
  series.Settings = spans_.back().Settings;
  series.Repeats = 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % stride != 0 && i + 1 != n) continue;
    series.Periods.push_back(static_cast<std::int32_t>(i + 1));
    series.ViolatedMean.push_back(stats_[i].Violated);
    series.CaughtMean.push_back(stats_[i].Caught);
  }
  series.ViolatedSd.assign(series.Periods.size(), 0.0);
  series.CaughtSd.assign(series.Periods.size(), 0.0);
  TChartNotes notes;
  notes.Title = title;
  return PlotSvg({series}, Periods(), notes, spans_);
}
