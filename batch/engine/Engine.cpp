// Worker threads and the calling thread fill a ring of chunks, and the calling thread writes
// them in order: with N threads, N - 1 workers, so that no thread waits on a core that the
// others need, and the writer fills a chunk itself rather than sleep until one is ready.
#include "batch/engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "batch/chart/SweepPlot.h"
#include "batch/output/CsvFormat.h"

const char* const RunHeader =
    "run,min,max,officers,caught_change,not_caught_change,repeat,period,violated,caught,"
    "mean_prob,min_prob,max_prob\n";
const char* const CellHeader =
    "run,min,max,officers,caught_change,not_caught_change,repeat,period,probationer,status,"
    "prob\n";

namespace {

// A chunk is consecutive runs of the shard, about this many rows (one run at least), and
// small enough that a sweep has this many chunks per thread, so that the threads finish
// close together.
constexpr std::uint64_t kRowsPerChunk = 1024;
constexpr std::uint64_t kChunksPerThread = 16;
// The text all chunks may hold before a long run hands its rows on part by part, and the
// least each may hold (with very many threads); the same for the statistics of the periods
// that are aggregated.
constexpr std::size_t kTextInAllChunks = 32 << 20, kLeastTextPerChunk = 64 << 10;
constexpr std::size_t kStatsInAllChunks = (2 << 20) / sizeof(TPeriodStats),
                      kLeastStatsPerChunk = (16 << 10) / sizeof(TPeriodStats);
// No CSV row is longer than this (a run's index, seven 32-bit numbers, a status word).
constexpr std::uint64_t kRowBytesAtMost = 160;

// Each chunk on cache lines of its own (two, for the prefetcher that fetches pairs): a thread
// appending rows rewrites its string's length many times a run, and a neighbour's slot on the
// same line would bounce between the cores with every append.
struct alignas(128) TChunk {
  std::string Text;
  std::vector<TPeriodStats> Stats;    // runs x aggregated periods, in run order
  std::vector<TRunOutcome> Outcomes;  // one per run, when outcomes are kept
  std::uint64_t Work = 0;             // periods played whose rows are in Text
  bool Ready = false;
  bool Partial = false;  // with Ready: Text and Stats are a first part, more follow
};

// Thrown inside a run when the sweep stops: the run is not finished.
struct TStopped {};

// Called by the writer between the periods of a chunk it fills itself.
using TPartFn = std::function<void(TChunk&)>;

class TSweepRun {
 public:
  // aggregated: the periods whose statistics are handed to the writer, in increasing order.
  TSweepRun(const TBatchOptions& options, int threads, const std::atomic<bool>& stop,
            const std::vector<std::int32_t>& aggregated, bool outcomes)
      : o_(options),
        sweep_(options),
        shard_(sweep_, options),
        stop_(stop),
        aggregate_(!aggregated.empty()),
        outcomes_(outcomes),
        aggregated_(static_cast<std::size_t>(options.Periods) + 1),
        slots_(static_cast<std::size_t>(threads) * 2 + 2),
        textPerChunk_(std::max(kLeastTextPerChunk, kTextInAllChunks / slots_.size())),
        statsPerChunk_(std::max(kLeastStatsPerChunk, kStatsInAllChunks / slots_.size())) {
    for (std::int32_t p : aggregated) aggregated_[static_cast<std::size_t>(p)] = true;
    const std::uint64_t rowsPerRun = options.Summary ? 1
                                                     : options.Record.Count(options.Periods) *
                                                           (options.Cells ? PopulationSize : 1);
    const std::uint64_t share =
        shard_.Runs() / (static_cast<std::uint64_t>(threads) * kChunksPerThread);
    runsPerChunk_ = std::max<std::uint64_t>(
        1, std::min(kRowsPerChunk / std::max<std::uint64_t>(1, rowsPerRun), share));
    chunks_ = (shard_.Runs() + runsPerChunk_ - 1) / runsPerChunk_;
    longRuns_ = runsPerChunk_ * rowsPerRun * kRowBytesAtMost > textPerChunk_ ||
                runsPerChunk_ * aggregated.size() > statsPerChunk_;
    // Each chunk's statistics at their largest from the start: a vector that doubles as it
    // grows holds twice its bound for a moment.
    const std::size_t statsAtMost =
        std::min<std::uint64_t>(runsPerChunk_ * aggregated.size(), statsPerChunk_ + 1);
    for (TChunk& chunk : slots_) chunk.Stats.reserve(statsAtMost);
  }

