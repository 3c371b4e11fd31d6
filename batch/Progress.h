// The progress bar on standard error: only when standard error is a terminal, and only once
// the sweep has taken more than a second; cleared when the sweep ends.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class TProgressBar {
 public:
  // enabled: whether to draw at all (standard error is a terminal).
  TProgressBar(std::FILE* terminal, bool enabled);
  ~TProgressBar() { Finish(); }  // an error message then starts on a clean line
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;
  void Update(std::uint64_t done, std::uint64_t all);
  void Finish();

  // The line drawn for `done` of `all` runs after `seconds`: bar, counts, rate, time left.
  static std::string Line(std::uint64_t done, std::uint64_t all, double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* terminal_;
  bool enabled_, shown_ = false;
  Clock::time_point start_ = Clock::now(), last_{};
  std::size_t width_ = 0;
};

// Whether the stream is a terminal.
bool IsTerminal(std::FILE* stream);
