// Drawing the progress bar in place with carriage returns.
#include "batch/engine/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "batch/output/ByteCount.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

std::size_t TerminalWidth(std::FILE* stream) {
#ifndef _WIN32
  winsize size{};
  // A window can report zero columns when its size was never set; that counts as no answer.
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#else
  (void)stream;
#endif
  if (const char* columns = std::getenv("COLUMNS")) {
    const long n = std::strtol(columns, nullptr, 10);
    // strtol gives 0 for text without a leading number, and the upper limit also turns away a
    // value that overflowed; both end at 80.
    if (n > 0 && n < 100000) return static_cast<std::size_t>(n);
  }
  return 80;
}

namespace {

// m:ss, or h:mm:ss from an hour on.
std::string Duration(double seconds) {
  // The cap keeps the conversion to an integer defined when very little work done makes the
  // estimate enormous. 3725 seconds gives 1:02:05.
  const auto s = static_cast<long long>(std::min(seconds, 1e12));
  char text[48];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

}  // namespace

TProgressBar::TProgressBar(std::FILE* terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled) {}

std::string TProgressBar::Line(std::uint64_t done, std::uint64_t all, double seconds,
                               std::uint64_t bytes, std::size_t width) {
  // No work at all counts as finished. Capping done keeps the fraction at 1 or below, so the bar's
  // empty part, cells - filled, cannot wrap around.
  const double fraction =
      all == 0 ? 1.0 : static_cast<double>(std::min(done, all)) / static_cast<double>(all);
  const std::string percent = std::to_string(static_cast<int>(fraction * 100)) + "%";
  const std::string elapsed = Duration(seconds) + " elapsed";
  // The rate so far gives the time left; unknown until some work is done.
  std::string left = "-:--";
  if (fraction >= 1) {
    left = Duration(0);
  } else if (done > 0 && seconds > 0) {
    // A quarter done after 30 s leaves 30 * 0.75 / 0.25, or 1:30. Seconds round up; the small
    // subtraction keeps floating-point error from adding one.
    left = Duration(std::ceil(seconds * (1 - fraction) / fraction - 1e-6));
  }
  left += " left";
  const std::string written = FormatBytes(bytes) + " written";

  const std::size_t room = width > 0 ? width - 1 : 0;
  const std::vector<std::vector<const std::string*>> choices = {
      {&percent, &elapsed, &left, &written},
      {&percent, &left, &written},
      {&percent, &left},
      {&percent}};
  for (const auto& fields : choices) {
    std::string text;
    for (const std::string* field : fields) text += (text.empty() ? "" : "  ") + *field;
    // A bar of at least 10 cells, at most 30, when the four fields leave room for one.
    constexpr std::size_t kLeastCells = 10, kMostCells = 30;
    // The 3 is for the brackets and the space. With 47 columns of text in a room of 79, 29 cells
    // fit, and half done fills 14. Without room for a bar, the same text is still tried bare
    // below.
    if (fields.size() == 4 && text.size() + 3 + kLeastCells <= room) {
      const std::size_t cells = std::min(kMostCells, room - text.size() - 3);
      const auto filled = static_cast<std::size_t>(fraction * static_cast<double>(cells));
      std::string line(1, '[');
      return line.append(filled, '#').append(cells - filled, '.').append("] ").append(text);
    }
    if (text.size() <= room) return text;
  }
  return percent.substr(0, room);
}

void TProgressBar::Update(std::uint64_t done, std::uint64_t all, std::uint64_t bytes) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  // The first draw skips this limit, as last_ holds no draw's time yet.
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const std::size_t columns = TerminalWidth(terminal_);
  std::string line =
      Line(done, all, std::chrono::duration<double>(now - start_).count(), bytes, columns);
  const std::size_t width = line.size();
  // Covers a longer line drawn before, within the window (it may have narrowed).
  const std::size_t cover = std::min(width_, columns - 1);
  // After a line of 60 columns, one of 50 gets 10 spaces.
  if (width < cover) line.append(cover - width, ' ');
  // The length without padding, since spaces need no covering next time.
  width_ = width;
  std::fprintf(terminal_, "\r%s", line.c_str());
  std::fflush(terminal_);
  shown_ = true;
}

void TProgressBar::Finish() {
  // A second call does nothing, as when the destructor follows an explicit Finish.
  if (!shown_) return;
  std::fprintf(terminal_, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(terminal_);
  shown_ = false;
}