  const TSweep& Sweep() const { return sweep_; }
  const TShard& Shard() const { return shard_; }
  std::uint64_t Chunks() const { return chunks_; }
  std::uint64_t RunsOfChunk(std::uint64_t c) const {
    const std::uint64_t first = c * runsPerChunk_;
    return std::min(first + runsPerChunk_, shard_.Runs()) - first;
  }

  // The i-th run of chunk c.
  std::uint64_t RunOf(std::uint64_t c, std::uint64_t i) const {
    return shard_.RunAt(c * runsPerChunk_ + i);
  }

  void Work() {
    try {
      while (true) {
        std::uint64_t c;
        {
          std::unique_lock lock(mutex_);
          slotFree_.wait(
              lock, [&] { return quit_ || next_ >= chunks_ || next_ < written_ + slots_.size(); });
          if (quit_ || next_ >= chunks_) return;
          c = next_++;
        }
        TChunk& chunk = slots_[c % slots_.size()];
        Fill(c, chunk, nullptr);
        {
          std::lock_guard lock(mutex_);
          chunk.Ready = true;
        }
        ready_.notify_one();
      }
    } catch (const TStopped&) {
      // The writer sees the stop itself.
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      quit_ = true;
      ready_.notify_all();
      slotFree_.notify_all();
    }
  }

  // The chunk c for the writer (or its next part), or nullptr once stopped. Until it is
  // ready the writer fills the next chunk nobody has taken, if the ring has room: the chunk
  // it writes next, handing its rows to writeHere part by part, or, when a chunk's rows stay
  // within the bound, a later one. Otherwise it waits at most about 0.1 s at a time, calling
  // idle() between waits.
  template <class Idle>
  TChunk* WaitFor(std::uint64_t c, Idle idle, const TPartFn& writeHere) {
    TChunk& chunk = slots_[c % slots_.size()];
    std::unique_lock lock(mutex_);
    while (!chunk.Ready) {
      if (failure_) std::rethrow_exception(failure_);
      if (quit_ || stop_.load()) return nullptr;
      if (next_ < chunks_ && next_ < written_ + slots_.size() && (next_ == c || !longRuns_)) {
        const std::uint64_t d = next_++;
        TChunk& other = slots_[d % slots_.size()];
        lock.unlock();
        // Filling a later chunk, the writer still reports at least every 0.1 s.
        auto last = std::chrono::steady_clock::now();
        const TPartFn aside = [&](TChunk&) {
          const auto now = std::chrono::steady_clock::now();
          if (now - last < std::chrono::milliseconds(100)) return;
          last = now;
          idle();
        };
        try {
          Fill(d, other, d == c ? &writeHere : &aside);
        } catch (const TStopped&) {
          return nullptr;
        }
        lock.lock();
        other.Ready = true;
        continue;
      }
      ready_.wait_for(lock, std::chrono::milliseconds(100));
      lock.unlock();
      idle();
      lock.lock();
    }
    return &chunk;
  }

  void Release(TChunk& chunk) {
    chunk.Text.clear();
    chunk.Stats.clear();
    chunk.Outcomes.clear();
    chunk.Work = 0;
    {
      std::lock_guard lock(mutex_);
      chunk.Ready = false;
      ++written_;
    }
    slotFree_.notify_all();
  }

