// The history's chart: its text read back, and drawn by the program's plot (PlotSvg) as one
// run of the periods the program would keep.
#include "batch/chart/HistoryPlot.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

THistoryRun ParseHistoryText(const std::string& text) {
  THistoryRun run;
  std::istringstream lines(text);
  std::getline(lines, run.Title);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    char kind = 0;
    fields >> kind;
    if (kind == 's') {
      TSettingsSpan s;
      fields >> s.First >> s.Settings.Min >> s.Settings.Max >> s.Settings.Officers >>
          s.Settings.CaughtChange >> s.Settings.NotCaughtChange;
      run.Spans.push_back(s);
    } else if (kind == 'p') {
      std::int32_t violated = 0, caught = 0;
      fields >> violated >> caught;
      run.Violated.push_back(violated);
      run.Caught.push_back(caught);
    } else {
      throw std::invalid_argument("a history's line is neither a span nor a period: " + line);
    }
    std::string rest;
    if (fields.fail() || (fields >> rest)) {
      throw std::invalid_argument("a history's line does not read: " + line);
    }
  }
  return run;
}

std::string HistorySvg(const THistoryRun& run) {
  const std::size_t n = run.Violated.size();
  if (n == 0 || run.Spans.empty()) return {};
  // The periods the program's plot keeps of a run this long: every k-th from 1, and the last.
  const std::size_t stride = std::max<std::size_t>(1, (n + MaxSeriesPoints - 1) / MaxSeriesPoints);
  TConfigSeries series;
  series.Settings = run.Spans.back().Settings;
  series.Repeats = 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % stride != 0 && i + 1 != n) continue;
    series.Periods.push_back(static_cast<std::int32_t>(i + 1));
    series.ViolatedMean.push_back(run.Violated[i]);
    series.CaughtMean.push_back(run.Caught[i]);
  }
  series.ViolatedSd.assign(series.Periods.size(), 0.0);
  series.CaughtSd.assign(series.Periods.size(), 0.0);
  TChartNotes notes;
  notes.Title = run.Title;
  return PlotSvg({series}, static_cast<std::int32_t>(n), notes, run.Spans);
}
