// Worker threads and the calling thread fill a ring of chunks, and the calling thread (the
// writer) hands them to the recorders in order: with N threads, N - 1 workers, so that no
// thread waits on a core that the others need, and the writer fills a chunk itself rather
// than sleep until one is ready.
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

namespace {

// A chunk is consecutive runs of the shard, about this many rows (one run at least; the
// recorders say how many rows a run makes), and
// small enough that a sweep has this many chunks per thread, so that the threads finish
// close together.
constexpr std::uint64_t kRowsPerChunk = 1024;
constexpr std::uint64_t kChunksPerThread = 16;

// Each chunk on cache lines of its own (two, for the prefetcher that fetches pairs); its
// recorders' parts are allocated apart, each on lines of its own (recorders/Parts.h).
struct alignas(128) TChunk {
  std::vector<std::unique_ptr<TRecorderPart>> Parts;  // one for each recorder, in their order
  std::uint64_t Work = 0;                             // periods played whose results are held
  bool Ready = false;
  bool Partial = false;  // with Ready: the parts hold a first part of the chunk, more follow
};

// Thrown inside a run when the sweep stops: the run is not finished.
struct TStopped {};

// Called by the writer between the periods of a chunk it fills itself.
using TPartFn = std::function<void(TChunk&)>;

class TSweepRun {
 public:
  TSweepRun(const TBatchOptions& options, int threads, const std::vector<TRecorder*>& recorders,
            const std::atomic<bool>& stop)
      : o_(options),
        sweep_(options),
        shard_(sweep_, options),
        stop_(stop),
        recorders_(recorders),
        slots_(static_cast<std::size_t>(threads) * 2 + 2) {
    std::uint64_t rowsPerRun = 1;
    for (TRecorder* r : recorders_) {
      rowsPerRun = std::max(rowsPerRun, r->RowsPerRun());
      fromReset_ = fromReset_ || r->WantsReset();
    }
    const std::uint64_t share =
        shard_.Runs() / (static_cast<std::uint64_t>(threads) * kChunksPerThread);
    runsPerChunk_ = std::max<std::uint64_t>(1, std::min(kRowsPerChunk / rowsPerRun, share));
    chunks_ = (shard_.Runs() + runsPerChunk_ - 1) / runsPerChunk_;
    for (TChunk& chunk : slots_) {
      for (TRecorder* r : recorders_) chunk.Parts.push_back(r->NewPart(slots_.size()));
    }
    for (TRecorder* r : recorders_) longRuns_ = longRuns_ || r->LongRuns(runsPerChunk_);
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
  // it writes next, handing its parts to writeHere as they fill, or, when a chunk stays
  // within the recorders' bounds, a later one. Otherwise it waits at most about 0.1 s at a time,
  // calling idle() between waits.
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
    chunk.Work = 0;
    {
      std::lock_guard lock(mutex_);
      chunk.Ready = false;
      ++written_;
    }
    slotFree_.notify_all();
  }

  // A first part of a chunk is taken: its worker goes on with the run.
  void ReleasePart(TChunk& chunk) {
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
    const std::size_t n = recorders_.size();
    for (std::uint64_t i = 0; i < runs; ++i) {
      if (stop_.load(std::memory_order_relaxed)) return;
      TRunInfo info;
      info.Run = RunOf(c, i);
      info.Config = info.Run / sweep_.Repeats();
      info.Repeat = info.Run % sweep_.Repeats();
      info.Settings = sweep_.ConfigAt(info.Config);
      for (std::size_t r = 0; r < n; ++r) recorders_[r]->BeginRun(*chunk.Parts[r], info);
      PlayRun(
          info.Settings, sweep_.SourceOfRun(info.Run), o_.Periods,
          [&](std::int32_t period, const TProbationModel& model, const TPeriodStats& s) {
            if (period > 0) {
              BetweenPeriods(chunk, here);
              ++chunk.Work;
            }
            for (std::size_t r = 0; r < n; ++r) {
              recorders_[r]->Period(*chunk.Parts[r], period, model, s);
            }
          },
          fromReset_);
      for (std::size_t r = 0; r < n; ++r) recorders_[r]->EndRun(*chunk.Parts[r]);
      if (o_.Periods == 0) ++chunk.Work;
    }
  }

