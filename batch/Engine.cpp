// Worker threads fill a ring of chunks and the calling thread writes them in order; with one
// thread the calling thread does both.
#include "Engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "CsvFormat.h"
#include "SweepPlot.h"

// Plays the runs of one shard of a parameter sweep and sends the resulting CSV text to a sink,
// keeping the plot's data as well when asked. RunSweep builds a TSweepRun, whose Fill plays a
// chunk of runs into a slot of the ring. RunSweep then takes the chunks in number order, writes
// their text, feeds the aggregators and releases the slot. A chunk belongs to its filler until
// Ready is set and to the writer until Release, so its contents are touched without the lock.
const char* const RunHeader =
    "run,min,max,officers,caught_change,not_caught_change,repeat,period,violated,caught,"
    "mean_prob,min_prob,max_prob\n";
// The first seven columns, run to repeat, come from the prefix built in Fill and the last four
// from AppendCells; a changed column must change in both places.
const char* const CellHeader =
    "run,min,max,officers,caught_change,not_caught_change,repeat,period,probationer,status,"
    "prob\n";

namespace {

// A chunk is consecutive runs of the shard, about this many rows (one run at least).
constexpr std::uint64_t kRowsPerChunk = 1024;

struct TChunk {
  std::string Text;
  // Runs lie end to end, so run i starts at i times the number of recorded periods; RunSweep
  // relies on this when it indexes them.
  std::vector<TPeriodStats> Stats;    // runs x recorded periods, when aggregating
  std::vector<TRunOutcome> Outcomes;  // one per run, when outcomes are kept
  bool Ready = false;
};

class TSweepRun {
 public:
  TSweepRun(const TBatchOptions& options, int threads, const std::atomic<bool>& stop,
            bool aggregate, bool outcomes)
      : o_(options),
        sweep_(options),
        shard_(sweep_, options),
        stop_(stop),
        aggregate_(aggregate),
        outcomes_(outcomes),
        slots_(static_cast<std::size_t>(threads) * 2 + 2) {
    // Rows one run adds to the output, used only to size the chunks. A summary has one row per run
    // whatever is recorded.
    const std::uint64_t rowsPerRun = options.Summary ? 1
                                                     : options.Record.Count(options.Periods) *
                                                           (options.Cells ? PopulationSize : 1);
    // At 50 rows a run this gives 1024 / 50 = 20 runs. A run of more than 1024 rows would give 0,
    // so the outer max keeps one run; the inner max avoids dividing by zero when nothing is
    // recorded.
    runsPerChunk_ =
        std::max<std::uint64_t>(1, kRowsPerChunk / std::max<std::uint64_t>(1, rowsPerRun));
    // Rounded up, so a last short chunk counts: 45 runs at 20 a chunk give 64 / 20 = 3.
    chunks_ = (shard_.Runs() + runsPerChunk_ - 1) / runsPerChunk_;
  }

  const TSweep& Sweep() const { return sweep_; }
  const TShard& Shard() const { return shard_; }
  std::uint64_t Chunks() const { return chunks_; }
  std::uint64_t RunsOfChunk(std::uint64_t c) const {
    const std::uint64_t first = c * runsPerChunk_;
    // The last chunk may be short: with 45 runs at 20 a chunk, chunk 2 starts at 40 and holds 5.
    return std::min(first + runsPerChunk_, shard_.Runs()) - first;
  }

  // The i-th run of chunk c.
  std::uint64_t RunOf(std::uint64_t c, std::uint64_t i) const {
    return shard_.RunAt(c * runsPerChunk_ + i);
  }

  // The body of each worker thread: claim the next chunk number, fill its slot, mark it ready,
  // until none is left or quit_ is set.
  void Work() {
    try {
      while (true) {
        std::uint64_t c;
        {
          std::unique_lock lock(mutex_);
          // A chunk is claimed only when its slot has been released. With 8 slots and 5 chunks
          // written, chunks up to 12 may start; chunk 13 would share slot 5 with chunk 5, which is
          // still to be written.
          slotFree_.wait(
              lock, [&] { return quit_ || next_ >= chunks_ || next_ < written_ + slots_.size(); });
          if (quit_ || next_ >= chunks_) return;
          c = next_++;
        }
        TChunk& chunk = slots_[c % slots_.size()];
        // Played outside the lock, so that workers run in parallel.
        Fill(c, chunk);
        {
          std::lock_guard lock(mutex_);
          chunk.Ready = true;
        }
        ready_.notify_one();
      }
    } catch (...) {
      // An exception must not leave a thread, so the first one is kept for WaitFor to rethrow on
      // the calling thread, and the other workers are told to quit.
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      quit_ = true;
      ready_.notify_all();
      slotFree_.notify_all();
    }
  }

  // The chunk c filled by the calling thread: with one thread, no worker is started.
  TChunk* FillHere(std::uint64_t c) {
    TChunk& chunk = slots_[c % slots_.size()];
    Fill(c, chunk);
    return &chunk;
  }

