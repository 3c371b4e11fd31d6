// The chart of a sweep as SVG: violators and caught per period, a line per configuration
// for the mean across repeats with a band of one standard deviation either side.
#pragma once
#include <string>
#include <vector>

#include "Aggregate.h"

// The whole SVG document. Each configuration's curves are in <g class="series"> elements
// with data-config (its index in the sweep) and data-label (its legend text).
std::string PlotSvg(const std::vector<TConfigSeries>& series, std::int32_t periods);
