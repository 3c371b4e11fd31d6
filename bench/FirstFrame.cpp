// Starts a program on the X display and measures, from the outside and without touching the
// program, how long it takes until its first top-level window is fully painted, and its peak
// resident memory. Prints one line: "first_frame_ms=<t> peak_rss_kb=<k> status=<s>".
//
// The clock runs from fork until every pixel of the first mapped top-level window has been
// drawn (Qt maps with no background, so nothing is drawn there before Qt's first frame). The
// window is then asked to close, and the peak resident set comes from wait4(), the same
// figure GNU time prints as %M.
//
// Usage: first_frame [--timeout SECONDS] [--shot FILE.ppm] [--quiet MS] -- PROGRAM [ARGS...]
// --shot saves the window as it was when its first frame was seen.
// --quiet: the frame ends with the last drawing in the window that is followed by MS
// milliseconds with nothing drawn there. For programs whose windows are covered before their
// contents are drawn (under Wine, child windows are mapped unpainted and count as drawn).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XWatch.h"

int main(int argc, char** argv) {
  double timeout = 30;
  const char* shot = nullptr;
  double quietMs = 0;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
      timeout = std::atof(argv[++first]);
    } else if (std::strcmp(argv[first], "--shot") == 0 && first + 1 < argc) {
      shot = argv[++first];
    } else if (std::strcmp(argv[first], "--quiet") == 0 && first + 1 < argc) {
      quietMs = std::atof(argv[++first]);
    } else if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr,
                 "usage: %s [--timeout SECONDS] [--shot FILE.ppm] [--quiet MS] -- PROGRAM "
                 "[ARGS...]\n",
                 argv[0]);
    return 2;
  }

  TScreenWatch watch;
  const int program = watch.Start(argv + first);
  double firstFrameMs = watch.WaitForFirstFrame(program, timeout);
  if (firstFrameMs >= 0 && quietMs > 0) {
    const WatchClock::time_point covered = WatchClock::now();
    const double coveredMs = firstFrameMs;
    const auto quiet = std::chrono::microseconds(static_cast<long>(quietMs * 1000));
    TRect drawn;
    while (watch.NextDamage(WatchClock::now() + quiet, drawn)) {
      if (drawn.Intersects(watch.Target(program)))
        firstFrameMs = coveredMs + MsBetween(covered, WatchClock::now());
    }
  }
  if (firstFrameMs >= 0 && shot) watch.SaveShot(watch.Target(program), shot);
  rusage usage{};
  const int status = watch.CloseAndWait(program, usage);
  std::printf("first_frame_ms=%.1f peak_rss_kb=%ld status=%d\n", firstFrameMs, usage.ru_maxrss,
              status);
  return firstFrameMs < 0 || status != 0 ? 1 : 0;
}