  // The chunk c for the writer, or nullptr once stopped. Waits at most about 0.1 s at a time,
  // calling idle() between waits.
  template <class Idle>
  TChunk* WaitFor(std::uint64_t c, Idle idle) {
    TChunk& chunk = slots_[c % slots_.size()];
    std::unique_lock lock(mutex_);
    // Ready is looked at before failure_, so a chunk finished before another one failed is still
    // handed over.
    while (!chunk.Ready) {
      if (failure_) std::rethrow_exception(failure_);
      if (quit_ || stop_.load()) return nullptr;
      // Nothing signals ready_ when stop_ changes, so the wait is bounded to notice it.
      ready_.wait_for(lock, std::chrono::milliseconds(100));
      lock.unlock();
      // Called without the lock, so a slow progress report does not hold up the workers.
      idle();
      lock.lock();
    }
    return &chunk;
  }

  void Release(TChunk& chunk) {
    // Emptied before written_ grows, because from then on a worker may claim this slot and append
    // to it.
    chunk.Text.clear();
    chunk.Stats.clear();
    chunk.Outcomes.clear();
    {
      std::lock_guard lock(mutex_);
      chunk.Ready = false;
      ++written_;
    }
    slotFree_.notify_all();
  }

  void Quit() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    slotFree_.notify_all();
  }

 private:
  void Fill(std::uint64_t c, TChunk& chunk) {
    const std::uint64_t runs = RunsOfChunk(c);
    std::string prefix;
    for (std::uint64_t i = 0; i < runs; ++i) {
      // Leaves the chunk incomplete, yet Work still marks it ready; RunSweep therefore checks stop
      // again before it uses a chunk.
      if (stop_.load(std::memory_order_relaxed)) return;
      const std::uint64_t run = RunOf(c, i);
      // Repeats of a configuration are consecutive runs: with 3 repeats, run 7 is configuration 2,
      // repeat 1.
      const TConfig config = sweep_.ConfigAt(run / sweep_.Repeats());
      prefix.clear();
      AppendInt(prefix, static_cast<std::int64_t>(run));
      for (std::int64_t v :
           {config.Min, config.Max, config.Officers, config.CaughtChange, config.NotCaughtChange}) {
        prefix += ',';
        AppendInt(prefix, v);
      }
      prefix += ',';
      AppendInt(prefix, static_cast<std::int64_t>(run % sweep_.Repeats()));
      prefix += ',';
      TRunOutcome outcome;
      PlayRun(
          config, sweep_.SourceOfRun(run), o_.Periods,
          [&](std::int32_t period, const TProbationModel& model, const TPeriodStats& s) {
            // Stands before the Record test, so an outcome covers every played period, recorded or
            // not. Period 0, the state before any period is played, is left out.
            if (outcomes_ && period > 0) outcome.Add(period, s, o_.DeterredAt);
            if (!o_.Record.Has(period, o_.Periods)) return;
            if (aggregate_) chunk.Stats.push_back(s);
            // In these modes the rows come later, from the aggregators or from the summary row
            // after the run.
            if (o_.Aggregate || o_.Summary) return;
            if (o_.Cells) {
              AppendCells(chunk.Text, prefix, period, model);
              return;
            }
            AppendPeriodRow(chunk.Text, prefix, period, s);
          },
          o_.Record.Has(0, o_.Periods));
      if (o_.Summary && !o_.Aggregate)
        AppendSummaryRow(chunk.Text, prefix, outcome, o_.DeterredAt.has_value());
      if (outcomes_) chunk.Outcomes.push_back(outcome);
    }
  }

  static void AppendCells(std::string& out, const std::string& prefix, std::int32_t period,
                          const TProbationModel& model) {
    static const char* const kStatus[] = {"compliant", "violated", "caught"};
    for (int k = 0; k < PopulationSize; ++k) {
      out += prefix;
      AppendInt(out, period);
      out += ',';
      AppendInt(out, k);
      out += ',';
      // Indexed by the status value itself, so the names must stay in the order of the status
      // constants.
      out += kStatus[model.ProbationerStatus[k]];
      out += ',';
      AppendInt(out, model.ViolationProb[k]);
      out += '\n';
    }
  }

  // Held by reference, as stop_ is: both must outlive this object and its workers.
  const TBatchOptions& o_;
  // Declared before shard_, which is constructed from it.
  TSweep sweep_;
  TShard shard_;
  const std::atomic<bool>& stop_;
  bool aggregate_, outcomes_;
  std::uint64_t runsPerChunk_ = 1, chunks_ = 0;

  // Guards next_, written_, quit_, failure_ and the Ready flag of every slot.
  std::mutex mutex_;
  std::condition_variable ready_, slotFree_;
  std::vector<TChunk> slots_;
  std::uint64_t next_ = 0, written_ = 0;
  bool quit_ = false;
  std::exception_ptr failure_;
};

// The configurations just finished that the sweep chart draws; the others are dropped, so
// the chart holds a bounded number of points whatever the sweep.
void KeepPoints(TOutcomeAggregator& aggregator, const TSweepLayout& layout, bool sweepPlot,
                std::vector<TConfigOutcome>& points) {
  // Taken even when no sweep chart is wanted, so finished configurations do not pile up in the
  // aggregator.
  for (TConfigOutcome& c : aggregator.TakeFinished()) {
    if (sweepPlot && layout.Keeps(c.Config)) points.push_back(c);
  }
}

}  // namespace

