// deterrence-batch's recorders, one per output kind: the CSV's rows (per run, per cell,
// aggregated, summarised) and the charts' curves and points. Each declares its columns and
// bounds its own memory; RunSweep plays a sweep with those the options ask for.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/chart/SweepPlot.h"
#include "batch/cli/Options.h"
#include "batch/engine/Engine.h"
#include "batch/engine/Recorder.h"
#include "batch/output/ByteSink.h"
#include "batch/output/Columns.h"
#include "batch/recorders/Aggregate.h"
#include "batch/recorders/Outcome.h"

// A recorder that writes CSV rows to a sink (the header is the caller's to write).
class TCsvRecorder : public TRecorder {
 public:
  virtual std::vector<TColumn> Columns() const = 0;
};

// The CSV recorder for the options: per-run rows, cells, aggregates or summaries.
std::unique_ptr<TCsvRecorder> CsvRecorder(const TBatchOptions& options, TByteSink& sink);

struct TSweepResult {
  bool Interrupted = false;
  std::vector<TConfigSeries> Series;   // with keepSeries: the curves of the plot over periods
  std::vector<TConfigOutcome> Points;  // with keepSeries: the points of the plot over a sweep
};

// The program's sweep: writes the CSV's header and rows to the sink, and with keepSeries
// keeps what the chart the options ask for draws. Stops early, with Interrupted set, once
// `stop` becomes true. threads: at least 1. Memory is bounded whatever the runs and periods.
TSweepResult RunSweep(const TBatchOptions& options, int threads, TByteSink& sink,
                      const std::atomic<bool>& stop, bool keepSeries,
                      const TProgressFn& progress = {});
