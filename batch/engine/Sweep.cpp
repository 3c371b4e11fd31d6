// The sweep's order, the seed rule and the shards.
#include "batch/engine/Sweep.h"

// Keeps a reference to the options, so they must outlive the sweep.
TSweep::TSweep(const TBatchOptions& options)
    : options_(options),
      configs_(options.Min.Count() * options.Max.Count() * options.Officers.Count() *
               options.CaughtChange.Count() * options.NotCaughtChange.Count()),
      repeats_(static_cast<std::uint64_t>(options.Repeats)) {}

TConfig TSweep::ConfigAt(std::uint64_t config) const {
  TConfig c{};
  // Takes the lowest mixed-radix digit off config, so the order of the calls below sets which list
  // varies fastest. With lists of 2 and 3 values first, config 5 picks indices 1 and 2. An empty
  // list would divide by zero.
  const auto take = [&config](const TValueList& list) {
    const std::uint64_t n = list.Count();
    const std::int32_t value = list.At(config % n);
    config /= n;
    return value;
  };
  c.NotCaughtChange = take(options_.NotCaughtChange);
  c.CaughtChange = take(options_.CaughtChange);
  c.Officers = take(options_.Officers);
  c.Max = take(options_.Max);
  c.Min = take(options_.Min);
  return c;
}

TRandomSource TSweep::SourceOfRun(std::uint64_t run) const {
  if (!options_.Seed && run == 0) return StartRandomSource();
  const std::uint64_t seed = options_.Seed.value_or(0);
  return TRandomSource{SplitMix64(seed << 32 | run)};
}

TShard::TShard(const TSweep& sweep, const TBatchOptions& options)
    : index_(options.ShardIndex),
      count_(options.ShardCount),
      runsPerUnit_(options.Aggregate ? sweep.Repeats() : 1) {
  const std::uint64_t all = options.Aggregate ? sweep.Configs() : sweep.Runs();
  // Rounds up the units from index_ on: of 10, shard 1 of 3 plays 1, 4 and 7, (10 - 1 + 2) / 3 =
  // 3. The test comes first because all - index_ is unsigned.
  units_ = runsPerUnit_ == 0 || all <= index_ ? 0 : (all - index_ + count_ - 1) / count_;
}
