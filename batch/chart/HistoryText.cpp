// The history's text (HistoryPlot.h), written apart from its chart so that a program that
// only writes it links none of the chart's code.
#include "batch/chart/HistoryPlot.h"
#include "batch/output/CsvFormat.h"

std::string HistoryText(const std::string& title, const std::vector<TPeriodStats>& stats,
                        const std::vector<TSettingsSpan>& spans) {
  std::string text = title + '\n';
  for (const TSettingsSpan& s : spans) {
    text += 's';
    for (const std::int32_t v : {s.First, s.Settings.Min, s.Settings.Max, s.Settings.Officers,
                                 s.Settings.CaughtChange, s.Settings.NotCaughtChange}) {
      text += ' ';
      AppendInt(text, v);
    }
    text += '\n';
  }
  for (const TPeriodStats& p : stats) {
    text += "p ";
    AppendInt(text, p.Violated);
    text += ' ';
    AppendInt(text, p.Caught);
    text += '\n';
  }
  return text;
}
