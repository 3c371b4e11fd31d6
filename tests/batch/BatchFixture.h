// Running a sweep in process into a string, and reading CSV text back.
#pragma once
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "batch/cli/Options.h"
#include "batch/recorders/Recorders.h"

struct TStringSink : TByteSink {
  std::string Text;
  void Write(std::string_view bytes) override { Text.append(bytes); }
};

// The CSV of a sweep given as command-line arguments.
inline std::string SweepText(const std::vector<std::string>& args, int threads = 1,
                             std::vector<TConfigSeries>* series = nullptr) {
  const TBatchOptions options = ParseOptions(args);
  TStringSink sink;
  const std::atomic<bool> stop{false};
  TSweepResult result = RunSweep(options, threads, sink, stop, series != nullptr);
  if (series) *series = std::move(result.Series);
  return sink.Text;
}

// The message of the options' error, or "(accepted)".
inline std::string OptionErrorOf(const std::vector<std::string>& args) {
  try {
    ParseOptions(args);
    return "(accepted)";
  } catch (const TOptionError& error) {
    return error.what();
  }
}

// Lines without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The arguments with more after them.
inline std::vector<std::string> With(std::vector<std::string> args,
                                     const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}
