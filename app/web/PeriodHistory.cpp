// The history's rows are written by deterrence-batch's own formatting, and its chart is drawn
// by deterrence-batch's own plot (in the page's Web Worker), so that the page and the console
// program agree to the byte.
#include "PeriodHistory.h"

#include "batch/chart/HistoryPlot.h"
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

std::string TPeriodHistory::ChartText(const std::string& title) const {
  return HistoryText(title, stats_, spans_);
}
