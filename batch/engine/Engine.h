// The sweep engine: plays the shard's runs on worker threads and hands their rows to one
// sink in run order, holding only a bounded window of runs in memory.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/cli/Options.h"
#include "batch/engine/Aggregate.h"
#include "batch/engine/Outcome.h"
#include "batch/engine/Sweep.h"
#include "batch/kernel/PeriodKernel.h"
#include "batch/kernel/PeriodStats.h"
#include "batch/output/ByteSink.h"

extern const char* const RunHeader;
extern const char* const CellHeader;

// The CSV's header line for these options (with its line end).
std::string CsvHeader(const TBatchOptions& options);

// Plays one run: Reset with the configuration's range, then `periods` periods, calling
// onPeriod(period, model, stats) after each (period from 1), and with fromReset first for
// the population right after Reset (period 0).
template <class OnPeriod>
void PlayRun(const TConfig& c, TRandomSource source, std::int32_t periods, OnPeriod onPeriod,
             bool fromReset = false) {
  // The model's rules are played by the active period kernel (PeriodKernel.h).
  const TPeriodKernel& kernel = ActiveKernel();
  TProbationModel model;
  kernel.Reset(model, source, c.Min, c.Max);
  if (fromReset) onPeriod(0, model, MeasurePeriod(model));
  for (std::int32_t p = 1; p <= periods; ++p) {
    const TPeriodStats stats =
        kernel.Period(model, source, c.Officers, c.CaughtChange, c.NotCaughtChange);
    onPeriod(p, model, stats);
  }
}

struct TSweepResult {
  bool Interrupted = false;
  std::vector<TConfigSeries> Series;   // with keepSeries: the curves of the plot over periods
  std::vector<TConfigOutcome> Points;  // with keepSeries: the points of the plot over a sweep
};

// Called by the writing thread as rows are written, and at least every 0.1 s (also within a
// long run). The work is counted in periods played (a run of no periods counts as one).
using TProgressFn = std::function<void(std::uint64_t workDone, std::uint64_t workInAll)>;

// Writes the header and every row of the shard's runs to the sink. Stops early, with
// Interrupted set, once `stop` becomes true. threads: at least 1. The text held in memory is
// bounded whatever the periods of a run: a long run's rows reach the sink as it plays.
TSweepResult RunSweep(const TBatchOptions& options, int threads, TByteSink& sink,
                      const std::atomic<bool>& stop, bool keepSeries,
                      const TProgressFn& progress = {});
