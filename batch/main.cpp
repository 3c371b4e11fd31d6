// deterrence-batch: the model over sweeps of settings and repeats, to CSV and an SVG plot.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Options.h"
#include "OutputFile.h"
#include "OutputSize.h"
#include "PeriodKernel.h"
#include "Plot.h"
#include "Progress.h"
#include "Signals.h"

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
  // Every failure below is one line and status 2; the outputs' destructors have removed
  // their unfinished files by the time a handler runs.
  try {
    TOutputFile output("--output", options.Output);
    std::optional<TOutputFile> plot;
    if (!options.Plot.empty()) plot.emplace("--plot", options.Plot);
    output.Reserve(EstimateCsvBytes(options));

    TProgressBar bar(stderr, IsTerminal(stderr));
    const TSweepResult result = RunSweep(
        options, threads, output, StopRequested(), plot.has_value(),
        [&](std::uint64_t done, std::uint64_t all) { bar.Update(done, all, output.Written()); });
    bar.Finish();
    if (result.Interrupted) {
      output.Discard();
      if (plot) plot->Discard();
      EndStopped(options);
    }
    if (plot) {
      plot->Write(PlotSvg(result.Series, options.Periods));
      plot->Commit();
    }
    output.Commit();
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
