// Drawing the progress bar in place with carriage returns.
#include "Progress.h"

#include <cmath>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// Redraws one terminal line in place to show how far a sweep has come. Update limits how often
// that happens, has Line build the text from the counts and the elapsed time, and keeps in shown_
// and width_ what is on the screen; Finish needs both to blank it.
bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

TProgressBar::TProgressBar(std::FILE* terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled) {}

std::string TProgressBar::Line(std::uint64_t done, std::uint64_t all, double seconds) {
  constexpr int kCells = 30;
  const double fraction = all == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(all);
  // Truncated, so the bar is full only once done reaches all: 299 of 300 fills 29 cells.
  const int filled = static_cast<int>(fraction * kCells);
  std::string line(1, '[');
  line.append(filled, '#').append(kCells - filled, '.').append("] ");
  line.append(std::to_string(done)).append(1, '/').append(std::to_string(all)).append(" runs");
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  char text[96];
  if (rate > 0) {
    // Rounded up to whole seconds: 3750 runs left at 50 runs/s are 75 seconds, shown as 1:15.
    const auto left = static_cast<long long>(std::ceil(static_cast<double>(all - done) / rate));
    std::snprintf(text, sizeof text, "  %.0f runs/s  %lld:%02lld left", rate, left / 60, left % 60);
    line += text;
  }
  return line;
}

void TProgressBar::Update(std::uint64_t done, std::uint64_t all) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  std::string line = Line(done, all, std::chrono::duration<double>(now - start_).count());
  const std::size_t width = line.size();
  if (width < width_) line.append(width_ - width, ' ');  // covers a longer line drawn before
  // The width without the padding is enough, as the padding has already blanked the older text.
  width_ = width;
  std::fprintf(terminal_, "\r%s", line.c_str());
  std::fflush(terminal_);
  shown_ = true;
}

void TProgressBar::Finish() {
  // Makes a repeated call harmless, such as the destructor's after an explicit Finish.
  if (!shown_) return;
  std::fprintf(terminal_, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(terminal_);
  shown_ = false;
}
