// The columns' names, types and meanings, and each output kind's list of them.
#include "batch/output/Columns.h"

#include <stdexcept>
#include <string_view>

#include "batch/cli/Options.h"

namespace {

// Plain pointers to literals, so the table below needs no allocation; the strings are made when a
// column is added to a list.
struct TBase {
  const char* Name;
  TColumnType Type;
  const char* Meaning;
};
constexpr TColumnType kInt = TColumnType::Integer, kDec = TColumnType::Decimal,
                      kText = TColumnType::String;
// Looked up by name, so the order of entries here does not affect any output; the name lists in
// the functions below set the column order. Names must be unique, since Base returns the first
// match.
const TBase kColumns[] = {
    {"run", kInt, "the run's index in the sweep: configuration * repeats + repeat"},
    {"config", kInt, "the configuration's index in the sweep"},
    {"min", kInt, "lowest starting violation probability (percent points)"},
    {"max", kInt, "highest starting violation probability (percent points)"},
    {"officers", kInt, "officers per period"},
    {"caught_change", kInt, "drop of a caught violator's probability (percent points)"},
    {"not_caught_change", kInt, "rise of an uncaught violator's probability (percent points)"},
    {"repeat", kInt, "the run's repeat of its configuration, from 0"},
    {"repeats", kInt, "runs of the configuration"},
    {"period", kInt, "the period: 0 is the population right after Reset, then 1, 2, ..."},
    {"periods", kInt, "periods played"},
    {"violated", kInt, "probationers who violated in the period, caught or not"},
    {"caught", kInt, "violators caught in the period"},
    {"mean_prob", kDec, "mean violation probability after the period (percent points)"},
    {"min_prob", kInt, "lowest violation probability after the period (percent points)"},
    {"max_prob", kInt, "highest violation probability after the period (percent points)"},
    {"probationer", kInt, "the probationer: column k % 10 and row k / 10 of the board"},
    {"status", kText, "compliant, violated (not caught) or caught in the period"},
    {"prob", kInt, "the probationer's violation probability after the period"},
    {"violated_last", kInt, "violators in the last period"},
    {"caught_last", kInt, "violators caught in the last period"},
    {"violated_mean", kDec, "mean violators per period"},
    {"caught_total", kInt, "violators caught over all periods"},
    {"deterred_at", kInt, "the first period with at most --deterred-at violators; empty if none"},
    {"deterred", kInt, "runs deterred (with a deterred_at)"},
};

// A statistic across a configuration's runs of a run's column.
struct TStat {
  // Appended to the base column's name.
  const char* Suffix;
  // Ends in "of: " because AddStats puts the base column's meaning straight after it.
  const char* Meaning;
};
const TStat kMean{"_mean", "mean across the runs of: "};
const TStat kSd{"_sd", "sample standard deviation across the runs (empty for fewer than two) of: "};
const TStat kCiLow{"_ci_low",
                   "lower end of the 95 % confidence interval of the mean (Student's t) of: "};
const TStat kCiHigh{"_ci_high",
                    "upper end of the 95 % confidence interval of the mean (Student's t) of: "};

// A name missing from the table is a programming error, so it throws instead of leaving a column
// out. The reference points into the static table and stays valid.
const TBase& Base(std::string_view name) {
  for (const TBase& c : kColumns) {
    if (name == c.Name) return c;
  }
  throw std::logic_error("no column " + std::string(name));
}

void Add(std::vector<TColumn>& out, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const TBase& b = Base(name);
    out.push_back({b.Name, b.Type, b.Meaning});
  }
}

// Adds one column per statistic, next to each other and in the order given. "violated" with kMean
// becomes "violated_mean". The type is decimal even for an integer column, since a mean or
// deviation of whole numbers need not be whole.
void AddStats(std::vector<TColumn>& out, const char* name, std::initializer_list<TStat> stats) {
  const TBase& b = Base(name);
  for (const TStat& s : stats) {
    out.push_back({std::string(b.Name) + s.Suffix, kDec, std::string(s.Meaning) + b.Meaning});
  }
}