  // A part of a chunk's rows is written: its worker goes on with the run.
  void ReleasePart(TChunk& chunk) {
    chunk.Text.clear();
    chunk.Stats.clear();
    chunk.Work = 0;
    {
      std::lock_guard lock(mutex_);
      chunk.Ready = false;
      chunk.Partial = false;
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
  // Fills chunk c: on a worker, here is nullptr; on the writer, here is called between
  // periods (see BetweenPeriods).
  void Fill(std::uint64_t c, TChunk& chunk, const TPartFn* here) {
    const std::uint64_t runs = RunsOfChunk(c);
    std::string prefix;
    for (std::uint64_t i = 0; i < runs; ++i) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const std::uint64_t run = RunOf(c, i);
      const TConfig config = sweep_.ConfigAt(run / sweep_.Repeats());
      prefix.clear();
      AppendRowLead(prefix, run, config, run % sweep_.Repeats());
      TRunOutcome outcome;
      PlayRun(
          config, sweep_.SourceOfRun(run), o_.Periods,
          [&](std::int32_t period, const TProbationModel& model, const TPeriodStats& s) {
            if (period > 0) {
              BetweenPeriods(chunk, here);
              ++chunk.Work;
              if (outcomes_) outcome.Add(period, s, o_.DeterredAt);
            }
            if (aggregate_ && aggregated_[static_cast<std::size_t>(period)]) {
              chunk.Stats.push_back(s);
            }
            if (o_.Aggregate || o_.Summary || !o_.Record.Has(period, o_.Periods)) return;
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
      if (o_.Periods == 0) ++chunk.Work;
    }
  }

  // Inside a run: stops when asked, and keeps the chunk's text and statistics within their
  // bounds by handing those so far to the writer. On the writer itself, here() takes them (or, for
  // a later chunk than the one written next, only draws the progress) and is also called every 1024
  // periods, so that the progress moves however long the run.
  void BetweenPeriods(TChunk& chunk, const TPartFn* here) {
    if (stop_.load(std::memory_order_relaxed)) throw TStopped{};
    const bool full = chunk.Text.size() >= textPerChunk_ || chunk.Stats.size() >= statsPerChunk_;
    if (here) {
      if (full || ++periodsHere_ % 1024 == 0) (*here)(chunk);
      return;
    }
    if (!full) return;
    std::unique_lock lock(mutex_);
    chunk.Partial = chunk.Ready = true;
    ready_.notify_one();
    slotFree_.wait(lock, [&] { return quit_ || !chunk.Ready; });
    if (quit_) throw TStopped{};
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
      out += kStatus[model.ProbationerStatus[k]];
      out += ',';
      AppendInt(out, model.ViolationProb[k]);
      out += '\n';
    }
  }

  const TBatchOptions& o_;
  TSweep sweep_;
  TShard shard_;
  const std::atomic<bool>& stop_;
  bool aggregate_, outcomes_;
  std::vector<bool> aggregated_;  // by period: its statistics go into the chunk
  std::uint64_t runsPerChunk_ = 1, chunks_ = 0;
  bool longRuns_ = false;          // a chunk's rows may pass the bound: the writer fills no
                                   // chunk but the one it writes next
  std::uint64_t periodsHere_ = 0;  // periods the writer has played itself

  std::mutex mutex_;
  std::condition_variable ready_, slotFree_;
  std::vector<TChunk> slots_;
  std::size_t textPerChunk_, statsPerChunk_;
  std::uint64_t next_ = 0, written_ = 0;
  bool quit_ = false;
  std::exception_ptr failure_;
};

// The configurations just finished that the sweep chart draws; the others are dropped, so
// the chart holds a bounded number of points whatever the sweep.
void KeepPoints(TOutcomeAggregator& aggregator, const TSweepLayout& layout, bool sweepPlot,
                std::vector<TConfigOutcome>& points) {
  for (TConfigOutcome& c : aggregator.TakeFinished()) {
    if (sweepPlot && layout.Keeps(c.Config)) points.push_back(c);
  }
}

}  // namespace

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
  // Statistics per aggregated period, or outcomes per run, for the rows and the plot.
  const bool aggregateRows = options.Aggregate && !options.Summary;
  const bool aggregate = aggregateRows || periodsPlot;
  const bool outcomes = options.Summary || sweepPlot;
  // Their sums take memory per period aggregated: every recorded period for the rows, only
  // those drawn for the chart alone.
  std::vector<std::int32_t> aggregated;
  std::size_t seriesStride = 0;
  if (aggregate) {
    aggregated = options.Record.Periods(options.Periods);
    if (periodsPlot) seriesStride = SeriesStride(aggregated);
    if (!aggregateRows) {
      aggregated = DrawnPeriods(aggregated);
      seriesStride = 1;
    }
  }
  TSweepRun sweepRun(options, threads, stop, aggregated, outcomes);
  const TSweep& sweep = sweepRun.Sweep();
  sink.Write(CsvHeader(options));
  TAggregator aggregator(sweep, aggregated, aggregateRows ? &sink : nullptr, seriesStride);
  const bool deterred = options.DeterredAt.has_value();
  TOutcomeAggregator outcomeAggregator(sweep, options.Periods, deterred,
                                       options.Aggregate && options.Summary);
  const TSweepLayout layout = TSweepLayout::Of(options);

