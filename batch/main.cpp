// deterrence-batch: the model over sweeps of settings and repeats, to CSV and an SVG plot.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Options.h"
#include "OutputFile.h"
#include "PeriodKernel.h"
#include "Plot.h"
#include "Progress.h"

namespace {

// Set by Ctrl+C (or a request to terminate); the sweep stops and its files are removed.
std::atomic<bool> Interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { Interrupted.store(true); }

int Fail(const std::string& message) {
  std::fprintf(stderr, "deterrence-batch: %s\n", message.c_str());
  return 2;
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

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  const int threads = options.Threads > 0
                          ? options.Threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  try {
    TOutputFile output("--output", options.Output);
    std::optional<TOutputFile> plot;
    if (!options.Plot.empty()) plot.emplace("--plot", options.Plot);

    TProgressBar bar(stderr, IsTerminal(stderr));
    const TSweepResult result =
        RunSweep(options, threads, output, Interrupted, plot.has_value(),
                 [&bar](std::uint64_t done, std::uint64_t all) { bar.Update(done, all); });
    bar.Finish();
    if (result.Interrupted) {
      output.Discard();
      if (plot) plot->Discard();
      std::fputs(options.Output.empty() && options.Plot.empty()
                     ? "deterrence-batch: interrupted\n"
                     : "deterrence-batch: interrupted; no file written\n",
                 stderr);
      return 130;
    }
    if (plot) {
      plot->Write(PlotSvg(result.Series, options.Periods));
      plot->Commit();
    }
    output.Commit();
  } catch (const TOutputError& error) {
    return Fail(error.what());
  }
  return 0;
}
