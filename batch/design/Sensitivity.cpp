// Sobol indices with bootstrap intervals, the checks of --sensitivity, its CSV and its chart.
// GCC 12 at -O3 warns wrongly about std::string's operator+ on a literal (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "batch/design/Sensitivity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "batch/chart/SvgText.h"
#include "batch/cli/OptionError.h"
#include "batch/output/Columns.h"
#include "batch/output/CsvFormat.h"

namespace {

// Splits the variance of one outcome among the settings of a design and prints the shares as CSV
// or SVG. TOutcomeCollector finds the outcome's column in the header line, sums the values of
// later lines per configuration, and its Means come in configuration order, the layout in which
// SobolIndices reads y by position. Estimate does the arithmetic for both the point values and
// each bootstrap resample. NaN stands for an unknown index throughout: the CSV leaves its field
// empty and the chart leaves out its bar or interval.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The estimates over the base samples `pick` (indices into 0..n-1, repeats allowed). f(B) is
// taken about the mean in the first-order estimator: the same expectation (f(AB_i) and f(A)
// have the same mean), without the noise that a large mean multiplies into it.
void Estimate(const std::vector<double>& y, int k, const std::vector<std::uint64_t>& pick,
              std::vector<double>& first, std::vector<double>& total) {
  // Base sample j owns k + 2 consecutive values: f(A), then the k values f(AB_i), then f(B). With
  // k = 3 the stride is 5, so sample 2 has f(A) at y[10], f(AB_i) at y[11] to y[13] and f(B) at
  // y[14].
  const auto stride = static_cast<std::uint64_t>(k + 2);
  const auto m = static_cast<double>(pick.size());
  // The variance of f(A) and f(B) together, about their mean (two passes, for accuracy).
  double mean = 0;
  // A sample picked twice counts twice here and in the sums below, so mean, variance and both
  // indices all describe the same resample.
  for (std::uint64_t j : pick) mean += y[j * stride] + y[j * stride + stride - 1];
  mean /= 2 * m;
  double variance = 0;
  for (std::uint64_t j : pick) {
    const double a = y[j * stride] - mean, b = y[j * stride + stride - 1] - mean;
    variance += a * a + b * b;
  }
  variance /= 2 * m;
  for (int i = 0; i < k; ++i) {
    double s = 0, t = 0;
    for (std::uint64_t j : pick) {
      const double fa = y[j * stride], fb = y[j * stride + stride - 1];
      const double fab = y[j * stride + 1 + static_cast<std::uint64_t>(i)];
      // Only fb needs centring: in fab - fa the mean cancels by itself.
      s += (fb - mean) * (fab - fa);
      t += (fa - fab) * (fa - fab);
    }
    // A constant outcome gives variance 0, and the test turns the division into a plain NaN. An
    // empty pick ends here too, since its mean and variance are 0/0 and NaN > 0 is false.
    first[static_cast<std::size_t>(i)] = variance > 0 ? s / m / variance : kNaN;
    total[static_cast<std::size_t>(i)] = variance > 0 ? t / m / (2 * variance) : kNaN;
  }
}

// The q-quantile of sorted values, between neighbours (NaN when any value is).
double Quantile(const std::vector<double>& sorted, double q) {
  // Looking at the last value is enough because the caller's ordering puts NaNs at the end.
  if (sorted.empty() || std::isnan(sorted.back())) return kNaN;
  // For 1000 values and q = 0.025, at is 24.975: the result lies 0.975 of the way from sorted[24]
  // to sorted[25].
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // Without the clamp, q = 1 or a single value would read one past the end.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

void AppendIndex(std::string& out, const TSobolIndex& index) {
  for (double v : {index.Value, index.Low, index.High}) {
    // The comma comes before the test, so an unknown value still takes up its field and later
    // columns keep their place.
    out += ',';
    if (!std::isnan(v)) AppendFixed(out, v);
  }
}

}  // namespace

std::vector<TSobolIndices> SobolIndices(const std::vector<double>& y, std::uint64_t n, int k,
                                        std::uint32_t seed, int resamples) {
  const auto dims = static_cast<std::size_t>(k);
  std::vector<std::uint64_t> pick(n);
  // Picking each sample exactly once makes the first Estimate the point estimate; the bootstrap
  // then reuses the same vector.
  for (std::uint64_t j = 0; j < n; ++j) pick[j] = j;
  std::vector<double> first(dims), total(dims);
  Estimate(y, k, pick, first, total);
  std::vector<TSobolIndices> result(dims);
  for (std::size_t i = 0; i < dims; ++i) {
    // Copied out now because the resampling loop overwrites first and total.
    result[i].First.Value = first[i];
    result[i].Total.Value = total[i];
  }
  // Percentile bootstrap over the base samples: a resample keeps each sample's k + 2 rows
  // together, as the estimators pair them.
  std::vector<std::vector<double>> firsts(dims), totals(dims);
  TUnitSource source(seed, 0xFFFFFFFEu);
  for (int r = 0; r < resamples; ++r) {
    // Draws n samples with replacement; the setting indices of one resample all share this draw.
    for (std::uint64_t& j : pick) j = source.Below(n);
    Estimate(y, k, pick, first, total);
    for (std::size_t i = 0; i < dims; ++i) {
      firsts[i].push_back(first[i]);
      totals[i].push_back(total[i]);
    }
  }
  for (std::size_t i = 0; i < dims; ++i) {
    // NaNs (a resample without variance) sort last and make the interval unknown.
    const auto order = [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; };
    // A plain < is no strict weak ordering once NaNs are present, and std::sort requires one.
    std::sort(firsts[i].begin(), firsts[i].end(), order);
    std::sort(totals[i].begin(), totals[i].end(), order);
    // The 2.5 and 97.5 percentiles enclose the middle 95 %. One NaN among the resamples, or no
    // resamples at all, makes both ends NaN.
    result[i].First.Low = Quantile(firsts[i], 0.025);
    result[i].First.High = Quantile(firsts[i], 0.975);
    result[i].Total.Low = Quantile(totals[i], 0.025);
    result[i].Total.High = Quantile(totals[i], 0.975);
  }
  return result;
}

std::vector<std::string> SensitivityOutcomes(bool deterred) {
  std::vector<std::string> names;
  bool outcome = false;  // past the run's own "run,...,repeat" lead
  for (const TColumn& c : SummaryColumns(deterred)) {
    // Tested before the flag is updated, so "repeat" itself is left out and the list starts with
    // the column after it.
    if (outcome) names.push_back(c.Name);
    outcome = outcome || c.Name == "repeat";
  }
  return names;
}

void CheckSensitivityOptions(const TBatchOptions& o) {
  if (o.Sensitivity.empty()) return;
  const std::string at = "--sensitivity '" + o.Sensitivity + "': ";
  const std::vector<std::string> outcomes = SensitivityOutcomes(o.DeterredAt.has_value());
  // The checks run in order and the first to fail throws, so an unknown name is reported before
  // any clash with another option.
  if (std::find(outcomes.begin(), outcomes.end(), o.Sensitivity) == outcomes.end()) {
    std::string list;
    for (const std::string& name : outcomes) list += (list.empty() ? "" : ", ") + name;
    throw TOptionError(at + "not one of the summary's columns (" + list + ")");
  }
  // The design is tested for presence first, as the right-hand side dereferences it.
  if (!o.Design || o.Design->Kind != TDesign::TKind::Sobol) {
    throw TOptionError(at + "needs --design sobol:N (Saltelli's design)");
  }
  if (!o.Summary) throw TOptionError(at + "needs --summary (it analyses a run's outcome)");
  if (o.Aggregate) {
    throw TOptionError(at + "cannot be given with --aggregate (it averages the repeats itself)");
  }
  if (o.ShardCount > 1) {
    throw TOptionError(at + "cannot be given with --shard (it needs every configuration)");
  }
  if (o.Repeats < 1) throw TOptionError(at + "needs --repeats of 1 or more");
  if (o.PlotKind != TPlotKind::Auto || o.Band) {
    throw TOptionError(at + "draws its own chart: give --plot without --plot-kind or --band");
  }
}

std::string SensitivityCsv(const std::vector<TSobolIndices>& indices, const TDesign& design) {
  std::string out = HeaderLine(SensitivityColumns());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // Row i pairs indices[i] with design.Settings[i], so the indices must be in the design's
    // setting order and no longer than that list.
    out += SettingNames[design.Settings[i]];
    AppendIndex(out, indices[i].First);
    AppendIndex(out, indices[i].Total);
    out += '\n';
  }
  return out;
}