  bool Full(const TChunk& chunk) const {
    for (const auto& part : chunk.Parts) {
      if (part->Full()) return true;
    }
    return false;
  }

  // Inside a run: stops when asked, and keeps the chunk's parts within their bounds by
  // handing what they hold to the writer. On the writer itself, here() takes it (or, for a
  // later chunk than the one written next, only draws the progress) and is also called
  // every 1024 periods, so that the progress moves however long the run.
  void BetweenPeriods(TChunk& chunk, const TPartFn* here) {
    if (stop_.load(std::memory_order_relaxed)) throw TStopped{};
    if (here) {
      if (Full(chunk) || ++periodsHere_ % 1024 == 0) (*here)(chunk);
      return;
    }
    if (!Full(chunk)) return;
    std::unique_lock lock(mutex_);
    chunk.Partial = chunk.Ready = true;
    ready_.notify_one();
    slotFree_.wait(lock, [&] { return quit_ || !chunk.Ready; });
    if (quit_) throw TStopped{};
  }

  const TBatchOptions& o_;
  TSweep sweep_;
  TShard shard_;
  const std::atomic<bool>& stop_;
  const std::vector<TRecorder*>& recorders_;
  bool fromReset_ = false;  // a recorder wants period 0
  std::uint64_t runsPerChunk_ = 1, chunks_ = 0;
  bool longRuns_ = false;          // a chunk's results may pass a bound: the writer fills no
                                   // chunk but the one it writes next
  std::uint64_t periodsHere_ = 0;  // periods the writer has played itself

  std::mutex mutex_;
  std::condition_variable ready_, slotFree_;
  std::vector<TChunk> slots_;
  std::uint64_t next_ = 0, written_ = 0;
  bool quit_ = false;
  std::exception_ptr failure_;
};

}  // namespace

bool PlaySweep(const TBatchOptions& options, int threads, const std::vector<TRecorder*>& recorders,
               const std::atomic<bool>& stop, const TProgressFn& progress) {
  TSweepRun sweepRun(options, threads, recorders, stop);
  std::vector<std::thread> workers;
  // Joins the workers on every way out, an exception from a recorder included.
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
    // --threads counts the calling thread with the workers.
    throw std::runtime_error("cannot start " + std::to_string(threads) + " threads (" +
                             error.what() + "): give fewer with --threads");
  }

  const std::uint64_t workInAll =
      sweepRun.Shard().Runs() * static_cast<std::uint64_t>(std::max(options.Periods, 1));
  std::uint64_t workDone = 0;
  const auto report = [&] {
    if (progress) progress(workDone, workInAll);
  };
  // Hands what the chunk's parts hold to their recorders.
  const auto take = [&](TChunk& chunk) {
    for (std::size_t r = 0; r < recorders.size(); ++r) recorders[r]->Take(*chunk.Parts[r]);
    workDone += chunk.Work;
  };
  const TPartFn writeHere = [&](TChunk& chunk) {
    take(chunk);
    chunk.Work = 0;
    report();
  };
  for (std::uint64_t c = 0; c < sweepRun.Chunks(); ++c) {
    TChunk* chunk = nullptr;
    while (true) {
      chunk = sweepRun.WaitFor(c, report, writeHere);
      if (!chunk || stop.load()) return false;
      if (!chunk->Partial) break;
      take(*chunk);
      sweepRun.ReleasePart(*chunk);
      report();
    }
    take(*chunk);
    sweepRun.Release(*chunk);
    report();
  }
  for (TRecorder* r : recorders) r->Finish();
  return true;
}
