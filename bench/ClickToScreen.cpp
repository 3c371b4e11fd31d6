// Starts a program on the X display, waits for its first frame, then clicks a button in its
// window with XTest, as a mouse would, and times each click until pixels of a given area
// (the board) have been drawn on the server: what a user waits for after a click. Prints one
// line: "click_to_screen_ms=<median> clicks=<n> unchanged=<u> ms=<each click, sorted>".
//
// The clock starts just before the press and stops when the X DAMAGE extension reports a
// rectangle drawn in the area; the release follows the press at once. Before each click the
// program has drawn nothing for --quiet ms. After it, the area is read back from the server:
// `unchanged` counts clicks after which the area showed the same pixels as before (a
// repaint of the old picture), which a sound run never has.
//
// Usage: click_to_screen --click X,Y --area X,Y,W,H [--reset X,Y] [--reset-every K]
//                        [--clicks N] [--quiet MS] [--shot FILE.ppm] -- PROGRAM [ARGS...]
// Coordinates are in the window, from its top left corner. With --reset, that point is
// clicked (untimed) before the first click and after every K clicks (10 by default), so no
// click plays on a population that many periods have worn down. --shot saves the window
// after the last click.
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XWatch.h"

namespace {

struct TPoint {
  int X = 0, Y = 0;
};

bool ParseInts(const char* text, int* values, int count) {
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    values[i] = static_cast<int>(std::strtol(text, &end, 10));
    if (end == text || (i + 1 < count ? *end != ',' : *end != '\0')) return false;
    text = end + 1;
  }
  return true;
}

int Fail(const char* what) {
  std::fprintf(stderr, "click_to_screen: %s\n", what);
  return 1;
}

class TClicker {
 public:
  TClicker(TScreenWatch& watch, double quietMs) : watch_(watch), quietMs_(quietMs) {}

  // Moves the pointer to a point of the window, and waits for what the move repaints.
  void MoveTo(TPoint p) {
    const TRect w = watch_.Target();
    XTestFakeMotionEvent(watch_.XDisplay(), -1, w.X + p.X, w.Y + p.Y, CurrentTime);
    XFlush(watch_.XDisplay());
    watch_.Settle(quietMs_);
  }

  // Presses and releases the left button where the pointer is; returns the milliseconds
  // until something was drawn in `area` (in the window), or -1 after 5 s of nothing.
  double ClickUntilDrawn(TRect area) {
    const TRect w = watch_.Target();
    area.X += w.X;
    area.Y += w.Y;
    const WatchClock::time_point start = WatchClock::now();
    XTestFakeButtonEvent(watch_.XDisplay(), 1, True, CurrentTime);
    XTestFakeButtonEvent(watch_.XDisplay(), 1, False, CurrentTime);
    XFlush(watch_.XDisplay());
    TRect drawn;
    double ms = -1;
    while (watch_.NextDamage(start + std::chrono::seconds(5), drawn)) {
      if (drawn.Intersects(area)) {
        ms = MsBetween(start, WatchClock::now());
        break;
      }
    }
    watch_.Settle(quietMs_);
    return ms;
  }

 private:
  TScreenWatch& watch_;
  double quietMs_;
};

}  // namespace

int main(int argc, char** argv) {
  TPoint click{-1, -1}, reset{-1, -1};
  TRect area{0, 0, 0, 0};
  int clicks = 20, resetEvery = 10;
  double quietMs = 30;
  const char* shot = nullptr;
  int first = 1;
  bool ok = true;
  while (first < argc && ok) {
    const std::string option = argv[first];
    if (option == "--") {
      ++first;
      break;
    }
    if (first + 1 >= argc) {
      ok = false;
      break;
    }
    const char* value = argv[first + 1];
    first += 2;
    int v[4] = {};
    if (option == "--click") {
      ok = ParseInts(value, v, 2);
      click = {v[0], v[1]};
    } else if (option == "--reset") {
      ok = ParseInts(value, v, 2);
      reset = {v[0], v[1]};
    } else if (option == "--area") {
      ok = ParseInts(value, v, 4);
      area = {v[0], v[1], v[2], v[3]};
    } else if (option == "--clicks") {
      ok = ParseInts(value, &clicks, 1);
    } else if (option == "--reset-every") {
      ok = ParseInts(value, &resetEvery, 1) && resetEvery > 0;
    } else if (option == "--quiet") {
      quietMs = std::atof(value);
    } else if (option == "--shot") {
      shot = value;
    } else {
      ok = false;
    }
  }
  if (!ok || first >= argc || click.X < 0 || area.Width <= 0 || area.Height <= 0 || clicks < 1) {
    std::fprintf(stderr,
                 "usage: %s --click X,Y --area X,Y,W,H [--reset X,Y] [--reset-every K] "
                 "[--clicks N] [--quiet MS] [--shot FILE.ppm] -- PROGRAM [ARGS...]\n",
                 argv[0]);
    return 2;
  }
  int xtest[4];
  TScreenWatch watch;
  if (!XTestQueryExtension(watch.XDisplay(), &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
    return Fail("the X server has no XTEST extension");
  }
  watch.Start(argv + first);
  if (watch.WaitForFirstFrame(20) < 0) return Fail("the program showed no window");
  watch.Settle(quietMs);

  TClicker clicker(watch, quietMs);
  TRect onScreen = area;
  onScreen.X += watch.Target().X;
  onScreen.Y += watch.Target().Y;
  std::vector<double> times;
  int unchanged = 0;
  std::vector<std::uint32_t> before;
  for (int i = 0; i < clicks; ++i) {
    if (reset.X >= 0 && i % resetEvery == 0) {
      clicker.MoveTo(reset);
      if (clicker.ClickUntilDrawn(area) < 0) return Fail("a reset drew nothing in the area");
      before.clear();
    }
    if (i == 0 || (reset.X >= 0 && i % resetEvery == 0)) clicker.MoveTo(click);
    if (before.empty()) before = watch.Grab(onScreen);
    const double ms = clicker.ClickUntilDrawn(area);
    if (ms < 0) return Fail("a click drew nothing in the area within 5 s");
    times.push_back(ms);
    std::vector<std::uint32_t> after = watch.Grab(onScreen);
    if (after == before) ++unchanged;
    before = std::move(after);
  }
  if (shot) watch.SaveShot(watch.Target(), shot);
  rusage usage{};
  const int status = watch.CloseAndWait(usage);

  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("click_to_screen_ms=%.3f clicks=%zu unchanged=%d ms=", median, n, unchanged);
  for (std::size_t i = 0; i < n; ++i) std::printf("%s%.3f", i ? "," : "", times[i]);
  std::printf(" status=%d\n", status);
  return unchanged == 0 && status == 0 ? 0 : 1;
}
