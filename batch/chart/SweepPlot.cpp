// Drawing the sweep chart: two panels sharing one scale, the swept setting along the
// horizontal axis, a line and band per value of a second setting, and a legend.
// GCC 12 at -O3 warns wrongly about std::string's operator+ on a literal (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "batch/chart/SweepPlot.h"

#include <algorithm>
#include <map>

#include "batch/chart/SvgText.h"

namespace {

using svg::Escape;
using svg::Num;

// Turns the outcomes of a sweep into one SVG string. SweepSvg gets the axis and line settings from
// TSweepLayout::Of, sorts the outcomes into one point list per line, derives a single scale from
// all of them, and then appends axes, lines, legend and note to the same string, so later elements
// paint over earlier ones. Settings travel as numbers 0 to 4, and the name tables, List, Setting
// and Counts must keep the same order. Indices and Keeps rely on the counts and strides that Of
// fills in.
constexpr double kMinWidth = 1280, kHeight = 720;
constexpr double kCharWidth = 11.5;  // a generous average at 20 pixels
constexpr double kTop = 100, kBottom = 600;
// The panels span 110 to 500 and 660 to 1050. The gap of 160 holds the second panel's tick labels
// and rotated title, and 35 remain before the legend at 1085.
constexpr double kPanelLeft[2] = {110, 660};
constexpr double kPanelWidth = 390;
constexpr double kLegendLeft = 1085;

const char* const kNames[] = {"min", "max", "officers", "caught change", "not caught change"};
const char* const kAxisNames[] = {"Lowest starting probability (--min)",
                                  "Highest starting probability (--max)", "Officers (--officers)",
                                  "Drop when caught (--caught-change)",
                                  "Rise when not caught (--not-caught-change)"};

// The reference points into o and lives no longer than o does. k is not checked and must be 0 to
// 4.
const TValueList& List(const TBatchOptions& o, int k) {
  const TValueList* lists[] = {&o.Min, &o.Max, &o.Officers, &o.CaughtChange, &o.NotCaughtChange};
  return *lists[k];
}

std::int32_t Setting(const TConfig& c, int k) {
  const std::int32_t values[] = {c.Min, c.Max, c.Officers, c.CaughtChange, c.NotCaughtChange};
  return values[k];
}

// X is in the setting's own units, not pixels. Mean and Half are indexed by panel: 0 violated, 1
// caught.
struct TPoint {
  double X, Mean[2], Half[2];
};

struct TScale {
  double XMin, XMax, XStep, YMax, YStep;
  double X(int panel, double x) const {
    // With a single value along X the range is zero, so the point goes to the middle of the panel
    // instead of dividing by zero.
    if (XMax <= XMin) return kPanelLeft[panel] + kPanelWidth / 2;
    return kPanelLeft[panel] + (x - XMin) / (XMax - XMin) * kPanelWidth;
  }
  // SVG's y grows downward, so 0 maps to 600 and YMax to 100. The clamp cuts a band that dips
  // below zero at the axis. YMax must be above zero.
  double Y(double v) const { return kBottom - std::clamp(v, 0.0, YMax) / YMax * (kBottom - kTop); }
};

void Panel(std::string& out, int panel, const std::string& title, const std::string& xLabel,
           const TScale& s) {
  const double left = kPanelLeft[panel], right = left + kPanelWidth;
  out += "<g class=\"axes\">\n";
  out += "<text x=\"" + Num(left + kPanelWidth / 2) + "\" y=\"" + Num(kTop - 18) +
         "\" text-anchor=\"middle\" font-size=\"22\" font-weight=\"bold\">" + Escape(title) +
         "</text>\n";
  // The small allowance keeps the top tick when repeated addition of YStep lands just above YMax.
  for (double v = 0; v <= s.YMax + 1e-9; v += s.YStep)
    svg::AppendYTick(out, left, right, s.Y(v), v);
  // The first multiple of XStep at or above XMin: with XMin 3 and a step of 5, ceil(0.6) * 5 gives
  // 5. The subtraction keeps an XMin that is itself a multiple from being rounded up a step.
  const double first = std::ceil(s.XMin / s.XStep - 1e-9) * s.XStep;
  // The allowance grows with XMax because the rounding error of the sum grows with the size of the
  // values.
  for (double v = first; v <= s.XMax + 1e-9 * std::max(1.0, std::abs(s.XMax)); v += s.XStep) {
    svg::AppendXTick(out, s.X(panel, v), kBottom, v);
  }
  out += "<path d=\"M" + Num(left) + " " + Num(kTop) + "V" + Num(kBottom) + "H" + Num(right) +
         "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"2\"/>\n";
  out += "<text class=\"xlabel\" x=\"" + Num(left + kPanelWidth / 2) + "\" y=\"" +
         Num(kBottom + 70) + "\" text-anchor=\"middle\" font-size=\"20\">" + Escape(xLabel) +
         "</text>\n";
  out += "<text transform=\"translate(" + Num(left - 62) + " " + Num((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"22\">Probationers (of 100)</text>\n";
  out += "</g>\n";
}

// The band is one closed shape: its upper edge runs left to right and its lower edge comes back
// right to left. The points must therefore be in ascending X, and there must be at least one.
void Line(std::string& out, int panel, const std::vector<TPoint>& points, const TScale& s,
          const char* colour, const char* dash) {
  std::string band = "M", line = "M";
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TPoint& p = points[i];
    const std::string x = Num(s.X(panel, p.X));
    // The L goes only between points; the lower edge below brings its own L before each point.
    band += x + " " + Num(s.Y(p.Mean[panel] + p.Half[panel])) + (i + 1 < n ? "L" : "");
    line += x + " " + Num(s.Y(p.Mean[panel])) + (i + 1 < n ? "L" : "");
  }
  // The test comes before the decrement, so the body sees n-1 down to 0 although the index is
  // unsigned.
  for (std::size_t i = n; i-- > 0;) {
    band += "L" + Num(s.X(panel, points[i].X)) + " " +
            Num(s.Y(points[i].Mean[panel] - points[i].Half[panel]));
  }
  out += "<path class=\"band\" d=\"" + band + "Z\" fill=\"" + colour +
         "\" fill-opacity=\"0.18\" stroke=\"none\"/>\n";
  out += "<path class=\"mean\" d=\"" + line + "\" fill=\"none\" stroke=\"" + colour +
         "\" stroke-width=\"3.5\" stroke-linejoin=\"round\"" + dash + "/>\n";
  // A path through one point has no length and shows nothing, so a dot marks the mean.
  if (n == 1) {
    out += "<circle cx=\"" + Num(s.X(panel, points[0].X)) + "\" cy=\"" +
           Num(s.Y(points[0].Mean[panel])) + "\" r=\"6\" fill=\"" + colour + "\"/>\n";
  }
}

// "every 4th of 2001 officers values" and the like: what the chart leaves out.
std::string DrawnNote(const TSweepLayout& l, const TBatchOptions& o) {
  std::string note;
  const auto add = [&note](const std::string& part) {
    note += note.empty() ? "Drawn: " : "; ";
    note += part;
  };
  const auto every = [](std::uint64_t stride, std::uint64_t count, int k) {
    return "every " + std::to_string(stride) +
           (stride == 2   ? "nd"
            : stride == 3 ? "rd"
                          : "th") +
           " of the " + std::to_string(count) + " values of " + kNames[k];
  };
  if (l.XStride > 1) add(every(l.XStride, l.Counts[l.X], l.X));
  if (l.Line >= 0 && l.LineStride > 1) add(every(l.LineStride, l.Counts[l.Line], l.Line));
  // A setting that is neither the axis nor the lines is drawn at its first value alone, which
  // needs saying only when it has more.
  for (int k = 0; k < 5; ++k) {
    if (k != l.X && k != l.Line && l.Counts[k] > 1) {
      add(std::string(kNames[k]) + " at its first value " + std::to_string(List(o, k).At(0)) +
          " of " + std::to_string(l.Counts[k]));
    }
  }
  return note;
}

}  // namespace

// One pass finds the two longest lists, skipping settings with a single value. The comparisons are
// strict, so a tie goes to the earlier setting: counts 3, 1, 11, 11, 1 give X = 2 and Line = 3. X
// stays -1 when nothing is swept.
TSweepLayout TSweepLayout::Of(const TBatchOptions& o) {
  TSweepLayout l;
  for (int k = 0; k < 5; ++k) l.Counts[k] = List(o, k).Count();
  for (int k = 0; k < 5; ++k) {
    if (l.Counts[k] < 2) continue;
    if (l.X < 0 || l.Counts[k] > l.Counts[l.X]) {
      // The old X had at least as many values as the old Line, so it becomes the second longest.
      l.Line = l.X;
      l.X = k;
    } else if (l.Line < 0 || l.Counts[k] > l.Counts[l.Line]) {
      l.Line = k;
    }
  }
  // Rounded up so that the limit holds: 2001 values give (2001 + 499) / 500 = 5, which draws 401
  // points, while 500 values give a stride of 1.
  if (l.X >= 0) l.XStride = (l.Counts[l.X] + MaxSweepPoints - 1) / MaxSweepPoints;
  if (l.Line >= 0) l.LineStride = (l.Counts[l.Line] + MaxSweepLines - 1) / MaxSweepLines;
  return l;
}

// Reads config as a number with one digit per setting, the last setting changing fastest. With
// Counts 2, 1, 3, 1, 1, config 4 gives index 1 for setting 2 (4 % 3) and index 1 for setting 0 (4
// / 3). No count may be zero.
void TSweepLayout::Indices(std::uint64_t config, std::uint64_t (&index)[5]) const {
  for (int k = 4; k >= 0; --k) {
    index[k] = config % Counts[k];
    config /= Counts[k];
  }
}

bool TSweepLayout::Keeps(std::uint64_t config) const {
  std::uint64_t index[5];
  Indices(config, index);
  for (int k = 0; k < 5; ++k) {
    // Real strides are at least 1, so 0 is free to mark a setting that is not drawn, which must
    // then stand at its first value.
    const std::uint64_t stride = k == X ? XStride : k == Line ? LineStride : 0;
    if (stride == 0 ? index[k] != 0 : index[k] % stride != 0) return false;
  }
  return true;
}

// Needs a setting with more than one value, because layout.X indexes the name tables;
// CheckOutputOptions refuses a sweep chart without one. Each outcome passed in is drawn without
// asking Keeps, so the thinning belongs to the caller.
std::string SweepSvg(const std::vector<TConfigOutcome>& configs, const TBatchOptions& o,
                     const TChartNotes& notes) {
  const TSweepLayout layout = TSweepLayout::Of(o);
  // The lines in the order of the second setting's values, each point in order along X.
  std::map<std::uint64_t, std::vector<TPoint>> lines;
  std::map<std::uint64_t, std::int32_t> lineValue;
  // Starting at 1 keeps the vertical scale above zero even when each mean and band is zero.
  double top = 1, xMin = 0, xMax = 0;
  std::uint64_t repeats = 0;
  bool first = true;
  for (const TConfigOutcome& c : configs) {
    std::uint64_t index[5];
    layout.Indices(c.Config, index);
    const std::uint64_t line = layout.Line >= 0 ? index[layout.Line] : 0;
    if (layout.Line >= 0) lineValue[line] = Setting(c.Settings, layout.Line);
    TPoint p{};
    p.X = Setting(c.Settings, layout.X);
    for (int panel = 0; panel < 2; ++panel) {
      const TOutcomeStat& stat = c.Stat[panel];
      p.Mean[panel] = stat.M.Mean;
      p.Half[panel] = BandHalfWidth(stat.M.Sd(stat.N), stat.N, notes.Band);
      top = std::max(top, p.Mean[panel] + p.Half[panel]);
    }
    // The range starts from the first outcome rather than from 0, so a sweep from 50 to 90 is not
    // stretched down to zero.
    xMin = first ? p.X : std::min(xMin, p.X);
    xMax = first ? p.X : std::max(xMax, p.X);
    first = false;
    repeats = std::max(repeats, c.Repeats);
    lines[line].push_back(p);
  }
  // Line needs ascending X; the stable sort leaves points with equal X in the order they came.
  for (auto& [line, points] : lines) {
    std::stable_sort(points.begin(), points.end(),
                     [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
  }
  TScale scale{};
  scale.XMin = xMin;
  scale.XMax = xMax;
  // Settings are whole numbers, so ticks are never closer than 1. The inner maximum keeps a zero
  // range away from NiceStep.
  scale.XStep = std::max(1.0, svg::NiceStep(std::max(xMax - xMin, 1.0), 6));
  scale.YStep = svg::NiceStep(top, 6);
  // Rounds the top up to a whole step so that the axis ends on a tick: a top of 87 with a step of
  // 20 would give 100.
  scale.YMax = std::ceil(top / scale.YStep - 1e-9) * scale.YStep;

  std::size_t longest = 0;
  if (layout.Line >= 0) {
    for (const auto& [line, value] : lineValue) {
      longest = std::max(
          longest, std::string(kNames[layout.Line]).size() + 1 + std::to_string(value).size());
    }
  }
  // The chart widens only when the longest label needs it: 11 characters give 1085 + 56 + 126.5 +
  // 20 = 1287.5, just past the minimum of 1280.
  const double kWidth = std::max(kMinWidth, kLegendLeft + 56 + kCharWidth * longest + 20);

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" +
         Num(kHeight) + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) + "\" " +
         svg::kFont + " fill=\"#222222\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<title>Deterrence sweep: the last period against " + std::string(kNames[layout.X]) +
         "</title>\n";
  std::string title = "Violators and caught in period " + std::to_string(o.Periods) + ": mean";
  title += repeats > 1 ? " of " + std::to_string(repeats) + " repeats, band " + BandText(notes.Band)
                       : " (one run each)";
  AppendHeading(out, kWidth, title, notes);
  const std::string xLabel = kAxisNames[layout.X];
  Panel(out, 0, "Violated", xLabel, scale);
  Panel(out, 1, "Caught", xLabel, scale);

  std::size_t index = 0;
  double legendY = kTop + 10;
  for (const auto& [line, points] : lines) {
    const char* colour = svg::kColours[index % svg::kColourCount];
    // The dash changes only after all the colours have been used once, so two lines of the same
    // colour still differ until the three dashes run out too.
    const char* dash = svg::kDashes[(index / svg::kColourCount) % 3];
    const std::string label =
        layout.Line >= 0 ? std::string(kNames[layout.Line]) + " " + std::to_string(lineValue[line])
                         : "";
    out += "<g class=\"line\" data-label=\"" + Escape(label) + "\">\n";
    for (int panel = 0; panel < 2; ++panel) {
      out += panel == 0 ? "<g class=\"violated\">\n" : "<g class=\"caught\">\n";
      Line(out, panel, points, scale, colour, dash);
      out += "</g>\n";
    }
    // An empty label means there is no second setting, and a single line needs no legend.
    if (!label.empty()) {
      const std::string y = Num(legendY);
      out += "<g class=\"legend\"><line x1=\"" + Num(kLegendLeft) + "\" x2=\"" +
             Num(kLegendLeft + 36) + "\" y1=\"" + y + "\" y2=\"" + y + "\" stroke=\"" + colour +
             "\" stroke-width=\"5\"" + dash + "/><text x=\"" + Num(kLegendLeft + 46) + "\" y=\"" +
             y + "\" dy=\"0.35em\" font-size=\"20\">" + Escape(label) + "</text></g>\n";
      legendY += 34;
    }
    out += "</g>\n";
    ++index;
  }
  const std::string note = DrawnNote(layout, o);
  if (!note.empty()) {
    out += "<text class=\"note\" x=\"" + Num(kWidth / 2) + "\" y=\"" + Num(kHeight - 14) +
           "\" text-anchor=\"middle\" font-size=\"15\" fill=\"#555555\">" + Escape(note) +
           "</text>\n";
  }
  out += "</svg>\n";
  return out;
}
