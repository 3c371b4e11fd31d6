// Drawing the chart: two panels sharing one scale, their axes, ticks and labels, and a legend.
// GCC 12 at -O3 warns wrongly about std::string's operator+ on a literal (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "batch/chart/Plot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "batch/chart/SvgText.h"
#include "batch/output/CsvFormat.h"
#include "batch/recorders/Outcome.h"

namespace {

using svg::Escape;
using svg::kColourCount;
using svg::kColours;
using svg::kDashes;
using svg::kFont;
using svg::NiceStep;
using svg::Num;

// Builds the SVG as one string, front to back, so the order of appending is also the order of
// painting. PlotSvg first goes through the series for the highest band edge, which sets the one
// TScale both panels share, then through their legend texts for the width. After that it appends
// the heading, the axes, the spans of a changed run, and each series' curves together with its
// legend entry. Settings are handled by their index in Values, which lets one SettingsText serve
// the legend and the span labels with different filters.
constexpr double kHeight = 720;
constexpr double kCharWidth = 11.5;          // a generous average at 20 pixels
constexpr double kTop = 100, kBottom = 600;  // the plot areas' vertical extent
// The first panel ends at 500 and the second at 1050, which leaves room between them for the
// second's tick values and turned axis title, and keeps both left of the legend.
constexpr double kPanelLeft[2] = {110, 660};
constexpr double kPanelWidth = 390;
constexpr double kLegendLeft = 1085;
constexpr std::size_t kLegendMax = 20;  // entries shown at most; the rest are counted

// The order here must match the names in SettingsText, since the filters and comparisons know a
// setting only by its index.
std::array<std::int32_t, 5> Values(const TConfig& c) {
  return {c.Min, c.Max, c.Officers, c.CaughtChange, c.NotCaughtChange};
}

// The settings k of `mine` for which keep(k) holds, as the legend names them.
template <class Keep>
std::string SettingsText(const TConfig& mine, Keep keep) {
  const char* const names[] = {"min", "max", "officers", "caught change", "not caught change"};
  const auto values = Values(mine);
  std::string label;
  for (int k = 0; k < 5; ++k) {
    if (!keep(k)) continue;
    if (!label.empty()) label += ", ";
    label += std::string(names[k]) + " " + std::to_string(values[k]);
  }
  return label;
}

// The legend text: the settings that differ between configurations, or all of them.
std::string Label(const TConfigSeries& s, const std::vector<TConfigSeries>& all) {
  // A lone configuration has nothing to differ from, so it names all its settings. Two that differ
  // only in officers, 5 and 8, are labelled "officers 5" and "officers 8".
  return SettingsText(s.Settings, [&](int k) {
    return all.size() <= 1 || std::any_of(all.begin(), all.end(), [&](const TConfigSeries& o) {
             return Values(o.Settings)[k] != Values(s.Settings)[k];
           });
  });
}

// Whether setting k differs between the spans of a run.
bool SpansDiffer(const std::vector<TSettingsSpan>& spans, int k) {
  // Comparing with the first span is enough: if two spans differ from each other, at least one of
  // them differs from the first.
  return std::any_of(spans.begin(), spans.end(), [&](const TSettingsSpan& o) {
    return Values(o.Settings)[k] != Values(spans.front().Settings)[k];
  });
}

// The legend text in lines of about 28 characters, broken after a setting's comma.
std::vector<std::string> LegendLines(const std::string& label) {
  constexpr std::size_t kLine = 28;
  std::vector<std::string> lines(1);
  std::size_t begin = 0;
  while (begin < label.size()) {
    std::size_t end = label.find(", ", begin);
    // Each part keeps its own ", ", so joined parts give the label back unchanged.
    end = end == std::string::npos ? label.size() : end + 2;
    const std::string part = label.substr(begin, end - begin);
    // The 2 extra characters allow for the part's trailing ", ". A part too long for the limit
    // still goes whole onto an empty line. "min 5, max 95, officers 5, " has 27 characters, so
    // "caught change 10, " starts a second line, and "not caught change 5" a third because 18 + 19
    // exceeds 30.
    if (!lines.back().empty() && lines.back().size() + part.size() > kLine + 2) {
      lines.emplace_back();
    }
    lines.back() += part;
    begin = end;
  }
  for (std::string& line : lines) {
    // Only the blank is dropped; the comma stays to show that the list goes on.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, ", ") == 0)
      line.resize(line.size() - 1);
  }
  return lines;
}

// Turns periods and values into pixels. With 10 periods, period 4 in the left panel lies at 110 +
// 3 / 9 * 390 = 240; with YMax 20, the value 5 lies at 600 - 5 / 20 * 500 = 475, since SVG's y
// grows downwards. YMax must be above zero.
struct TScale {
  double YMax, YStep, XStep;
  std::int32_t Periods;
  double X(int panel, double period) const {
    // A single period sits in the panel's middle; the formula below would divide by zero.
    if (Periods <= 1) return kPanelLeft[panel] + kPanelWidth / 2;
    return kPanelLeft[panel] + (period - 1) / (Periods - 1) * kPanelWidth;
  }
  double Y(double value) const {
    // The clamp keeps a band's lower edge on the axis when the mean less the half width is
    // negative.
    return kBottom - std::clamp(value, 0.0, YMax) / YMax * (kBottom - kTop);
  }
};

void Panel(std::string& svg, int panel, const char* title, const TScale& scale) {
  const double left = kPanelLeft[panel], right = left + kPanelWidth;
  svg += "<g class=\"axes\">\n";
  svg += "<text x=\"" + Num(left + kPanelWidth / 2) + "\" y=\"" + Num(kTop - 18) +
         "\" text-anchor=\"middle\" font-size=\"24\" font-weight=\"bold\">" + title + "</text>\n";
  // The small allowance keeps the top tick when repeated adding of the step overshoots YMax by a
  // rounding error.
  for (double v = 0; v <= scale.YMax + 1e-9; v += scale.YStep) {
    svg::AppendYTick(svg, left, right, scale.Y(v), v);
  }
  // Period 1, then every multiple of the step.
  for (double p = 1; p <= scale.Periods;
       p = p == 1 && scale.XStep > 1 ? scale.XStep : p + scale.XStep) {
    // With a step of 20 the ticks fall at 1, 20, 40 and so on, where plain adding from 1 would
    // give 21 and 41.
    svg::AppendXTick(svg, scale.X(panel, p), kBottom, p);
  }
  svg += "<path d=\"M" + Num(left) + " " + Num(kTop) + "V" + Num(kBottom) + "H" + Num(right) +
         "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"2\"/>\n";
  svg += "<text x=\"" + Num(left + kPanelWidth / 2) + "\" y=\"" + Num(kBottom + 70) +
         "\" text-anchor=\"middle\" font-size=\"22\">Period</text>\n";
  svg += "<text transform=\"translate(" + Num(left - 62) + " " + Num((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"22\">Probationers (of 100)</text>\n";
  svg += "</g>\n";
}

// Each span of a run whose settings changed, in a panel: a dashed boundary half a period
// before its first period (none before the first span), and along it, downwards from the
// top, the period and the settings that changed. A label that would overlap the one before
// is left out; the span's group still names it.
void Spans(std::string& svg, int panel, const std::vector<TSettingsSpan>& spans,
           const TScale& scale) {
  constexpr double kLabelRoom = 24;  // a label's height, turned on its side, and a gap
  double labelled = -1e9;            // where the last label was drawn
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const TSettingsSpan& span = spans[i];
    // A span from period 6 gets its boundary at 5.5, between the last point played with the old
    // settings and the first with the new.
    const double x = i == 0 ? kPanelLeft[panel] : scale.X(panel, span.First - 0.5);
    const std::string label = "from period " + std::to_string(span.First) + ": " +
                              SettingsText(span.Settings, [&](int k) { return SpansDiffer(spans, k); });
    svg += "<g class=\"span\" data-first=\"" + std::to_string(span.First) + "\" data-label=\"" +
           Escape(label) + "\">";
    if (i > 0) {
      svg += "<line x1=\"" + Num(x) + "\" x2=\"" + Num(x) + "\" y1=\"" + Num(kTop) + "\" y2=\"" +
             Num(kBottom) + "\" stroke=\"#555555\" stroke-width=\"2\" stroke-dasharray=\"8 5\"/>";
    }
    // The distance is measured from the last label drawn, not from the last boundary: of spans at
    // x = 110, 125 and 140, the first and third are labelled.
    if (x - labelled >= kLabelRoom) {
      // The white outline is painted under the letters, so they stay readable across the grid
      // lines.
      svg += "<text transform=\"translate(" + Num(x + 5) + " " + Num(kTop + 6) +
             ") rotate(90)\" font-size=\"18\" fill=\"#333333\" stroke=\"#ffffff\" "
             "stroke-width=\"4\" paint-order=\"stroke\">" +
             Escape(label) + "</text>";
      labelled = x;
    }
    svg += "</g>\n";
  }
}

void Curves(std::string& svg, int panel, const std::vector<std::int32_t>& periods,
            const std::vector<double>& mean, const std::vector<double>& sd, std::uint64_t repeats,
            TBand kind, const TScale& scale, const char* colour, const char* dash) {
  const std::size_t n = mean.size();
  if (n == 0) return;  // no period recorded after Reset
  // The band is one closed outline: its upper edge from left to right, then its lower edge back,
  // closed by the Z. The last point of the upper edge adds no "L", because each point of the way
  // back brings its own.
  std::string band = "M", line = "M";
  for (std::size_t i = 0; i < n; ++i) {
    // The x comes from the recorded period, not from i, since a long run may hold only some of its
    // periods.
    const double x = scale.X(panel, periods[i]);
    band += Num(x) + " " + Num(scale.Y(mean[i] + BandHalfWidth(sd[i], repeats, kind))) +
            (i + 1 < n ? "L" : "");
    line += Num(x) + " " + Num(scale.Y(mean[i])) + (i + 1 < n ? "L" : "");
  }
  // The test comes before the decrement, so the unsigned index handles 0 and then stops without
  // wrapping.
  for (std::size_t i = n; i-- > 0;) {
    band += "L" + Num(scale.X(panel, periods[i])) + " " +
            Num(scale.Y(mean[i] - BandHalfWidth(sd[i], repeats, kind)));
  }
  svg += "<path class=\"band\" d=\"" + band + "Z\" fill=\"" + colour +
         "\" fill-opacity=\"0.18\" stroke=\"none\"/>\n";
  // A dash is either empty or a whole attribute with its leading blank, so it can follow the
  // closing quote directly.
  svg += "<path class=\"mean\" d=\"" + line + "\" fill=\"none\" stroke=\"" + colour +
         "\" stroke-width=\"3.5\" stroke-linejoin=\"round\"" + dash + "/>\n";
  if (n == 1) {  // a single period is a point, not a line
    svg += "<circle cx=\"" + Num(scale.X(panel, periods[0])) + "\" cy=\"" + Num(scale.Y(mean[0])) +
           "\" r=\"6\" fill=\"" + colour + "\"/>\n";
  }
}

}  // namespace

std::string PlotSvg(const std::vector<TConfigSeries>& series, std::int32_t periods,
                    const TChartNotes& notes, const std::vector<TSettingsSpan>& spans) {
  // A run whose settings changed: the legend names what stayed, the spans what changed.
  const bool changed = spans.size() > 1 && series.size() == 1;
  // Used for both the width and the drawing, so the room reserved fits the text that is drawn.
  const auto labelOf = [&](const TConfigSeries& s) {
    if (!changed) return Label(s, series);
    const std::string common =
        SettingsText(s.Settings, [&](int k) { return !SpansDiffer(spans, k); });
    return common.empty() ? std::string("settings as marked") : common;
  };
  // Starting at 1 keeps YMax above zero when every count is zero, as TScale divides by it.
  double top = 1;
  std::uint64_t repeats = 0;
  for (const TConfigSeries& s : series) {
    repeats = std::max(repeats, s.Repeats);
    for (std::size_t i = 0; i < s.ViolatedMean.size(); ++i) {
      top =
          std::max({top, s.ViolatedMean[i] + BandHalfWidth(s.ViolatedSd[i], s.Repeats, notes.Band),
                    s.CaughtMean[i] + BandHalfWidth(s.CaughtSd[i], s.Repeats, notes.Band)});
    }
  }
  TScale scale{};
  scale.YStep = NiceStep(top, 6);
  // Rounds up to a whole number of steps: a top of 37 gives a step of 10 and a YMax of 40. The
  // subtraction stops a top that is already a multiple from gaining a step through rounding error.
  scale.YMax = std::ceil(top / scale.YStep - 1e-9) * scale.YStep;
  scale.Periods = periods;
  // At least 1, so ticks fall on whole periods: 5 periods would otherwise get a step of 0.5. For
  // 100 periods, 99 / 8 is about 12.4, which gives 20.
  scale.XStep = std::max(1.0, NiceStep(std::max(periods - 1, 1), 8));

  // Wide enough for the longest legend text.
  std::size_t longest = 10;
  for (const TConfigSeries& s : series) {
    for (const std::string& line : LegendLines(labelOf(s))) {
      longest = std::max(longest, line.size());
    }
  }
  // A longest line of 28 characters needs 1085 + 56 + 322 + 20 = 1483 pixels; with lines of up to
  // 10 characters the width stays 1280.
  const double kWidth = std::max(1280.0, kLegendLeft + 56 + kCharWidth * longest + 20);

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" +
         Num(kHeight) + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) + "\" " + kFont +
         " fill=\"#222222\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  std::string title = "Violators and caught per period: mean";
  title += repeats > 1 ? " of " + std::to_string(repeats) + " repeats, band " + BandText(notes.Band)
                       : " (one run each)";
  // Replaces the whole heading, including its note on repeats and band; the document's own title
  // element stays the same.
  if (!notes.Title.empty()) title = notes.Title;
  svg += "<title>Deterrence sweep: violators and caught per period</title>\n";
  AppendHeading(svg, kWidth, title, notes);
  Panel(svg, 0, "Violated", scale);
  Panel(svg, 1, "Caught", scale);
  // Appended after the axes and before the curves, so the boundaries cover the grid but not the
  // data.
  if (changed) {
    svg += "<g class=\"spans\">\n";
    for (int panel = 0; panel < 2; ++panel) Spans(svg, panel, spans, scale);
    svg += "</g>\n";
  }

