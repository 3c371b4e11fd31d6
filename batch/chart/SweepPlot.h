// The chart of a large sweep as SVG: an outcome in the last period against the swept
// setting, a line per value of a second swept setting, with a band for the mean. It is drawn
// from a bounded number of configurations whatever the size of the sweep.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/chart/Plot.h"
#include "batch/cli/Options.h"
#include "batch/recorders/Outcome.h"

// At most this many points on a line and lines on the chart: a longer list of values is
// drawn every k-th value.
constexpr std::uint64_t MaxSweepPoints = 500;
constexpr std::uint64_t MaxSweepLines = 7;

// Which settings the chart draws and which configurations it keeps. Settings are numbered
// as in the sweep's order: 0 --min, 1 --max, 2 --officers, 3 --caught-change,
// 4 --not-caught-change.
struct TSweepLayout {
  int X = -1;     // the setting along the horizontal axis: the one with the most values
  int Line = -1;  // a line per value of this one (the next most values), or -1
  std::uint64_t Counts[5] = {1, 1, 1, 1, 1};
  std::uint64_t XStride = 1, LineStride = 1;

  static TSweepLayout Of(const TBatchOptions& options);
  // Whether the chart draws configuration `config`: one of every XStride values along X, of
  // every LineStride values of Line, and the first value of every other setting.
  bool Keeps(std::uint64_t config) const;
  // The configuration's index into each setting's list.
  void Indices(std::uint64_t config, std::uint64_t (&index)[5]) const;
};

// The whole SVG document: two panels, violated and caught in the last period. Each line is a
// <g class="line"> with data-label; the horizontal axis's label has class "xlabel".
std::string SweepSvg(const std::vector<TConfigOutcome>& points, const TBatchOptions& options,
                     const TChartNotes& notes);
