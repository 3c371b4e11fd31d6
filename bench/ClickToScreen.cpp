// Starts programs, each on its own X display, then clicks a button in each window in turn
// with XTest, as a mouse would, and times each click until pixels of a given area (the
// board) have been drawn on the server: what a user waits for after a click. Clicks go round
// the programs, each round starting with the next one, so that whatever else the machine
// does falls on all of them alike. Prints one line per program:
// "<name>: click_to_screen_ms=<median> clicks=<n> unchanged=<u> ms=<each click, in order>".
//
// A click presses the left button, holds it for 20 ms and releases it. The clock starts at
// the release (a push button acts on it) and stops when the X DAMAGE extension reports a
// rectangle drawn in the area. Before each click nothing has been drawn on the program's
// display for --quiet ms. After it, the area is read back from the server: `unchanged`
// counts clicks after which it showed the same pixels as before (a repaint of the old
// picture), which a sound run never has. Each program has a display of its own so that, as
// for a user with one window, no click moves the keyboard focus from one window to another
// (which repaints both, and made Qt drop a click now and then).
//
// Usage: click_to_screen --click X,Y --area X,Y,W,H [--reset X,Y] [--reset-every K]
//                        [--clicks N] [--quiet MS] -- DISPLAY PROGRAM [DISPLAY PROGRAM...]
// Each PROGRAM is a command without arguments. Coordinates are in a window, from its top left
// corner. With --reset, that point is clicked (untimed) before the first click and after
// every K clicks (10 by default), so no click plays on a population worn down by many
// periods.
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RoundStats.h"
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

// Clicks the windows of programs, each watched on its own display.
class TClicker {
 public:
  TClicker(std::vector<std::unique_ptr<TScreenWatch>>& watches, TRect area, double quietMs)
      : watches_(watches), area_(area), quietMs_(quietMs) {}

  // Moves the pointer to a point of a program's window, and waits for what that repaints.
  void MoveTo(int program, TPoint p) {
    TScreenWatch& watch = *watches_[program];
    const TRect w = watch.Target(0);
    XTestFakeMotionEvent(watch.XDisplay(), -1, w.X + p.X, w.Y + p.Y, CurrentTime);
    XFlush(watch.XDisplay());
    watch.Settle(quietMs_);
  }

  // The area of a program's window, on its screen.
  TRect Area(int program) const {
    const TRect w = watches_[program]->Target(0);
    return {w.X + area_.X, w.Y + area_.Y, area_.Width, area_.Height};
  }

  // Presses the left button where the pointer is, holds it for kHoldMs, and releases it;
  // returns the milliseconds from the release until something was drawn in the program's
  // area, or -1 after 5 s of nothing.
  double ClickUntilDrawn(int program) {
    TScreenWatch& watch = *watches_[program];
    const TRect area = Area(program);
    auto last = lastRelease_.find(program);
    if (last != lastRelease_.end()) {
      const double since = MsBetween(last->second, WatchClock::now());
      if (since < kApartMs) watch.Settle(kApartMs - since);
    }
    XTestFakeButtonEvent(watch.XDisplay(), 1, True, CurrentTime);
    XFlush(watch.XDisplay());
    watch.Settle(kHoldMs);  // what the press repaints (the button, pressed) is not timed
    const WatchClock::time_point start = WatchClock::now();
    XTestFakeButtonEvent(watch.XDisplay(), 1, False, CurrentTime);
    XFlush(watch.XDisplay());
    lastRelease_[program] = start;
    TRect drawn;
    double ms = -1;
    while (watch.NextDamage(start + std::chrono::seconds(5), drawn)) {
      if (drawn.Intersects(area)) {
        ms = MsBetween(start, WatchClock::now());
        break;
      }
    }
    watch.Settle(quietMs_);
    return ms;
  }

 private:
  // A real click holds the button a while; what the press repaints is then not in the time.
  static constexpr double kHoldMs = 20;
  // Clicks on one window closer than its double-click time (Qt's default: 400 ms) would make
  // double clicks; a user clicking Run again and again is slower than that.
  static constexpr double kApartMs = 600;

  std::vector<std::unique_ptr<TScreenWatch>>& watches_;
  TRect area_;
  double quietMs_;
  std::map<int, WatchClock::time_point> lastRelease_;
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
  if (!ok || first >= argc || (argc - first) % 2 != 0 || click.X < 0 || area.Width <= 0 ||
      area.Height <= 0 || clicks < 1) {
    std::fprintf(stderr,
                 "usage: %s --click X,Y --area X,Y,W,H [--reset X,Y] [--reset-every K] "
                 "[--clicks N] [--quiet MS] -- DISPLAY PROGRAM [DISPLAY PROGRAM...]\n",
                 argv[0]);
    return 2;
  }

  // Each program in turn: its display opened, the program started there and its first
  // frame waited for.
  std::vector<std::unique_ptr<TScreenWatch>> watches;
  std::vector<std::string> names;
  for (int i = first; i + 1 < argc; i += 2) {
    watches.push_back(std::make_unique<TScreenWatch>(argv[i]));
    TScreenWatch& watch = *watches.back();
    int xtest[4];
    if (!XTestQueryExtension(watch.XDisplay(), &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
      return Fail(std::string(argv[i]) + " has no XTEST extension");
    }
    char* command[] = {argv[i + 1], nullptr};
    const char* slash = std::strrchr(argv[i + 1], '/');
    names.push_back(slash ? slash + 1 : argv[i + 1]);
    watch.Start(command);
    if (watch.WaitForFirstFrame(0, 20) < 0) return Fail(names.back() + " showed no window");
    watch.Settle(quietMs);
  }

  const int programs = static_cast<int>(names.size());
  TClicker clicker(watches, area, quietMs);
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
      if (before[p].empty()) before[p] = watches[p]->Grab(clicker.Area(p));
      const double ms = clicker.ClickUntilDrawn(p);
      if (ms < 0) {
        return Fail(names[p] + ": click " + std::to_string(round + 1) +
                    " drew nothing in the area within 5 s");
      }
      times[p].push_back(ms);
      std::vector<std::uint32_t> after = watches[p]->Grab(clicker.Area(p));
      if (after == before[p]) ++unchanged[p];
      before[p] = std::move(after);
    }
  }

  bool sound = true;
  for (int p = 0; p < programs; ++p) {
    rusage usage{};
    const int status = watches[p]->CloseAndWait(0, usage);
    const std::size_t n = times[p].size();
    const double median = round_stats::Quantile(times[p], 0.5);
    std::printf("%s: click_to_screen_ms=%.3f clicks=%zu unchanged=%d ms=", names[p].c_str(), median,
                n, unchanged[p]);
    for (std::size_t i = 0; i < n; ++i) std::printf("%s%.3f", i ? "," : "", times[p][i]);
    std::printf(" status=%d\n", status);
    sound = sound && unchanged[p] == 0 && status == 0;
  }
  return sound ? 0 : 1;
}
