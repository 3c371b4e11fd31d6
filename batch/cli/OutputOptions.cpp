// Reading the options on what deterrence-batch writes: the periods recorded, the summary of
// outcomes, the provenance file and the kind of chart.
#include <string>

#include "batch/cli/Options.h"
#include "batch/engine/Sweep.h"
#include "model/ProbationModel.h"
#include "vcl/SysUtils.h"

// Handles the options on what is written in two stages. ReadOutputOption runs inside the parsing
// loop and judges one value by itself, calling flag or value only in the branch that matches.
// CheckOutputOptions runs once after the loop, when the order of the arguments no longer matters,
// and refuses combinations that do not fit. It also turns an Auto plot kind into Periods or Sweep
// when there is a plot.
bool ReadOutputOption(const std::string& option, const std::function<void()>& flag,
                      const std::function<std::string()>& value, TBatchOptions& o) {
  if (option == "--summary") {
    flag();
    o.Summary = true;
  } else if (option == "--record") {
    o.Record = TRecord::Parse(value());
    o.RecordGiven = true;
  } else if (option == "--deterred-at") {
    const std::string text = value();
    std::int32_t level = 0;
    try {
      level = StrToInt(text);
    } catch (const EConvertError&) {
      throw TOptionError("--deterred-at '" + text + "': not a whole number");
    }
    if (level < 0 || level > PopulationSize) {
      throw TOptionError("--deterred-at '" + text + "': must be from 0 to " +
                         std::to_string(PopulationSize) + " (violators in a period)");
    }
    o.DeterredAt = level;
  } else if (option == "--metadata") {
    const std::string text = value();
    if (text.empty()) throw TOptionError("--metadata '': needs a file name");
    o.Metadata = text;
  } else if (option == "--plot-kind") {
    const std::string text = value();
    if (text != "periods" && text != "sweep") {
      throw TOptionError("--plot-kind '" + text + "': give periods or sweep");
    }
    o.PlotKind = text == "periods" ? TPlotKind::Periods : TPlotKind::Sweep;
  } else if (option == "--band") {
    const std::string text = value();
    if (text != "sd" && text != "ci") throw TOptionError("--band '" + text + "': give sd or ci");
    o.Band = text == "sd" ? TBand::Sd : TBand::Ci;
  } else {
    return false;
  }
  return true;
}

namespace {

// The settings in the sweep's order, with their options.
std::uint64_t SweptSettings(const TBatchOptions& o) {
  // Each comparison adds 0 or 1, so the result runs from 0 to 5.
  std::uint64_t swept = 0;
  for (const TValueList* list : {&o.Min, &o.Max, &o.Officers, &o.CaughtChange, &o.NotCaughtChange})
    swept += list->Count() > 1;
  return swept;
}

}  // namespace

void CheckOutputOptions(TBatchOptions& o) {
  if (o.Summary && o.Cells) {
    throw TOptionError("--cells: cannot be given with --summary (a summary row is a whole run)");
  }
  // Record holds a value even when --record was not given, so the separate flag decides.
  if (o.Summary && o.RecordGiven) {
    throw TOptionError("--record '" + o.Given["--record"] +
                       "': cannot be given with --summary (a summary covers every period)");
  }
  if (o.DeterredAt && !o.Summary) {
    throw TOptionError("--deterred-at '" + o.Given["--deterred-at"] + "': needs --summary");
  }
  if (o.Plot.empty()) {
    // Auto can only mean that --plot-kind was not given, since reading the option sets one of the
    // other two.
    if (o.PlotKind != TPlotKind::Auto) {
      throw TOptionError("--plot-kind '" + o.Given["--plot-kind"] + "': needs --plot");
    }
    if (o.Band) throw TOptionError("--band '" + o.Given["--band"] + "': needs --plot");
  }
  if (!o.Metadata.empty() && (o.Metadata == o.Output || o.Metadata == o.Plot)) {
    throw TOptionError("--metadata '" + o.Metadata + "': the same file as " +
                       (o.Metadata == o.Output ? "--output" : "--plot"));
  }
  // The rest concerns the chart alone, so without one the kind stays Auto.
  if (o.Plot.empty()) return;
  const TSweep sweep(o);
  if (o.PlotKind == TPlotKind::Auto) {
    // Ten configurations are still drawn over the periods; eleven become a sweep chart.
    o.PlotKind = sweep.Configs() > MaxPlotLines ? TPlotKind::Sweep : TPlotKind::Periods;
  }
  // Only an explicit --plot-kind periods can get here, because Auto has just chosen Sweep above
  // the limit. That is why the message names the option.
  if (o.PlotKind == TPlotKind::Periods && sweep.Configs() > MaxPlotLines) {
    throw TOptionError("--plot-kind 'periods': the sweep has " + std::to_string(sweep.Configs()) +
                       " configurations and a chart over the periods draws at most " +
                       std::to_string(MaxPlotLines) + " (use --plot-kind sweep)");
  }
  if (o.PlotKind == TPlotKind::Sweep) {
    // TSweepLayout would leave X at -1, and SweepSvg uses X as an index.
    if (SweptSettings(o) == 0) {
      throw TOptionError("--plot '" + o.Plot +
                         "': a chart over a sweep needs a setting with more than one value");
    }
    if (o.Periods == 0) {
      throw TOptionError(
          "--plot '" + o.Plot +
          "': a chart over a sweep needs --periods of 1 or more (it draws the last)");
    }
  }
}
