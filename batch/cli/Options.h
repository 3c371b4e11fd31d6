// The command line of deterrence-batch: the settings to sweep, the runs and the outputs.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/cli/OptionError.h"
#include "batch/cli/Record.h"
#include "batch/cli/ValueList.h"

// The most runs one sweep may hold: a run's index and the seed share one 64-bit word (see
// Sweep.h).
constexpr std::uint64_t MaxRuns = std::uint64_t{1} << 32;
// The most periods one run may play. A run's rows and statistics reach the output in parts
// as it plays, so memory does not bound it; what does is --aggregate, which keeps running
// sums for every recorded period of a configuration (80 bytes each: 80 MB at this limit).
constexpr std::int32_t MaxPeriods = 1000000;
constexpr int MaxThreads = 1024;
// The most configurations a chart draws as lines over the periods; a larger sweep is drawn
// as its outcome against the swept setting.
constexpr std::uint64_t MaxPlotLines = 10;

enum class TPlotKind { Auto, Periods, Sweep };
enum class TBand { Sd, Ci };  // one standard deviation, or the 95 % interval of the mean

struct TBatchOptions {
  // The window's defaults.
  TValueList Min{5}, Max{95}, Officers{5}, CaughtChange{10}, NotCaughtChange{5};
  std::int32_t Periods = 10;
  std::int32_t Repeats = 1;
  std::optional<std::uint32_t> Seed;  // the number read, as a 32-bit pattern
  bool Aggregate = false;
  bool Cells = false;
  std::string Output;  // empty: standard output
  std::string Plot;    // empty: no plot
  int Threads = 0;     // 0: one per core
  std::uint32_t ShardIndex = 0, ShardCount = 1;
  bool Help = false, Version = false;

  // What is written (OutputOptions.cpp).
  TRecord Record;            // the periods the rows report
  bool RecordGiven = false;  // --record was on the command line
  bool Summary = false;      // one row of outcomes per run (or configuration)
  std::optional<std::int32_t> DeterredAt;
  std::string Metadata;                      // empty: beside --output, if a regular file
  TPlotKind PlotKind = TPlotKind::Auto;      // resolved by ParseOptions when --plot is given
  std::optional<TBand> Band;                 // empty: sd over periods, ci over a sweep
  std::vector<std::string> Args;             // the arguments as given, for the provenance
  std::map<std::string, std::string> Given;  // each option's value as given
};

// Reads the arguments after the program's name. Throws TOptionError.
TBatchOptions ParseOptions(const std::vector<std::string>& args);

// Reads one of the options on what is written (--record, --summary, --deterred-at,
// --metadata, --plot-kind, --band); false when `option` is none of them. flag() throws when
// a value was given to an option that takes none; value() reads the option's value.
bool ReadOutputOption(const std::string& option, const std::function<void()>& flag,
                      const std::function<std::string()>& value, TBatchOptions& options);
// Checks those options against the rest once all are read, and settles the plot's kind.
void CheckOutputOptions(TBatchOptions& options);

// The text of --help.
std::string UsageText();