// The sink's callback holds this, so the collector must stay at its address, neither copied nor
// moved, while lines are coming in. Sums and counts start at zero for each configuration.
TOutcomeCollector::TOutcomeCollector(const std::string& outcome, std::uint64_t configs,
                                     std::uint64_t repeats)
    : outcome_(outcome),
      repeats_(repeats),
      sum_(configs),
      count_(configs),
      sink_([this](std::string_view line, std::uint64_t index) { Line(line, index); }) {}

void TOutcomeCollector::Line(std::string_view line, std::uint64_t index) {
  if (index == 0) {
    for (std::size_t c = 0;; ++c) {
      const std::string_view name = CsvField(line, c);
      if (name.empty()) throw TOptionError("--sensitivity '" + outcome_ + "': not in the rows");
      if (name == outcome_) {
        column_ = c;
        return;
      }
    }
  }
  double run = 0, value = 0;
  if (!ReadFixed(CsvField(line, 0), run)) return;
  if (!ReadFixed(CsvField(line, column_), value)) return;  // empty: no value in this run
  // Runs of one configuration are numbered consecutively: with 3 repeats, runs 6, 7 and 8 all give
  // configuration 2. repeats_ must not be 0.
  const auto config = static_cast<std::size_t>(static_cast<std::uint64_t>(run) / repeats_);
  sum_[config] += value;
  // Counts only runs that had a value, so the mean is over those and not over all repeats.
  ++count_[config];
}

