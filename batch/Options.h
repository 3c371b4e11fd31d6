// The command line of deterrence-batch: the settings to sweep, the runs and the outputs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OptionError.h"
#include "ValueList.h"

// The most runs one sweep may hold: a run's index and the seed share one 64-bit word (see
// Sweep.h).
constexpr std::uint64_t MaxRuns = std::uint64_t{1} << 32;
// The most periods one run may play: a run's rows are built whole before they are written.
constexpr std::int32_t MaxPeriods = 1000000;
constexpr int MaxThreads = 1024;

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
};

// Reads the arguments after the program's name. Throws TOptionError.
TBatchOptions ParseOptions(const std::vector<std::string>& args);

// The text of --help.
std::string UsageText();
