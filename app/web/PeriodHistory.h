// The periods played since the last Reset, as the classroom page keeps them: one row per
// period in deterrence-batch's per-run format, each with the settings it was played with,
// and what deterrence-batch --plot needs to draw their chart (batch/chart/HistoryPlot.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/chart/Plot.h"  // TSettingsSpan only: the page draws no chart itself
#include "batch/kernel/PeriodStats.h"
#include "model/ProbationModel.h"

// The header of deterrence-batch's per-run rows (batch/output/Columns.h).
extern const std::string PeriodRowHeader;

class TPeriodHistory {
 public:
  // A new history: the next Reset's. Histories with periods are numbered as runs from 0 (the
  // periods played before the first Reset, if any, are the first).
  void Reset();
  // The period just played on model, with the settings it holds. Returns its row.
  const std::string& Add(const TProbationModel& model);

  std::int32_t Periods() const { return static_cast<std::int32_t>(stats_.size()); }
  std::uint64_t Run() const { return run_; }
  const std::vector<TPeriodStats>& Stats() const { return stats_; }
  // The settings the periods were played with: a span from each period where they changed.
  const std::vector<TSettingsSpan>& Spans() const { return spans_; }
  // The header and every row.
  std::string Csv() const;
  // The periods and their settings as the text that deterrence-batch (in the page's Web
  // Worker) draws their chart from (HistorySvg), with the title given, or the program's.
  std::string ChartText(const std::string& title = {}) const;

 private:
  std::uint64_t run_ = 0;
  std::vector<TPeriodStats> stats_;
  std::vector<TSettingsSpan> spans_;
  std::string rows_, row_;
};
