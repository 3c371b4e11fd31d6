// Starts programs on the X display side by side, then clicks a button in each window in turn
// with XTest, as a mouse would, and times each click until pixels of a given area (the board)
// have been drawn on the server: what a user waits for after a click. Clicks go round the
// programs, each round starting with the next one, so that whatever else the machine does
// falls on all of them alike. Prints one line per program:
// "<name>: click_to_screen_ms=<median> clicks=<n> unchanged=<u> ms=<each click, in order>".
//
// The clock starts just before the press and stops when the X DAMAGE extension reports a
// rectangle drawn in the area; the release follows the press at once. Before each click
// nothing has been drawn on the screen for --quiet ms. After it, the area is read back from
// the server: `unchanged` counts clicks after which it showed the same pixels as before (a
// repaint of the old picture), which a sound run never has.
//
// Usage: click_to_screen --click X,Y --area X,Y,W,H [--reset X,Y] [--reset-every K]
//                        [--clicks N] [--quiet MS] -- PROGRAM...
// Each PROGRAM is a command without arguments. Coordinates are in a window, from its top left
// corner. With --reset, that point is clicked (untimed) before the first click and after
// every K clicks (10 by default), so no click plays on a population worn down by many
// periods. The windows are placed in a row from the screen's top left corner.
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

int Fail(const std::string& what) {
  std::fprintf(stderr, "click_to_screen: %s\n", what.c_str());
  return 1;
}

class TClicker {
 public:
  TClicker(TScreenWatch& watch, TRect area, double quietMs)
      : watch_(watch), area_(area), quietMs_(quietMs) {}

  // Moves the pointer to a point of a program's window, and waits for what that repaints.
  void MoveTo(int program, TPoint p) {
    const TRect w = watch_.Target(program);
    XTestFakeMotionEvent(watch_.XDisplay(), -1, w.X + p.X, w.Y + p.Y, CurrentTime);
    XFlush(watch_.XDisplay());
    watch_.Settle(quietMs_);
  }

  // The area of a program's window, on the screen.
  TRect Area(int program) const {
    const TRect w = watch_.Target(program);
    return {w.X + area_.X, w.Y + area_.Y, area_.Width, area_.Height};
  }

  // Presses and releases the left button where the pointer is; returns the milliseconds
  // until something was drawn in the program's area, or -1 after 5 s of nothing.
  double ClickUntilDrawn(int program) {
    const TRect area = Area(program);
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
  TRect area_;
  double quietMs_;
};

}  // namespace

int main(int argc, char** argv) {
  TPoint click{-1, -1}, reset{-1, -1};
  TRect area;
  int clicks = 20, resetEvery = 10;
  double quietMs = 30;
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
    } else {
      ok = false;
    }
  }
  if (!ok || first >= argc || click.X < 0 || area.Width <= 0 || area.Height <= 0 || clicks < 1) {
    std::fprintf(stderr,
                 "usage: %s --click X,Y --area X,Y,W,H [--reset X,Y] [--reset-every K] "
                 "[--clicks N] [--quiet MS] -- PROGRAM...\n",
                 argv[0]);
    return 2;
  }
  TScreenWatch watch;
  int xtest[4];
  if (!XTestQueryExtension(watch.XDisplay(), &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
    return Fail("the X server has no XTEST extension");
  }

  // Each program in turn: started, its first frame waited for, its window put in the row.
  std::vector<std::string> names;
  int nextX = 0;
  for (int i = first; i < argc; ++i) {
    char* command[] = {argv[i], nullptr};
    const int program = watch.Start(command);
    names.push_back(std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i]);
    if (watch.WaitForFirstFrame(program, 20) < 0) return Fail(names.back() + " showed no window");
    if (nextX + watch.Target(program).Width > DisplayWidth(watch.XDisplay(), 0)) {
      return Fail("the screen is too narrow for the windows side by side");
    }
    if (!watch.Move(program, nextX, 0, quietMs)) return Fail(names.back() + " did not move");
    nextX += watch.Target(program).Width + 8;
  }

  const int programs = static_cast<int>(names.size());
  TClicker clicker(watch, area, quietMs);
  std::vector<std::vector<double>> times(names.size());
  std::vector<int> unchanged(names.size(), 0);
  std::vector<std::vector<std::uint32_t>> before(names.size());
  for (int round = 0; round < clicks; ++round) {
    for (int j = 0; j < programs; ++j) {
      const int p = (round + j) % programs;
      if (reset.X >= 0 && round % resetEvery == 0) {
        clicker.MoveTo(p, reset);
        if (clicker.ClickUntilDrawn(p) < 0) return Fail(names[p] + ": a reset drew nothing");
        before[p].clear();
      }
      clicker.MoveTo(p, click);
      if (before[p].empty()) before[p] = watch.Grab(clicker.Area(p));
      const double ms = clicker.ClickUntilDrawn(p);
      if (ms < 0) {
        const TRect w = watch.Target(p);
        return Fail(names[p] + ": a click drew nothing in the area within 5 s (window at " +
                    std::to_string(w.X) + "," + std::to_string(w.Y) + ", round " +
                    std::to_string(round) + ")");
      }
      times[p].push_back(ms);
      std::vector<std::uint32_t> after = watch.Grab(clicker.Area(p));
      if (after == before[p]) ++unchanged[p];
      before[p] = std::move(after);
    }
  }

  bool sound = true;
  for (int p = 0; p < programs; ++p) {
    rusage usage{};
    const int status = watch.CloseAndWait(p, usage);
    std::vector<double> sorted = times[p];
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::printf("%s: click_to_screen_ms=%.3f clicks=%zu unchanged=%d ms=", names[p].c_str(), median,
                n, unchanged[p]);
    for (std::size_t i = 0; i < n; ++i) std::printf("%s%.3f", i ? "," : "", times[p][i]);
    std::printf(" status=%d\n", status);
    sound = sound && unchanged[p] == 0 && status == 0;
  }
  return sound ? 0 : 1;
}
