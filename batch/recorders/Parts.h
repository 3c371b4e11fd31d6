// The parts the recorders fill on the threads: text with a bound, statistics with a bound,
// and run outcomes. Each on cache lines of its own (two, for the prefetcher that fetches
// pairs): a thread appending rows rewrites its string's length many times a run, and a
// neighbour's part on the same line would bounce between the cores with every append.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/engine/Recorder.h"
#include "batch/kernel/PeriodStats.h"
#include "batch/recorders/Outcome.h"

// Text: what all parts of a recorder may hold before a long run hands its rows on part by
// part, and the least each may hold (with very many threads).
constexpr std::size_t kTextInAllParts = 32 << 20, kLeastTextPerPart = 64 << 10;
// No CSV row is longer than this (a run's index, seven 32-bit numbers, a status word).
constexpr std::uint64_t kRowBytesAtMost = 160;
// The same for statistics, counted in periods.
constexpr std::size_t kStatsInAllParts = (2 << 20) / sizeof(TPeriodStats),
                      kLeastStatsPerPart = (16 << 10) / sizeof(TPeriodStats);

inline std::size_t TextPerPart(std::size_t slots) {
  return std::max(kLeastTextPerPart, kTextInAllParts / slots);
}
inline std::size_t StatsPerPart(std::size_t slots) {
  return std::max(kLeastStatsPerPart, kStatsInAllParts / slots);
}

// Rows as text, and what the run being played needs to write them.
struct alignas(128) TTextPart : TRecorderPart {
  explicit TTextPart(std::size_t bound) : Bound(bound) {}
  bool Full() const override { return Text.size() >= Bound; }
  std::size_t Bound;
  std::string Text;
  std::string Prefix;   // the run's leading columns, each followed by a comma
  TRunOutcome Outcome;  // the run's outcomes so far, for a summary
};

// A run's statistics for the periods aggregated, in run order, and where each run begins.
struct alignas(128) TStatsPart : TRecorderPart {
  explicit TStatsPart(std::size_t bound) : Bound(bound) {
    // At their largest from the start: a vector that doubles as it grows holds twice its
    // bound for a moment (pages never touched take no memory).
    Stats.reserve(bound + 1);
  }
  bool Full() const override { return Stats.size() >= Bound; }
  std::size_t Bound;
  std::vector<TPeriodStats> Stats;
  std::vector<std::pair<std::uint64_t, std::size_t>> Begun;  // (run, its first in Stats)
};

// Each run's outcomes.
struct alignas(128) TOutcomesPart : TRecorderPart {
  bool Full() const override { return false; }  // one small record a run
  std::vector<std::pair<std::uint64_t, TRunOutcome>> Runs;
  bool Playing = false;  // the last of Runs is still being played
};
