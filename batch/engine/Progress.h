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
  // `done` of `all` units of work, and the bytes written so far.
  void Update(std::uint64_t done, std::uint64_t all, std::uint64_t bytes);
  void Finish();

  // The line drawn for `done` of `all` after `seconds` with `bytes` written, in at most
  // `width` - 1 columns (the last column would wrap on some terminals): the percentage, the
  // time elapsed and left, the bytes written and a bar, leaving out the bar, then the bytes,
  // then the time elapsed when they do not fit.
  static std::string Line(std::uint64_t done, std::uint64_t all, double seconds,
                          std::uint64_t bytes, std::size_t width);

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* terminal_;
  bool enabled_, shown_ = false;
  Clock::time_point start_ = Clock::now(), last_{};
  std::size_t width_ = 0;
};

// Whether the stream is a terminal.
bool IsTerminal(std::FILE* stream);
// The columns of the terminal the stream writes to: its window's width, else $COLUMNS,
// else 80.
std::size_t TerminalWidth(std::FILE* stream);
