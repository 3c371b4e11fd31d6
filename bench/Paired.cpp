// The record of paired results and the closing table.
#include "Paired.h"

#include <cstdio>
#include <map>

namespace {
std::map<std::string, TPairedResult>& Results() {
  static std::map<std::string, TPairedResult> results;
  return results;
}
// Names in the order they were first recorded, which the map, sorted by name, does not keep.
std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}
}  // namespace

// Takes the first number of /proc/loadavg; -1 means it could not be opened or parsed.
double paired_detail::LoadAverage() {
  double load = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

void RecordPaired(TPairedResult result) {
  auto found = Results().find(result.Name);
  if (found == Results().end()) {
    Order().push_back(result.Name);
    Results().emplace(result.Name, std::move(result));
  } else if (result.Rounds >= found->second.Rounds) {
    found->second = std::move(result);
  }
}

void PrintPairedTable() {
  std::printf("\n| figure | subject | floor | ratio (quartiles) | target | met | load |\n");
  std::printf("|---|---:|---:|---:|---:|---|---:|\n");
  for (const std::string& name : Order()) {
    const TPairedResult& r = Results().at(name);
    char target[32] = "-", met[8] = "-";
    // A target of 0 leaves both columns at "-". The unrounded ratio is compared: 1.104 against
    // 1.10 prints as 1.10x yet gives NO.
    if (r.Target > 0) {
      std::snprintf(target, sizeof target, "%.2fx", r.Target);
      std::snprintf(met, sizeof met, "%s", r.Ratio <= r.Target ? "yes" : "NO");
    }
    std::printf("| %s%s%s | %.1f ns | %.1f ns | %.2fx (%.2f-%.2f) | %s | %s | %.1f |\n",
                r.Name.c_str(), r.Detail.empty() ? "" : " ", r.Detail.c_str(), r.SubjectNs,
                r.FloorNs, r.Ratio, r.RatioLow, r.RatioHigh, target, met, r.Load);
  }
  std::fflush(stdout);
}

int RunBenchmarksAndTable(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows from argv, so whatever is left stops the run
  // before anything is timed.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPairedTable();
  return 0;
}