// The leading columns: a run and its repeat, or a configuration and its repeats.
std::vector<TColumn> Lead(bool perConfig) {
  std::vector<TColumn> out;
  // Only the first and last of the seven differ; the five settings between them are the same for
  // both. A run row needs no config column: with 10 repeats, run 37 is repeat 7 of configuration
  // 3.
  Add(out, {perConfig ? "config" : "run", "min", "max", "officers", "caught_change",
            "not_caught_change", perConfig ? "repeats" : "repeat"});
  return out;
}

// "deterred_at" has to stay last: SummaryAggregateColumns leaves it out by stopping after the
// first four.
const char* const kOutcomes[] = {"violated_last", "caught_last", "violated_mean", "caught_total",
                                 "deterred_at"};

}  // namespace

const char* TypeName(TColumnType type) {
  // String is what remains after the two tests, so a new column type would be called "string"
  // until it gets a branch here.
  return type == TColumnType::Integer   ? "integer"
         : type == TColumnType::Decimal ? "decimal"
                                        : "string";
}

std::string HeaderLine(const std::vector<TColumn>& columns) {
  std::string line;
  for (const TColumn& c : columns) {
    // An empty line marks the first column, which works as long as that column's name is not
    // empty. Names go in unquoted, so none may contain a comma, a quote or a line break.
    if (!line.empty()) line += ',';
    line += c.Name;
  }
  return line + "\n";
}

std::vector<TColumn> RunColumns() {
  std::vector<TColumn> out = Lead(false);
  Add(out, {"period", "violated", "caught", "mean_prob", "min_prob", "max_prob"});
  return out;
}

std::vector<TColumn> CellColumns() {
  std::vector<TColumn> out = Lead(false);
  Add(out, {"period", "probationer", "status", "prob"});
  return out;
}

std::vector<TColumn> AggregateColumns() {
  std::vector<TColumn> out = Lead(true);
  Add(out, {"period"});
  // Gives violated_mean, violated_sd, caught_mean and so on, 18 columns with the lead and period.
  // Here violated_mean is taken across runs within one period, whereas in SummaryColumns the same
  // name is one run's mean across its periods.
  for (const char* q : {"violated", "caught", "mean_prob", "min_prob", "max_prob"}) {
    AddStats(out, q, {kMean, kSd});
  }
  return out;
}

std::vector<TColumn> SummaryColumns(bool deterred) {
  std::vector<TColumn> out = Lead(false);
  Add(out, {"periods", "violated_last", "caught_last", "violated_mean", "caught_total"});
  // Present only when a --deterred-at threshold was given, as without one there is nothing to
  // compare with.
  if (deterred) Add(out, {"deterred_at"});
  return out;
}

std::vector<TColumn> SummaryAggregateColumns(bool deterred) {
  std::vector<TColumn> out = Lead(true);
  Add(out, {"periods"});
  // Four columns per outcome: 16 without a threshold, 20 with one. The outcome violated_mean is
  // itself a mean, so its columns start with violated_mean_mean, the mean across runs of each
  // run's mean.
  for (int q = 0; q < (deterred ? 5 : 4); ++q)
    AddStats(out, kOutcomes[q], {kMean, kSd, kCiLow, kCiHigh});
  // Tells how many of the configuration's runs have a deterred_at at all, which its statistics
  // alone do not show.
  if (deterred) Add(out, {"deterred"});
  return out;
}

std::vector<TColumn> CsvColumns(const TBatchOptions& o) {
  const bool deterred = o.DeterredAt.has_value();
  // Summary is tested first, then Aggregate, so Cells counts only when neither is set. The
  // threshold changes the columns of the summary kinds alone.
  if (o.Summary) return o.Aggregate ? SummaryAggregateColumns(deterred) : SummaryColumns(deterred);
  return o.Aggregate ? AggregateColumns() : o.Cells ? CellColumns() : RunColumns();
}

std::string CsvHeader(const TBatchOptions& options) { return HeaderLine(CsvColumns(options)); }