  std::size_t index = 0, shown = 0;
  double legendY = kTop + 10;  // the next legend entry's first line
  for (const TConfigSeries& s : series) {
    // The colour changes with each series and the dash after every seven: 0 to 6 are solid, 7 to
    // 13 use the second pattern, 14 to 20 the third, and 21 looks like 0 again.
    const char* colour = kColours[index % kColourCount];
    const char* dash = kDashes[(index / kColourCount) % 3];
    const std::string label = labelOf(s);
    svg += "<g class=\"series\" data-config=\"" + std::to_string(s.Config) + "\" data-label=\"" +
           Escape(label) + "\">\n";
    svg += "<g class=\"violated\">\n";
    Curves(svg, 0, s.Periods, s.ViolatedMean, s.ViolatedSd, s.Repeats, notes.Band, scale, colour,
           dash);
    svg += "</g>\n<g class=\"caught\">\n";
    Curves(svg, 1, s.Periods, s.CaughtMean, s.CaughtSd, s.Repeats, notes.Band, scale, colour, dash);
    svg += "</g>\n";
    const std::vector<std::string> lines = LegendLines(label);
    // Once one entry is left out, index runs ahead of shown and the later ones are left out too,
    // even if shorter, so the closing count stands for an unbroken tail. The 40 pixels kept free
    // at the bottom hold that closing line.
    if (index == shown && index < kLegendMax && legendY + 24.0 * lines.size() < kHeight - 40) {
      const std::string y = Num(legendY);
      svg += "<g class=\"legend\"><line x1=\"" + Num(kLegendLeft) + "\" x2=\"" +
             Num(kLegendLeft + 36) + "\" y1=\"" + y + "\" y2=\"" + y + "\" stroke=\"" + colour +
             "\" stroke-width=\"5\"" + dash + "/><text y=\"" + y + "\" font-size=\"20\">";
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line sets x again to return to the left edge; the first is shifted by 0.35em to
        // centre it on the line sample.
        svg += "<tspan x=\"" + Num(kLegendLeft + 46) + "\" dy=\"" + (i == 0 ? "0.35em" : "1.2em") +
               "\">" + Escape(lines[i]) + "</tspan>";
      }
      svg += "</text></g>\n";
      // An entry of one line moves the next down by 34, one of three lines by 82.
      legendY += 34.0 + 24.0 * static_cast<double>(lines.size() - 1);
      ++shown;
    }
    svg += "</g>\n";
    ++index;
  }
  if (shown < series.size()) {
    svg += "<text x=\"" + Num(kLegendLeft) + "\" y=\"" + Num(legendY) +
           "\" dy=\"0.35em\" font-size=\"20\">and " + std::to_string(series.size() - shown) +
           " more</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

std::string BandText(TBand band) {
  return band == TBand::Sd ? "\u00b11 standard deviation" : "95 % confidence interval of the mean";
}

void AppendHeading(std::string& svg, double width, const std::string& title,
                   const TChartNotes& notes) {
  if (!notes.Metadata.empty()) {
    svg += "<metadata id=\"provenance\">" + Escape(notes.Metadata) + "</metadata>\n";
  }
  svg += "<text class=\"title\" x=\"" + Num(width / 2) +
         "\" y=\"30\" text-anchor=\"middle\" font-size=\"22\">" + Escape(title) + "</text>\n";
  if (!notes.Caption.empty()) {
    svg += "<text class=\"caption\" x=\"" + Num(width / 2) +
           "\" y=\"53\" text-anchor=\"middle\" font-size=\"15\" fill=\"#555555\">" +
           Escape(notes.Caption) + "</text>\n";
  }
}

double BandHalfWidth(double sd, std::uint64_t n, TBand band) {
  // Also guards the lines below: for n = 0 the unsigned n - 1 would wrap, and for n = 1 no degrees
  // of freedom would be left.
  if (n < 2) return 0;
  // For n = 4 and sd = 2 the half width is 2 for TBand::Sd, and otherwise StudentT975(3) * 2 / 2.
  return band == TBand::Sd ? sd : StudentT975(n - 1) * sd / std::sqrt(static_cast<double>(n));
}
