// deterrence-batch's engine against the least its work can cost: a plain loop of the same
// rules over the same runs with no output; against itself playing the model's own period;
// one thread against two; and its CSV rows in MB/s.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Paired.h"
#include "ReferencePeriod.h"
#include "batch/kernel/PeriodKernel.h"
#include "batch/output/CsvFormat.h"
#include "batch/recorders/Recorders.h"

namespace {

// Counts what the engine writes and throws it away.
struct TNullSink : TByteSink {
  std::size_t Bytes = 0;
  void Write(std::string_view bytes) override {
    Bytes += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
};

// A round's sweep: 5 configurations (0 to 20 officers) of 200 repeats, 10 periods each, from
// a seed that changes every round, so no round replays the last one's branches.
std::vector<std::string> SweepArgs(long round, const char* repeats = "200") {
  return {"--officers", "0:20:5", "--repeats", repeats,
          "--periods",  "10",     "--seed",    std::to_string(round)};
}
constexpr int kRunsPerSweep = 5 * 200;

// The floor: the same runs, seeded by the same rule, reset and played by plain loops with no
// statistics and no output; only a checksum keeps the compiler from dropping the work.
std::int64_t PlainLoop(const TBatchOptions& options) {
  const TSweep sweep(options);
  std::int64_t checksum = 0;
  for (std::uint64_t run = 0; run < sweep.Runs(); ++run) {
    const TConfig c = sweep.ConfigAt(run / sweep.Repeats());
    TRandomSource source = sweep.SourceOfRun(run);
    TProbationModel model;
    model.MinProb = c.Min;
    model.MaxProb = c.Max;
    const std::int32_t width = c.Max - c.Min + 1;  // the bench's ranges are small
    for (int k = 0; k < PopulationSize; ++k) {
      model.ViolationProb[k] = RandomBelow(source, width) + c.Min;
    }
    for (std::int32_t p = 0; p < options.Periods; ++p) {
      ReferencePeriod(model, source, c.Officers, c.CaughtChange, c.NotCaughtChange);
      checksum += model.OfficersLeft;
    }
  }
  return checksum;
}

const std::atomic<bool> kNeverStop{false};

// The engine's period as it was before the kernels: the model's reset, RunPeriod and
// MeasurePeriod, one after the other.
void ModelReset(TProbationModel& model, TRandomSource& source, std::int32_t min, std::int32_t max) {
  ResetModel(model, source, min, max);
}
TPeriodStats ModelPeriod(TProbationModel& model, TRandomSource& source, std::int32_t officers,
                         std::int32_t caught, std::int32_t notCaught) {
  RunPeriod(model, source, officers, caught, notCaught);
  return MeasurePeriod(model);
}
const TPeriodKernel kModelPeriod{TKernelKind::Portable, "the model's RunPeriod", ModelReset,
                                 ModelPeriod};

// The same sweep with the best kernel against the model's period: what the kernel gives the
// engine's per-run rows (the rows are formatted alike on both sides, so the gain from the
// faster formatting is not in the figure).
void BM_BatchRowsKernelVsModel(benchmark::State& state) {
  TBatchOptions options;
  TNullSink sink;
  const TPeriodKernel& best = BestKernel();
  TPairedResult r = RunPaired(
      state,
      std::string("deterrence-batch engine, per-run CSV rows to a null sink, 1 thread, kernel ") +
          best.Name + " / the same engine playing the model's RunPeriod",
      0.25, 1, [&](long round) { options = ParseOptions(SweepArgs(round)); },
      [&](int) {
        SetActiveKernel(best);
        RunSweep(options, 1, sink, kNeverStop, false);
      },
      [&](int) {
        SetActiveKernel(kModelPeriod);
        RunSweep(options, 1, sink, kNeverStop, false);
      });
  SetActiveKernel(best);
  char detail[64];
  std::snprintf(detail, sizeof detail, "(%.1fx as fast; target 4x)", 1 / r.Ratio);
  r.Detail = detail;
  RecordPaired(r);
}
BENCHMARK(BM_BatchRowsKernelVsModel)->UseManualTime();

void EngineVsPlainLoop(benchmark::State& state, bool aggregate) {
  std::vector<TBatchOptions> options(1);
  TNullSink sink;
  const char* name = aggregate
                         ? "deterrence-batch engine --aggregate to a null sink, 1 thread / the "
                           "same runs in a plain loop without output"
                         : "deterrence-batch engine, per-run CSV rows to a null sink, 1 thread / "
                           "the same runs in a plain loop without output";
  std::vector<std::string> extra =
      aggregate ? std::vector<std::string>{"--aggregate"} : std::vector<std::string>{};
  TPairedResult r = RunPaired(
      state, name, 1.3, 1,
      [&](long round) {
        std::vector<std::string> args = SweepArgs(round);
        args.insert(args.end(), extra.begin(), extra.end());
        options[0] = ParseOptions(args);
      },
      [&](int) { RunSweep(options[0], 1, sink, kNeverStop, false); },
      [&](int) { benchmark::DoNotOptimize(PlainLoop(options[0])); });
  char detail[96];
  std::snprintf(detail, sizeof detail, "(%d runs of 10 periods a sweep)", kRunsPerSweep);
  r.Detail = detail;
  RecordPaired(r);
}

void BM_BatchEngineRows(benchmark::State& state) { EngineVsPlainLoop(state, false); }
BENCHMARK(BM_BatchEngineRows)->UseManualTime();
void BM_BatchEngineAggregate(benchmark::State& state) { EngineVsPlainLoop(state, true); }
BENCHMARK(BM_BatchEngineAggregate)->UseManualTime();

// Two threads against one on a sweep twenty times as large (20,000 runs, some 20 ms on one
// thread with the kernel: long enough that starting a thread is not the figure).
void BM_BatchTwoThreads(benchmark::State& state) {
  TBatchOptions options;
  TNullSink sink;
  TPairedResult r = RunPaired(
      state,
      "deterrence-batch engine, 2 threads / 1 thread, 20000 runs of 10 periods, per-run rows",
      1 / 1.8, 1, [&](long round) { options = ParseOptions(SweepArgs(round, "4000")); },
      [&](int) { RunSweep(options, 2, sink, kNeverStop, false); },
      [&](int) { RunSweep(options, 1, sink, kNeverStop, false); });
  char detail[64];
  std::snprintf(detail, sizeof detail, "(speed-up %.2fx; target ratio 1/1.8)", 1 / r.Ratio);
  r.Detail = detail;
  RecordPaired(r);
}
BENCHMARK(BM_BatchTwoThreads)->UseManualTime();

// Formatting the per-run rows alone, from the statistics of real runs, against copying the
// same bytes (context): the MB/s is the figure.
void BM_BatchCsvRows(benchmark::State& state) {
  const TBatchOptions options = ParseOptions(SweepArgs(1));
  const TSweep sweep(options);
  std::vector<TPeriodStats> stats;
  std::vector<std::string> prefixes;
  for (std::uint64_t run = 0; run < sweep.Runs(); ++run) {
    const TConfig c = sweep.ConfigAt(run / sweep.Repeats());
    std::string prefix;
    for (std::int64_t v :
         {static_cast<std::int64_t>(run), std::int64_t{c.Min}, std::int64_t{c.Max},
          std::int64_t{c.Officers}, std::int64_t{c.CaughtChange}, std::int64_t{c.NotCaughtChange},
          static_cast<std::int64_t>(run % sweep.Repeats())}) {
      AppendInt(prefix, v);
      prefix += ',';
    }
    prefixes.push_back(prefix);
    PlayRun(
        c, sweep.SourceOfRun(run), options.Periods,
        [&](std::int32_t, const TProbationModel&, const TPeriodStats& s) { stats.push_back(s); });
  }
  std::string formatted;
  for (std::size_t i = 0; i < stats.size(); ++i) {
    AppendPeriodRow(formatted, prefixes[i / 10], static_cast<std::int32_t>(i % 10 + 1), stats[i]);
  }
  std::string out;
  out.reserve(formatted.size());
  TPairedResult r = RunPaired(
      state, "CSV rows formatted (std::to_chars) / the same bytes copied (context)", 0, 1,
      [&](long) { out.clear(); },
      [&](int) {
        out.clear();
        for (std::size_t i = 0; i < stats.size(); ++i) {
          AppendPeriodRow(out, prefixes[i / 10], static_cast<std::int32_t>(i % 10 + 1), stats[i]);
        }
        benchmark::DoNotOptimize(out.data());
      },
      [&](int) {
        out.assign(formatted);
        benchmark::DoNotOptimize(out.data());
      });
  char detail[96];
  std::snprintf(detail, sizeof detail, "(%.0f MB/s formatted; target >= 1000 MB/s)",
                static_cast<double>(formatted.size()) / r.SubjectNs * 1e3);
  r.Detail = detail;
  RecordPaired(r);
}
BENCHMARK(BM_BatchCsvRows)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksAndTable(argc, argv); }
