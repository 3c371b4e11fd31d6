// The chart of one run whose settings may change on the way (the classroom page's history),
// drawn by deterrence-batch --plot's own code, and the plain text that carries such a run
// from the page's program to deterrence-batch in the page's Web Worker.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/chart/Plot.h"
#include "batch/kernel/PeriodStats.h"

// A run as the chart needs it: each period's violators and caught, and the settings from
// each period where they changed.
struct THistoryRun {
  std::string Title;  // where empty, the program's
  std::vector<std::int32_t> Violated, Caught;
  std::vector<TSettingsSpan> Spans;
};

// The run as text, one line each: its title, then "s FIRST MIN MAX OFFICERS CAUGHT NOTCAUGHT"
// for each span, then "p VIOLATED CAUGHT" for each period in order.
std::string HistoryText(const std::string& title, const std::vector<TPeriodStats>& stats,
                        const std::vector<TSettingsSpan>& spans);
// The run the text holds; throws std::invalid_argument on a line it cannot read.
THistoryRun ParseHistoryText(const std::string& text);

// deterrence-batch --plot's chart for one run of these periods (every k-th of a long one, as
// the program keeps them), with each change of settings marked; empty without periods.
std::string HistorySvg(const THistoryRun& run);
