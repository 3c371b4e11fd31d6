// The module's own recorder for the per-run rows and the per-run summary: each run's values go
// straight into the returned arrays at the run's own rows, on the thread that plays it, with
// no text in between (the CSV's other kinds are read from their rows, ColumnTable.h).
#pragma once
#include <cstdint>
#include <vector>

#include "ColumnTable.h"
#include "batch/cli/Options.h"
#include "batch/engine/Recorder.h"
#include "batch/engine/Sweep.h"

class TArrayRecorder : public TRecorder {
 public:
  // Whether this recorder writes what the options ask for: per-run rows (not cells) or the
  // per-run summary, without aggregating.
  static bool Handles(const TBatchOptions& options);
  // Makes the arrays, one per column of the CSV the options write, at their full length.
  explicit TArrayRecorder(const TBatchOptions& options);

  std::vector<TArrayColumn>& Columns() { return columns_; }

  std::unique_ptr<TRecorderPart> NewPart(std::size_t slots) override;
  std::uint64_t RowsPerRun() const override { return rowsPerRun_; }
  bool LongRuns(std::uint64_t) const override { return false; }  // parts hold nothing
  bool WantsReset() const override;
  void BeginRun(TRecorderPart& part, const TRunInfo& run) override;
  void Period(TRecorderPart& part, std::int32_t period, const TProbationModel& model,
              const TPeriodStats& stats) override;
  void EndRun(TRecorderPart& part) override;
  void Take(TRecorderPart&) override {}
  void Finish() override;

 private:
  void Lead(std::uint64_t row, const TRunInfo& run);

  const TBatchOptions& o_;
  std::uint64_t shardIndex_, shardCount_, rowsPerRun_;
  std::vector<TArrayColumn> columns_;
};
