// What the classroom page asks of deterrence-batch for its history's chart: the chart drawn by
// the program's own plot from the history's text (batch/chart/HistoryPlot.h), so that the
// page's own program carries no chart code and the two charts agree to the byte.
#include <emscripten.h>

#include <exception>
#include <string>

#include "batch/chart/HistoryPlot.h"

// Returns the SVG, empty without periods or for a text that does not read. The text stays
// valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* HistoryChart(const char* text) {
  static std::string svg;
  try {
    svg = HistorySvg(ParseHistoryText(text));
  } catch (const std::exception&) {
    svg.clear();
  }
  return svg.c_str();
}
