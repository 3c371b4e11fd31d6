// Fuzzes deterrence-batch's command line: any arguments either give options that keep their
// invariants (lists with values, a sweep that can be indexed, a valid shard) or one
// TOptionError of one line that names the option. Anything else escaping, a broken
// invariant or undefined behaviour stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/chart/SweepPlot.h"
#include "batch/cli/Options.h"
#include "batch/engine/Sweep.h"
#include "batch/output/Metadata.h"
#include "batch/recorders/Recorders.h"

namespace {

[[noreturn]] void Broken(const char* rule) {
  std::fprintf(stderr, "Batch options broke: %s\n", rule);
  __builtin_trap();
}

void Check(bool ok, const char* rule) {
  if (!ok) Broken(rule);
}

}  // namespace

// The input is the argument list, one argument per line ('\n' separated).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) args.clear();

  TBatchOptions options;
  try {
    options = ParseOptions(args);
  } catch (const TOptionError& error) {
    const std::string message = error.what();
    Check(!message.empty() && message.find('\n') == std::string::npos, "an error is one line");
    Check(message[0] == '-' || message[0] == '\'', "an error starts with the option or the text");
    return 0;
  }
  if (options.Help || options.Version) return 0;

  for (const TValueList* list : {&options.Min, &options.Max, &options.Officers,
                                 &options.CaughtChange, &options.NotCaughtChange}) {
    Check(list->Count() >= 1, "every setting has a value");
    list->At(0);
    list->At(list->Count() - 1);
  }
  Check(options.Periods >= 0 && options.Periods <= MaxPeriods, "periods within bounds");
  Check(options.Repeats >= 0, "repeats not negative");
  Check(options.ShardIndex < options.ShardCount, "shard index below the count");
  Check(options.Threads >= 0 && options.Threads <= MaxThreads, "threads within bounds");
  Check(!(options.Aggregate && options.Cells), "not both --aggregate and --cells");
  Check(options.Output != "-", "'-' for --output is read as standard output");
  Check(!(options.Output.empty() && options.Plot == "-"), "one output on standard output");
  // An option with a value given again is refused, whatever was accepted the first time.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--periods" || args[i] == "--output" || args[i] == "--seed") {
      std::vector<std::string> twice = args;
      twice.insert(twice.end(), {args[i], args[i + 1]});
      try {
        ParseOptions(twice);
        Broken("a repeated option was accepted");
      } catch (const TOptionError&) {
      }
      break;
    }
  }
  Check(!(options.Summary && options.Cells), "not both --summary and --cells");
  Check(!options.DeterredAt ||
            (options.Summary && *options.DeterredAt >= 0 && *options.DeterredAt <= PopulationSize),
        "--deterred-at within bounds and with --summary");

  // The recorded periods are in order, each once, and within the run.
  const std::int32_t periods = std::min<std::int32_t>(options.Periods, 5000);
  const std::vector<std::int32_t> recorded = options.Record.Periods(periods);
  Check(recorded.size() == options.Record.Count(periods), "the count matches the list");
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    Check(recorded[i] >= 0 && recorded[i] <= periods, "a recorded period is in the run");
    Check(i == 0 || recorded[i - 1] < recorded[i], "recorded periods in order, each once");
  }
  Check(TRecord::Parse(options.Record.Text()).Periods(periods) == recorded,
        "the record's text reads back as the same periods");

  // The chart's kind is settled, and a sweep chart keeps a bounded set of configurations.
  if (!options.Plot.empty()) {
    Check(options.PlotKind != TPlotKind::Auto, "the plot's kind is settled");
    if (options.PlotKind == TPlotKind::Sweep) {
      const TSweepLayout layout = TSweepLayout::Of(options);
      Check(layout.X >= 0 && layout.X != layout.Line, "a sweep chart has an axis");
      Check(layout.Counts[layout.X] / layout.XStride <= MaxSweepPoints, "points bounded");
      Check(layout.Line < 0 || layout.Counts[layout.Line] / layout.LineStride <= MaxSweepLines,
            "lines bounded");
      Check(layout.Keeps(0), "the first configuration is drawn");
    }
  }

  // The provenance is written for any options, and names every column of the header.
  TProvenance provenance;
  provenance.Program = "deterrence-batch";
  const std::string metadata = TableMetadata(options, provenance, "out.csv", 0);
  Check(!metadata.empty() && metadata.front() == '{' && metadata.back() == '\n',
        "the metadata is one JSON object");
  Check(Caption(options).find('\n') == std::string::npos, "the caption is one line");

  const TSweep sweep(options);
  Check(sweep.Runs() <= MaxRuns, "the sweep can be indexed");
  if (sweep.Configs() > 0) {
    // The last configuration decodes back into the last value of every list.
    const TConfig last = sweep.ConfigAt(sweep.Configs() - 1);
    Check(
        last.Min == options.Min.At(options.Min.Count() - 1) &&
            last.NotCaughtChange == options.NotCaughtChange.At(options.NotCaughtChange.Count() - 1),
        "the last configuration holds the last values");
  }
  if (sweep.Runs() > 0) sweep.SourceOfRun(sweep.Runs() - 1);
  const TShard shard(sweep, options);
  if (shard.Runs() > 0) {
    Check(shard.RunAt(shard.Runs() - 1) < sweep.Runs(), "a shard's runs are in the sweep");
    Check(shard.RunAt(0) % options.ShardCount == options.ShardIndex ||
              (options.Aggregate &&
               shard.RunAt(0) / sweep.Repeats() % options.ShardCount == options.ShardIndex),
          "a shard starts at its own index");
  }
  return 0;
}
