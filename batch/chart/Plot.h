// The chart of a sweep as SVG: violators and caught per period, a line per configuration
// for the mean across repeats with a band either side.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/cli/Options.h"
#include "batch/recorders/Aggregate.h"

// What every chart says besides its data: a one-line caption of the settings and seed under
// the title, the provenance for its <metadata>, and the band's meaning.
struct TChartNotes {
  std::string Title;  // where empty, the one the chart makes from its data
  std::string Caption;
  std::string Metadata;  // JSON
  TBand Band = TBand::Sd;
};

// "±1 standard deviation" or "95 % confidence interval of the mean".
std::string BandText(TBand band);

// The band's half width around a mean of n values with standard deviation sd: the deviation,
// or the half width of the 95 % interval of the mean; none for fewer than two values.
double BandHalfWidth(double sd, std::uint64_t n, TBand band);

// The title, the caption under it and the <metadata> element, centred on a chart `width` wide.
void AppendHeading(std::string& svg, double width, const std::string& title,
                   const TChartNotes& notes);

// A run whose settings changed on the way (the classroom page's history): from period First
// on, it was played with Settings.
struct TSettingsSpan {
  std::int32_t First = 1;
  TConfig Settings{};
};

// The whole SVG document. Each configuration's curves are in <g class="series"> elements
// with data-config (its index in the sweep) and data-label (its legend text).
// With more than one span (and one series), the legend names the settings common to every
// span, and each span is labelled in both panels with the settings that changed, in a
// <g class="span"> with data-first (its first period) and data-label; every span after the
// first starts at a dashed boundary. With one span or none, the chart is the same as without.
std::string PlotSvg(const std::vector<TConfigSeries>& series, std::int32_t periods,
                    const TChartNotes& notes = {}, const std::vector<TSettingsSpan>& spans = {});
