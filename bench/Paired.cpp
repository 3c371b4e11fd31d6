// The record of paired results and the closing table.
#include "Paired.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {
std::map<std::string, TPairedResult>& Results() {
  static std::map<std::string, TPairedResult> results;
  return results;
}
std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}
}  // namespace

double paired_detail::Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void RecordPaired(const TPairedResult& result) {
  auto found = Results().find(result.Name);
  if (found == Results().end()) {
    Order().push_back(result.Name);
    Results().emplace(result.Name, result);
  } else if (result.Rounds >= found->second.Rounds) {
    found->second = result;
  }
}

void PrintPairedTable() {
  std::printf("\n| figure | subject | floor | ratio | target | met |\n");
  std::printf("|---|---:|---:|---:|---:|---|\n");
  for (const std::string& name : Order()) {
    const TPairedResult& r = Results().at(name);
    if (r.Target > 0) {
      std::printf("| %s | %.1f ns | %.1f ns | %.2fx | %.2fx | %s |\n", r.Name.c_str(), r.SubjectNs,
                  r.FloorNs, r.Ratio, r.Target, r.Ratio <= r.Target ? "yes" : "NO");
    } else {  // a figure kept for context, with no target of its own
      std::printf("| %s | %.1f ns | %.1f ns | %.2fx | - | - |\n", r.Name.c_str(), r.SubjectNs,
                  r.FloorNs, r.Ratio);
    }
  }
  std::fflush(stdout);
}

int RunBenchmarksAndTable(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPairedTable();
  return 0;
}
