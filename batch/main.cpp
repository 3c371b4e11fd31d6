// deterrence-batch: the model over sweeps of settings and repeats, to CSV and an SVG plot.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Metadata.h"
#include "Options.h"
#include "OutputFile.h"
#include "Plot.h"
#include "Progress.h"
#include "SweepPlot.h"

namespace {

// Set by Ctrl+C (or a request to terminate); the sweep stops and its files are removed.
std::atomic<bool> Interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { Interrupted.store(true); }

int Fail(const std::string& message) {
  std::fprintf(stderr, "deterrence-batch: %s\n", message.c_str());
  return 2;
}

// Passes the CSV on and counts its rows (the lines after the header).
class TCountingSink : public TByteSink {
 public:
  explicit TCountingSink(TByteSink& next) : next_(next) {}
  void Write(std::string_view bytes) override {
    next_.Write(bytes);
    for (char c : bytes) lines_ += c == '\n';
  }
  std::uint64_t Rows() const { return lines_ > 0 ? lines_ - 1 : 0; }

 private:
  TByteSink& next_;
  std::uint64_t lines_ = 0;
};

// Where the CSV's metadata goes: --metadata, or beside an --output that is (or becomes) a
// regular file; empty when neither (standard output without --metadata, /dev/null, a pipe).
std::string MetadataPath(const TBatchOptions& o) {
  if (!o.Metadata.empty()) return o.Metadata;
  if (o.Output.empty()) return {};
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
  }
  if (options.Help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("deterrence-batch %s\n", DETERRENCE_VERSION);
    return 0;
  }

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  const int threads = options.Threads > 0
                          ? options.Threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  TProvenance provenance;
  provenance.Program = argc > 0 ? argv[0] : "deterrence-batch";
  provenance.Version = DETERRENCE_VERSION;
  provenance.Created = UtcNow();
  provenance.Threads = threads;
  try {
    TOutputFile output("--output", options.Output);
    std::optional<TOutputFile> plot;
    if (!options.Plot.empty()) plot.emplace("--plot", options.Plot);
    const std::string metadataPath = MetadataPath(options);
    std::optional<TOutputFile> metadata;
    if (!metadataPath.empty()) metadata.emplace("--metadata", metadataPath);

    TProgressBar bar(stderr, IsTerminal(stderr));
    TCountingSink counted(output);
    const TSweepResult result =
        RunSweep(options, threads, counted, Interrupted, plot.has_value(),
                 [&bar](std::uint64_t done, std::uint64_t all) { bar.Update(done, all); });
    bar.Finish();
    if (result.Interrupted) {
      output.Discard();
      if (plot) plot->Discard();
      if (metadata) metadata->Discard();
      std::fputs(options.Output.empty() && options.Plot.empty()
                     ? "deterrence-batch: interrupted\n"
                     : "deterrence-batch: interrupted; no file written\n",
                 stderr);
      return 130;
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
    return Fail(error.what());
  }
  return 0;
}
