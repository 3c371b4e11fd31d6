// Run outcomes, their rows, and their statistics per configuration.
#include "batch/recorders/Outcome.h"

#include <cmath>

#include "batch/output/CsvFormat.h"

void AppendSummaryRow(std::string& out, const std::string& prefix, const TRunOutcome& o,
                      bool deterred) {
  out += prefix;
  AppendInt(out, o.Periods);
  out += ',';
  // The mean divides by Periods, so a run without periods takes the other branch. Its fields then
  // read 0,,,,0: the period count, three empty fields and the total caught.
  if (o.Periods > 0) {
    AppendInt(out, o.LastViolated);
    out += ',';
    AppendInt(out, o.LastCaught);
    out += ',';
    AppendFixed(out, static_cast<double>(o.ViolatedSum) / o.Periods);
  } else {
    out += ",,";
  }
  out += ',';
  AppendInt(out, o.CaughtTotal);
  if (deterred) {
    out += ',';
    // The comma stands even when the run was not deterred, so the row keeps its number of columns.
    if (o.DeterredAt > 0) AppendInt(out, o.DeterredAt);
  }
  out += '\n';
}

double StudentT975(std::uint64_t df) {
  // Exact to six decimals up to 30 degrees of freedom; beyond, the Cornish-Fisher expansion
  // around the normal quantile, whose error there is below 1e-6.
  static const double kTable[] = {12.706205, 4.302653, 3.182446, 2.776445, 2.570582, 2.446912,
                                  2.364624,  2.306004, 2.262157, 2.228139, 2.200985, 2.178813,
                                  2.160369,  2.144787, 2.131450, 2.119905, 2.109816, 2.100922,
                                  2.093024,  2.085963, 2.079614, 2.073873, 2.068658, 2.063899,
                                  2.059539,  2.055529, 2.051831, 2.048407, 2.045230, 2.042272};
  // The table starts at one degree of freedom, hence the shift: ten runs have df 9 and read entry
  // 8, 2.262157. A df of 0 must not get here, as the expansion below divides by it.
  if (df >= 1 && df <= 30) return kTable[df - 1];
  const double z = 1.959963984540054, v = static_cast<double>(df);
  const double z2 = z * z;
  const double g1 = (z2 + 1) * z / 4;
  const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
  const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
  const double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * z / 92160;
  // Each further term falls with a higher power of df, so the result sinks towards z: about 2.0395
  // at df 31, and 1.96 for very many runs.
  return z + g1 / v + g2 / (v * v) + g3 / (v * v * v) + g4 / (v * v * v * v);
}

// Writes four fields whatever N is: mean, deviation, lower and upper end. One value gives its mean
// and three empty fields.
void AppendStat(std::string& out, const TOutcomeStat& s) {
  if (s.N >= 1) AppendFixed(out, s.M.Mean);
  out += ',';
  if (s.N >= 2) {
    const double sd = s.M.Sd(s.N);
    // Half the interval's width is t times the standard error. For the values 2 and 4, sd is 1.414
    // and t is 12.706, so half is 12.706 and the interval runs from -9.706 to 15.706.
    const double half = StudentT975(s.N - 1) * sd / std::sqrt(static_cast<double>(s.N));
    AppendFixed(out, sd);
    out += ',';
    AppendFixed(out, s.M.Mean - half);
    out += ',';
    AppendFixed(out, s.M.Mean + half);
  } else {
    out += ",,";
  }
}

TOutcomeAggregator::TOutcomeAggregator(const TSweep& sweep, std::int32_t periods, bool deterred,
                                       bool rows)
    : sweep_(sweep), periods_(periods), deterred_(deterred), rows_(rows) {}

void TOutcomeAggregator::AddRun(std::uint64_t run, const TRunOutcome& o, std::string& out) {
  const std::uint64_t config = run / sweep_.Repeats();
  // A configuration is closed by the first run of the next one, before current_ is overwritten.
  // Its row therefore appears in the output of that later call, and the last configuration needs
  // Finish.
  if (current_.Repeats > 0 && config != current_.Config) Flush(out);
  current_.Config = config;
  ++current_.Repeats;
  // A run without periods still counts as a repeat and adds to the total caught, but has no last
  // period or mean to contribute. The N of these statistics can thus be smaller than Repeats.
  if (o.Periods > 0) {
    current_.Stat[0].Add(o.LastViolated);
    current_.Stat[1].Add(o.LastCaught);
    current_.Stat[2].Add(static_cast<double>(o.ViolatedSum) / o.Periods);
  }
  current_.Stat[3].Add(static_cast<double>(o.CaughtTotal));
  if (o.DeterredAt > 0) current_.Stat[4].Add(o.DeterredAt);
}

void TOutcomeAggregator::Finish(std::string& out) {
  if (current_.Repeats > 0) Flush(out);
}

std::vector<TConfigOutcome> TOutcomeAggregator::TakeFinished() {
  std::vector<TConfigOutcome> taken;
  // The swap leaves finished_ empty, so a configuration is handed out once.
  taken.swap(finished_);
  return taken;
}

void TOutcomeAggregator::Flush(std::string& out) {
  current_.Settings = sweep_.ConfigAt(current_.Config);
  if (rows_) {
    AppendRowLead(out, current_.Config, current_.Settings, current_.Repeats);
    AppendInt(out, periods_);
    for (int q = 0; q < (deterred_ ? 5 : 4); ++q) {
      out += ',';
      AppendStat(out, current_.Stat[q]);
    }
    if (deterred_) {
      out += ',';
      // Only deterred runs were added to this statistic, so its N is the number of deterred
      // repeats.
      AppendInt(out, static_cast<std::int64_t>(current_.Stat[4].N));
    }
    out += '\n';
  }
  finished_.push_back(current_);
  // Resets Repeats to 0 too, which is what keeps AddRun and Finish from flushing the same
  // configuration twice.
  current_ = TConfigOutcome{};
}