std::vector<double> TOutcomeCollector::Means() const {
  std::vector<double> means(sum_.size());
  for (std::size_t c = 0; c < sum_.size(); ++c) {
    // Besides avoiding 0/0, this keeps a gap out of the means, where a NaN would spread through
    // the variance to all the indices.
    if (count_[c] == 0) {
      throw TOptionError("--sensitivity '" + outcome_ + "': configuration " + std::to_string(c) +
                         " has no value in any of its runs (nothing to analyse)");
    }
    means[c] = sum_[c] / count_[c];
  }
  return means;
}

namespace {

// Pixel coordinates, with y growing downwards: the plot area is 890 wide and 500 high, and the
// legend has the strip to its right.
constexpr double kWidth = 1280, kHeight = 720, kTop = 100, kBottom = 600;
constexpr double kLeft = 110, kRight = 1000, kLegendLeft = 1040;

}  // namespace

std::string SensitivitySvg(const std::vector<TSobolIndices>& indices, const TDesign& design,
                           const std::string& outcome, const TChartNotes& notes) {
  using svg::Num;
  // The scale: 0 to at least 1, and wider where an estimate or interval passes it.
  double low = 0, high = 1;
  for (const TSobolIndices& s : indices) {
    for (const TSobolIndex& x : {s.First, s.Total}) {
      for (double v : {x.Value, x.Low, x.High}) {
        if (std::isnan(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
      }
    }
  }
  // The limits move outwards to whole steps: with a step of 0.2, a high of 1.07 becomes 1.2. The
  // 1e-9 stops rounding error from adding a further step when a limit already lies on one.
  const double step = svg::NiceStep(high - low, 6);
  low = std::floor(low / step + 1e-9) * step;
  high = std::ceil(high / step - 1e-9) * step;
  // Maps low to kBottom and high to kTop. The divisor is positive, as low starts at 0 and only
  // falls while high starts at 1 and only rises.
  const auto y = [&](double v) { return kBottom - (v - low) / (high - low) * (kBottom - kTop); };

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" +
         Num(kHeight) + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) + "\" " +
         svg::kFont + " fill=\"#222222\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<title>Deterrence sweep: Sobol indices of " + svg::Escape(outcome) + "</title>\n";
  AppendHeading(out, kWidth,
                "Sobol indices of " + outcome + " with bootstrap 95 % intervals (" +
                    std::to_string(design.Base) + " base samples)",
                notes);
  out += "<g class=\"axes\">\n";
  // Repeated addition can overshoot high slightly; the tolerance keeps the top tick.
  for (double v = low; v <= high + 1e-9; v += step) svg::AppendYTick(out, kLeft, kRight, y(v), v);
  out += "<path d=\"M" + Num(kLeft) + " " + Num(kTop) + "V" + Num(kBottom) + "H" + Num(kRight) +
         "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"2\"/>\n";
  out += "<text transform=\"translate(" + Num(kLeft - 62) + " " + Num((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"22\">Share of the variance</text>\n";
  out += "</g>\n";

  // Each setting gets an equal slot, and the maximum avoids dividing by zero when there are none.
  const double slot =
      (kRight - kLeft) / static_cast<double>(std::max<std::size_t>(1, indices.size()));
  // Four settings give slots of 222.5 and bars at the 60 cap; ten give slots of 89 and bars of
  // about 29.7, so a pair always leaves room to its neighbours.
  const double bar = std::min(60.0, slot / 3);
  const char* const names[] = {"first order", "total"};
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const char* name = SettingNames[design.Settings[i]];
    const double centre = kLeft + slot * (static_cast<double>(i) + 0.5);
    out += "<g class=\"setting\" data-setting=\"" + std::string(name) + "\">\n";
    // This order must match names and the first two colours, which the legend uses as well.
    const TSobolIndex* pair[] = {&indices[i].First, &indices[i].Total};
    for (int b = 0; b < 2; ++b) {
      const TSobolIndex& x = *pair[b];
      if (std::isnan(x.Value)) continue;
      const double left = centre + (b == 0 ? -bar - 2 : 2);
      // A bar runs between zero and its value. An estimate of -0.1 hangs below the zero line, with
      // top at y(0) and base at y(-0.1), so the height never becomes negative.
      const double top = y(std::max(0.0, x.Value)), base = y(std::min(0.0, x.Value));
      out += "<rect class=\"" + std::string(b == 0 ? "first" : "total") + "\" x=\"" + Num(left) +
             "\" y=\"" + Num(top) + "\" width=\"" + Num(bar) + "\" height=\"" + Num(base - top) +
             "\" fill=\"" + svg::kColours[b] + "\"><title>" + name + ", " + names[b] +
             "</title></rect>\n";
      if (!std::isnan(x.Low) && !std::isnan(x.High)) {
        const std::string mid = Num(left + bar / 2);
        // One path draws three strokes: the stem at the bar's middle, then a cap at Low and one at
        // High, each across the middle half of the bar.
        out += "<path class=\"interval\" d=\"M" + mid + " " + Num(y(x.Low)) + "V" + Num(y(x.High)) +
               "M" + Num(left + bar / 4) + " " + Num(y(x.Low)) + "H" + Num(left + bar * 3 / 4) +
               "M" + Num(left + bar / 4) + " " + Num(y(x.High)) + "H" + Num(left + bar * 3 / 4) +
               "\" stroke=\"#333333\" stroke-width=\"2\"/>\n";
      }
    }
    out += "<text class=\"xtick\" x=\"" + Num(centre) + "\" y=\"" + Num(kBottom + 32) +
           "\" text-anchor=\"middle\" font-size=\"20\">" + name + "</text>\n";
    out += "</g>\n";
  }
  for (int b = 0; b < 2; ++b) {
    // Centres the two legend rows at 110 and 144.
    const double at = kTop + 10 + 34.0 * b;
    out += "<g class=\"legend\"><rect x=\"" + Num(kLegendLeft) + "\" y=\"" + Num(at - 10) +
           "\" width=\"36\" height=\"20\" fill=\"" + svg::kColours[b] + "\"/><text x=\"" +
           Num(kLegendLeft + 46) + "\" y=\"" + Num(at) + "\" dy=\"0.35em\" font-size=\"20\">" +
           names[b] + "</text></g>\n";
  }
  out += "</svg>\n";
  return out;
}