// Must choose by the same options as the code that writes the rows; Summary and Aggregate both
// take precedence over Cells.
std::string CsvHeader(const TBatchOptions& options) {
  const bool deterred = options.DeterredAt.has_value();
  if (options.Summary) {
    return options.Aggregate ? SummaryAggregateHeader(deterred) : SummaryHeader(deterred);
  }
  return options.Aggregate ? AggregateHeader : options.Cells ? CellHeader : RunHeader;
}

TSweepResult RunSweep(const TBatchOptions& options, int threads, TByteSink& sink,
                      const std::atomic<bool>& stop, bool keepSeries, const TProgressFn& progress) {
  const bool sweepPlot = keepSeries && options.PlotKind == TPlotKind::Sweep;
  const bool periodsPlot = keepSeries && !sweepPlot;
  // Statistics per recorded period, or outcomes per run, for the rows and the plot.
  const bool aggregate = (options.Aggregate && !options.Summary) || periodsPlot;
  const bool outcomes = options.Summary || sweepPlot;
  TSweepRun sweepRun(options, threads, stop, aggregate, outcomes);
  const TSweep& sweep = sweepRun.Sweep();
  // Must list exactly the periods for which Fill's Record.Has holds, since its size is the stride
  // through a chunk's Stats.
  const std::vector<std::int32_t> recorded = options.Record.Periods(options.Periods);
  TAggregator aggregator(sweep, recorded, options.Aggregate && !options.Summary, periodsPlot);
  const bool deterred = options.DeterredAt.has_value();
  TOutcomeAggregator outcomeAggregator(sweep, options.Periods, deterred,
                                       options.Aggregate && options.Summary);
  const TSweepLayout layout = TSweepLayout::Of(options);
  sink.Write(CsvHeader(options));

  std::vector<std::thread> workers;
  // Joins the workers on every way out, an exception from the sink included.
  struct TJoin {
    // Declared after sweepRun and the workers, so it is destroyed first, and before any thread
    // starts, so a failed start still joins those already running. Destroying a thread that is
    // still joinable would end the program.
    TSweepRun& run;
    std::vector<std::thread>& workers;
    ~TJoin() {
      run.Quit();
      for (std::thread& t : workers) t.join();
    }
  } join{sweepRun, workers};
  if (threads > 1) {
    for (int t = 0; t < threads; ++t) workers.emplace_back([&sweepRun] { sweepRun.Work(); });
  }

  const std::uint64_t runsInAll = sweepRun.Shard().Runs();
  std::uint64_t runsDone = 0;
  const auto report = [&] {
    if (progress) progress(runsDone, runsInAll);
  };
  std::string aggregateText;
  TSweepResult result;
  for (std::uint64_t c = 0; c < sweepRun.Chunks(); ++c) {
    TChunk* chunk = threads > 1 ? sweepRun.WaitFor(c, report) : sweepRun.FillHere(c);
    // An interrupted sweep returns without Finish: the chunks already written stand, and this one,
    // perhaps incomplete, is dropped.
    if (!chunk || stop.load()) {
      result.Interrupted = true;
      return result;
    }
    if (!chunk->Text.empty()) sink.Write(chunk->Text);
    if (aggregate) {
      const std::uint64_t runs = sweepRun.RunsOfChunk(c);
      for (std::uint64_t i = 0; i < runs; ++i) {
        // With 3 recorded periods, run 2 of the chunk starts at index 6.
        aggregator.AddRun(sweepRun.RunOf(c, i), chunk->Stats.data() + i * recorded.size(),
                          aggregateText);
      }
      if (!aggregateText.empty()) sink.Write(aggregateText);
      // Emptied after each write, since the same buffer serves both aggregators and the final
      // Finish.
      aggregateText.clear();
    }
    if (outcomes && (options.Aggregate || sweepPlot)) {
      const std::uint64_t runs = sweepRun.RunsOfChunk(c);
      for (std::uint64_t i = 0; i < runs; ++i) {
        outcomeAggregator.AddRun(sweepRun.RunOf(c, i), chunk->Outcomes[i], aggregateText);
      }
      if (!aggregateText.empty()) sink.Write(aggregateText);
      aggregateText.clear();
      KeepPoints(outcomeAggregator, layout, sweepPlot, result.Points);
    }
    // Counted before Release and reported after it, so workers can go on while progress runs.
    runsDone += sweepRun.RunsOfChunk(c);
    sweepRun.Release(*chunk);
    report();
  }
  aggregator.Finish(aggregateText);
  outcomeAggregator.Finish(aggregateText);
  if (!aggregateText.empty()) sink.Write(aggregateText);
  KeepPoints(outcomeAggregator, layout, sweepPlot, result.Points);
  // Moves the series out, so the aggregator must not be used after this.
  if (periodsPlot) result.Series = std::move(aggregator.Series());
  return result;
}
