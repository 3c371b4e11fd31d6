// What the scheduler hands a sweep's results to: one recorder per output kind (per-run rows,
// cells, aggregates, summaries, a chart's curves or points, or a consumer of typed columns
// such as a module's arrays). The scheduler knows nothing of what a recorder writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "batch/engine/Sweep.h"
#include "batch/kernel/PeriodStats.h"
#include "model/ProbationModel.h"

// One run as the recorders see it.
struct TRunInfo {
  std::uint64_t Run = 0;     // its index in the sweep
  std::uint64_t Config = 0;  // its configuration's index: Run / repeats
  std::uint64_t Repeat = 0;  // Run % repeats
  TConfig Settings{};
};

// One chunk's share of a recorder's results: filled on the thread that plays the chunk's
// runs, then taken on the writing thread in run order. Its memory is the recorder's to
// bound: once Full, the scheduler hands the part over before the run plays on (a long run
// then reaches the recorder in several parts).
class TRecorderPart {
 public:
  virtual ~TRecorderPart() = default;
  virtual bool Full() const = 0;
};

class TRecorder {
 public:
  virtual ~TRecorder() = default;

  // Before the sweep. slots: how many parts the scheduler makes, each with NewPart (the
  // parts share the recorder's memory bound).
  virtual std::unique_ptr<TRecorderPart> NewPart(std::size_t slots) = 0;
  // What a run adds to a part at most, counted in rows; the scheduler puts fewer runs in a
  // chunk when they are large.
  virtual std::uint64_t RowsPerRun() const = 0;
  // Whether a chunk of that many runs can pass a part's bound (asked after NewPart): the
  // writing thread then plays no chunk ahead of the one it writes.
  virtual bool LongRuns(std::uint64_t runsPerChunk) const = 0;
  // Whether Period is called for period 0, the population right after Reset.
  virtual bool WantsReset() const { return false; }

  // On a chunk's thread, into its part. Period: after each period from 1 (and 0 if
  // WantsReset), with the model as it stands and the period's statistics.
  virtual void BeginRun(TRecorderPart& part, const TRunInfo& run) = 0;
  virtual void Period(TRecorderPart& part, std::int32_t period, const TProbationModel& model,
                      const TPeriodStats& stats) = 0;
  virtual void EndRun(TRecorderPart& part) = 0;

  // On the writing thread, each part in run order (or a first part of it); the part is left
  // empty for the next chunk. Finish: after the last part of a sweep not stopped.
  virtual void Take(TRecorderPart& part) = 0;
  virtual void Finish() = 0;
};
