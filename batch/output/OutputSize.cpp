// The CSV's size from the sweep's shape: rows times the length of a middle row.
#include "batch/output/OutputSize.h"

#include <algorithm>
#include <limits>
#include <string>

#include "batch/engine/Sweep.h"
#include "batch/output/Columns.h"
#include "batch/output/CsvFormat.h"

namespace {

std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return a * b;
}

}  // namespace

std::uint64_t EstimateCsvBytes(const TBatchOptions& o) {
  const TSweep sweep(o);
  const TShard shard(sweep, o);
  const std::uint64_t headerBytes = CsvHeader(o).size();
  // Rows a run (or a configuration) writes: one with --summary, else one a recorded period.
  const std::uint64_t perRun = o.Summary ? 1 : o.Record.Count(o.Periods);
  if (shard.Runs() == 0 || perRun == 0) return headerBytes;

  // The middle run of the shard and its middle period stand for all rows: the numbers of
  // runs and periods grow in length as they go, and the middle one is near their mean.
  const std::uint64_t run = shard.RunAt(shard.Runs() / 2);
  const std::uint64_t config = run / sweep.Repeats();
  const std::int32_t period = std::max(1, o.Periods / 2);
  std::string row;
  std::uint64_t rows = 0;
  if (o.Aggregate) {
    AppendRowLead(row, config, sweep.ConfigAt(config), sweep.Repeats());
    AppendInt(row, period);
    for (int q = 0; q < 10; ++q) {
      row += ',';
      AppendFixed(row, 0.0);
    }
    row += '\n';
    rows = shard.Units();
  } else {
    std::string lead;
    AppendRowLead(lead, run, sweep.ConfigAt(config), run % sweep.Repeats());
    if (o.Cells) {
      row = lead;
      AppendInt(row, period);
      row += ",50,caught,0\n";  // the shortest status
      rows = SaturatingProduct(shard.Runs(), PopulationSize);
    } else {
      // The numbers measured at their shortest (all 0), or as drawn at Reset if shorter:
      // most runs drift towards short ones, a few keep long ones.
      const TConfig c = sweep.ConfigAt(config);
      TPeriodStats atReset;
      atReset.MinProb = c.Min;
      atReset.MaxProb = c.Max;
      atReset.ProbSum = (std::int64_t{c.Min} + c.Max) / 2 * 100;
      std::string other;
      AppendPeriodRow(row, lead, period, TPeriodStats{});
      AppendPeriodRow(other, lead, period, atReset);
      if (other.size() < row.size()) row = other;
      rows = shard.Runs();
    }
  }
  // A summary row is at least as long as a period's row of the same run.
  rows = SaturatingProduct(rows, perRun);
  const std::uint64_t body = SaturatingProduct(rows, row.size());
  return body > std::numeric_limits<std::uint64_t>::max() - headerBytes ? body : body + headerBytes;
}
