// The sweep's scheduler: plays the shard's runs on worker threads in chunks and hands each
// chunk's results to the recorders in run order, holding only a bounded ring of chunks in
// memory. It knows nothing of what the recorders write (engine/Recorder.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "batch/cli/Options.h"
#include "batch/engine/Recorder.h"
#include "batch/engine/Sweep.h"
#include "batch/kernel/PeriodKernel.h"
#include "batch/kernel/PeriodStats.h"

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

// Called on the calling thread as results are taken, and at least every 0.1 s (also within
// a long run). The work is counted in periods played (a run of no periods counts as one).
using TProgressFn = std::function<void(std::uint64_t workDone, std::uint64_t workInAll)>;

// Plays every run of the options' shard and hands the results to the recorders: each
// recorder's parts are filled on the threads and taken on the calling thread in run order,
// then the recorders are finished. threads: at least 1 (threads - 1 workers and the calling
// thread). Returns false, without finishing the recorders, once `stop` becomes true. An
// exception from a recorder or a worker ends the sweep and is thrown here.
bool PlaySweep(const TBatchOptions& options, int threads, const std::vector<TRecorder*>& recorders,
               const std::atomic<bool>& stop, const TProgressFn& progress = {});
