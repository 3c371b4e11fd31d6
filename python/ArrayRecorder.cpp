// Per-run rows and summaries written into the module's arrays in place: run r of the shard's
// j-th place owns rows j * rowsPerRun onwards, so the threads never share a row.
#include "ArrayRecorder.h"

#include <limits>
#include <stdexcept>

#include "batch/output/Columns.h"
#include "batch/recorders/Outcome.h"

namespace {

// The columns this recorder fills, by position: the run's lead, then the kind's own.
enum { kRun, kMin, kMax, kOfficers, kCaughtChange, kNotCaughtChange, kRepeat, kOwn };
// Per-run rows: period, violated, caught, mean_prob, min_prob, max_prob.
// Summary: periods, violated_last, caught_last, violated_mean, caught_total[, deterred_at].
const char* const kRowNames[] = {"period",    "violated", "caught",
                                 "mean_prob", "min_prob", "max_prob"};
const char* const kSummaryNames[] = {"periods",       "violated_last", "caught_last",
                                     "violated_mean", "caught_total",  "deterred_at"};

struct TArrayPart : TRecorderPart {
  bool Full() const override { return false; }
  std::uint64_t Row = 0;  // the next row this run writes
  TRunInfo Run;
  TRunOutcome Outcome;
};

}  // namespace

bool TArrayRecorder::Handles(const TBatchOptions& o) {
  return !o.Aggregate && !o.Cells && o.Sensitivity.empty();
}

TArrayRecorder::TArrayRecorder(const TBatchOptions& o)
    : o_(o),
      shardIndex_(o.ShardIndex),
      shardCount_(o.ShardCount),
      rowsPerRun_(o.Summary ? 1 : o.Record.Count(o.Periods)) {
  const TSweep sweep(o);
  const TShard shard(sweep, o);
  const auto rows = static_cast<std::size_t>(shard.Runs() * rowsPerRun_);
  const std::vector<TColumn> csv = CsvColumns(o);
  for (std::size_t c = 0; c < csv.size(); ++c) {
    // The order this recorder writes in is the columns' own (output/Columns.h).
    const char* own = c < kOwn    ? nullptr
                      : o.Summary ? kSummaryNames[c - kOwn]
                                  : kRowNames[c - kOwn];
    if (own && csv[c].Name != own)
      throw std::logic_error("the module's recorder expects " + std::string(own));
    TArrayColumn column;
    column.Name = csv[c].Name;
    if (csv[c].Type == TColumnType::Decimal) {
      column.Type = TArrayColumn::TType::Decimal;
      column.Decimals.resize(rows);
    } else {
      column.Type = TArrayColumn::TType::Integer;
      column.Integers.resize(rows);
    }
    columns_.push_back(std::move(column));
  }
  // A summary's last-period values and deterred_at may be empty.
  if (o.Summary) {
    for (std::size_t c = kOwn + 1; c < columns_.size(); ++c) {
      if (columns_[c].Type != TArrayColumn::TType::Integer || columns_[c].Name == "caught_total")
        continue;
      columns_[c].Nullable = true;
      columns_[c].Missing.assign(rows, 0);
    }
  }
}

std::unique_ptr<TRecorderPart> TArrayRecorder::NewPart(std::size_t) {
  return std::make_unique<TArrayPart>();
}

bool TArrayRecorder::WantsReset() const { return !o_.Summary && o_.Record.Has(0, o_.Periods); }

void TArrayRecorder::Lead(std::uint64_t row, const TRunInfo& run) {
  const std::int64_t lead[] = {static_cast<std::int64_t>(run.Run),
                               run.Settings.Min,
                               run.Settings.Max,
                               run.Settings.Officers,
                               run.Settings.CaughtChange,
                               run.Settings.NotCaughtChange,
                               static_cast<std::int64_t>(run.Repeat)};
  for (int c = 0; c < kOwn; ++c) columns_[c].Integers[row] = lead[c];
}

void TArrayRecorder::BeginRun(TRecorderPart& part, const TRunInfo& run) {
  TArrayPart& p = static_cast<TArrayPart&>(part);
  // The run's place among the shard's runs (shard K of N plays runs K, K + N, ...).
  p.Row = (run.Run - shardIndex_) / shardCount_ * rowsPerRun_;
  p.Run = run;
  p.Outcome = TRunOutcome{};
}

void TArrayRecorder::Period(TRecorderPart& part, std::int32_t period, const TProbationModel&,
                            const TPeriodStats& s) {
  TArrayPart& p = static_cast<TArrayPart&>(part);
  if (o_.Summary) {
    if (period > 0) p.Outcome.Add(period, s, o_.DeterredAt);
    return;
  }
  if (!o_.Record.Has(period, o_.Periods)) return;
  const std::uint64_t row = p.Row++;
  Lead(row, p.Run);
  columns_[kOwn + 0].Integers[row] = period;
  columns_[kOwn + 1].Integers[row] = s.Violated;
  columns_[kOwn + 2].Integers[row] = s.Caught;
  columns_[kOwn + 3].Decimals[row] = static_cast<double>(s.ProbSum) / 100;  // printed in centis
  columns_[kOwn + 4].Integers[row] = s.MinProb;
  columns_[kOwn + 5].Integers[row] = s.MaxProb;
}

void TArrayRecorder::EndRun(TRecorderPart& part) {
  if (!o_.Summary) return;
  TArrayPart& p = static_cast<TArrayPart&>(part);
  const TRunOutcome& out = p.Outcome;
  const std::uint64_t row = p.Row;
  Lead(row, p.Run);
  const bool played = out.Periods > 0;
  columns_[kOwn + 0].Integers[row] = out.Periods;
  columns_[kOwn + 1].Integers[row] = out.LastViolated;
  columns_[kOwn + 1].Missing[row] = !played;
  columns_[kOwn + 2].Integers[row] = out.LastCaught;
  columns_[kOwn + 2].Missing[row] = !played;
  columns_[kOwn + 3].Decimals[row] = played ? static_cast<double>(out.ViolatedSum) / out.Periods
                                            : std::numeric_limits<double>::quiet_NaN();
  columns_[kOwn + 4].Integers[row] = out.CaughtTotal;
  if (o_.DeterredAt) {
    columns_[kOwn + 5].Integers[row] = out.DeterredAt;
    columns_[kOwn + 5].Missing[row] = out.DeterredAt == 0;
  }
}

void TArrayRecorder::Finish() {
  // A column with no empty value is a plain integer column, as when read from the CSV.
  for (TArrayColumn& c : columns_) {
    if (!c.Nullable) continue;
    bool any = false;
    for (const std::uint8_t m : c.Missing) any = any || m != 0;
    if (!any) {
      c.Nullable = false;
      c.Missing = {};
    }
  }
}
