// The periods played since the last Reset, as the classroom page shows them: one row per
// period in deterrence-batch's per-run format, each with the settings it was played with,
// and the chart deterrence-batch --plot draws of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/PeriodStats.h"
#include "model/ProbationModel.h"

// The header of deterrence-batch's per-run rows.
extern const char* const PeriodRowHeader;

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
  // The header and every row.
  std::string Csv() const;
  // The chart of violated and caught per period (no periods: an empty string).
  std::string ChartSvg() const;

 private:
  std::uint64_t run_ = 0;
  std::vector<TPeriodStats> stats_;
  std::string rows_, row_;
  std::int32_t settings_[5] = {};  // the last period's min, max, officers and changes
};