  std::vector<std::thread> workers;
  // Joins the workers on every way out, an exception from the sink included.
  struct TJoin {
    TSweepRun& run;
    std::vector<std::thread>& workers;
    ~TJoin() {
      run.Quit();
      for (std::thread& t : workers) t.join();
    }
  } join{sweepRun, workers};
  try {
    for (int t = 1; t < threads; ++t) workers.emplace_back([&sweepRun] { sweepRun.Work(); });
  } catch (const std::system_error& error) {
    throw std::runtime_error("cannot start " + std::to_string(threads) + " worker threads (" +
                             error.what() + "): give fewer with --threads");
  }

  const std::uint64_t workInAll =
      sweepRun.Shard().Runs() * static_cast<std::uint64_t>(std::max(options.Periods, 1));
  std::uint64_t workDone = 0;
  const auto report = [&] {
    if (progress) progress(workDone, workInAll);
  };
  // Where the chunk written now stands in its statistics: its run, and the aggregated
  // period of that run that comes next.
  std::uint64_t chunkNow = 0, runInChunk = 0;
  std::size_t periodInRun = 0;
  const std::size_t periodsPerRun = aggregated.size();
  // Hands the chunk's text so far to the sink and its statistics so far to the aggregator.
  const auto take = [&](TChunk& chunk) {
    if (!chunk.Text.empty()) sink.Write(chunk.Text);
    const TPeriodStats* stats = chunk.Stats.data();
    std::size_t left = chunk.Stats.size();
    while (left > 0) {
      if (periodInRun == 0) aggregator.BeginRun(sweepRun.RunOf(chunkNow, runInChunk));
      const std::size_t n = std::min(left, periodsPerRun - periodInRun);
      aggregator.Add(periodInRun, stats, n);
      stats += n;
      left -= n;
      periodInRun += n;
      if (periodInRun == periodsPerRun) {
        periodInRun = 0;
        ++runInChunk;
      }
    }
    workDone += chunk.Work;
  };
  const TPartFn writeHere = [&](TChunk& chunk) {
    take(chunk);
    chunk.Text.clear();
    chunk.Stats.clear();
    chunk.Work = 0;
    report();
  };
  std::string aggregateText;
  TSweepResult result;
  for (std::uint64_t c = 0; c < sweepRun.Chunks(); ++c) {
    chunkNow = c;
    runInChunk = 0;
    periodInRun = 0;
    TChunk* chunk = nullptr;
    while (true) {
      chunk = sweepRun.WaitFor(c, report, writeHere);
      if (!chunk || stop.load()) {
        result.Interrupted = true;
        return result;
      }
      if (!chunk->Partial) break;
      take(*chunk);
      sweepRun.ReleasePart(*chunk);
      report();
    }
    take(*chunk);
    // Runs with no period aggregated still count in their configuration.
    if (aggregate && periodsPerRun == 0) {
      for (; runInChunk < sweepRun.RunsOfChunk(c); ++runInChunk) {
        aggregator.BeginRun(sweepRun.RunOf(c, runInChunk));
      }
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
    sweepRun.Release(*chunk);
    report();
  }
  aggregator.Finish();
  outcomeAggregator.Finish(aggregateText);
  if (!aggregateText.empty()) sink.Write(aggregateText);
  KeepPoints(outcomeAggregator, layout, sweepPlot, result.Points);
  if (periodsPlot) result.Series = std::move(aggregator.Series());
  return result;
}
