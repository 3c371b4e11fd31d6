// deterrence-batch: the model over sweeps of settings and repeats, to CSV and an SVG plot.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batch/chart/Plot.h"
#include "batch/chart/SweepPlot.h"
#include "batch/cli/Options.h"
#include "batch/engine/Progress.h"
#include "batch/engine/Signals.h"
#include "batch/kernel/PeriodKernel.h"
#include "batch/output/Metadata.h"
#include "batch/output/OutputFile.h"
#include "batch/output/OutputSize.h"
#include "batch/recorders/Recorders.h"

namespace {

int Fail(const char* message) {
  std::fprintf(stderr, "deterrence-batch: %s\n", message);
  return 2;
}

// After a stop signal, with the files already removed: says so, then ends by the signal.
[[noreturn]] void EndStopped(const TBatchOptions& options) {
  std::fputs(options.Output.empty() && options.Plot.empty()
                 ? "deterrence-batch: interrupted\n"
                 : "deterrence-batch: interrupted; no file written\n",
             stderr);
  EndBySignal(StopSignal());
}

// Passes the CSV on and counts its rows (the lines after the header).
class TCountingSink : public TByteSink {
 public:
  explicit TCountingSink(TByteSink& next) : next_(next) {}
  void Write(std::string_view bytes) override {
    next_.Write(bytes);
    lines_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  }
  std::uint64_t Rows() const { return lines_ > 0 ? lines_ - 1 : 0; }

 private:
  TByteSink& next_;
  std::uint64_t lines_ = 0;
};

// Where the CSV's metadata goes: --metadata, or beside an --output that is (or becomes) a
// regular file; empty when neither (standard output without --metadata, /dev/null, a pipe,
// a descriptor given such as /dev/stdout, whatever it is open on).
std::string MetadataPath(const TBatchOptions& o) {
  if (!o.Metadata.empty()) return o.Metadata;
  if (o.Output.empty() || o.Output == "-" || DescriptorOfPath(o.Output)) return {};
  std::error_code ec;
  const auto status = std::filesystem::status(o.Output, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return {};
  return o.Output + "-metadata.json";
}

// The CSV's name as the metadata file refers to it: relative to the metadata's folder.
std::string CsvUrl(const TBatchOptions& o, const std::string& metadataPath) {
  if (o.Output.empty()) return DescribedUrl(metadataPath);
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path csv = fs::absolute(o.Output, ec);
  const fs::path folder = fs::absolute(metadataPath, ec).parent_path();
  const fs::path relative = csv.lexically_relative(folder);
  return (relative.empty() ? csv : relative).generic_string();
}

}  // namespace

int main(int argc, char** argv) {
  TBatchOptions options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const TOptionError& error) {
    return Fail(error.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
  if (options.Help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  // The period kernel is chosen once, before any thread starts.
  try {
    SetActiveKernel(ChooseKernel(std::getenv("DETERRENCE_KERNEL")));
  } catch (const std::invalid_argument& error) {
    return Fail(error.what());
  }
  if (options.Version) {
    std::printf("deterrence-batch %s\nperiod kernel: %s\n", DETERRENCE_VERSION,
                ActiveKernel().Name);
    return 0;
  }

  CatchStopSignals();
  const int threads = options.Threads > 0
                          ? options.Threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  TProvenance provenance;
  provenance.Program = argc > 0 ? argv[0] : "deterrence-batch";
  provenance.Version = DETERRENCE_VERSION;
  provenance.Created = UtcNow();
  provenance.Threads = threads;
  // Every failure below is one line and status 2; the outputs' destructors have removed
  // their unfinished files by the time a handler runs.
  try {
    TOutputFile output("--output", options.Output);
    std::optional<TOutputFile> plot;
    if (!options.Plot.empty()) plot.emplace("--plot", options.Plot);
    const std::string metadataPath = MetadataPath(options);
    std::optional<TOutputFile> metadata;
    if (!metadataPath.empty()) metadata.emplace("--metadata", metadataPath);
    output.Reserve(EstimateCsvBytes(options));

    TProgressBar bar(stderr, IsTerminal(stderr));
    TCountingSink counted(output);
    const TSweepResult result = RunSweep(
        options, threads, counted, StopRequested(), plot.has_value(),
        [&](std::uint64_t done, std::uint64_t all) { bar.Update(done, all, output.Written()); });
    bar.Finish();
    if (result.Interrupted) {
      output.Discard();
      if (plot) plot->Discard();
      if (metadata) metadata->Discard();
      EndStopped(options);
    }
    if (plot) {
      TChartNotes notes;
      notes.Caption = Caption(options);
      notes.Metadata = ChartMetadata(options, provenance);
      const bool sweep = options.PlotKind == TPlotKind::Sweep;
      notes.Band = options.Band.value_or(sweep ? TBand::Ci : TBand::Sd);
      plot->Write(sweep ? SweepSvg(result.Points, options, notes)
                        : PlotSvg(result.Series, options.Periods, notes));
    }
    if (metadata) {
      metadata->Write(
          TableMetadata(options, provenance, CsvUrl(options, metadataPath), counted.Rows()));
    }
    output.Commit();
    if (metadata) metadata->Commit();
    if (plot) plot->Commit();
  } catch (const TOutputError& error) {
    // A write cut short by the signal itself (SIGPIPE: the reader left) is a stop too.
    if (StopSignal() != 0) EndStopped(options);
    return Fail(error.what());
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return 0;
}
