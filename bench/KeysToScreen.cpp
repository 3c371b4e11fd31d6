// Starts a program on the X display, waits for its first frame, gives its window the
// keyboard, presses a key many times with XTest as a keyboard gives them (press, release, a
// fixed time apart) and then clicks a button, timing until the button's effect is drawn in
// an area of the window: how far behind the keys a program falls, seen from outside. Prints
// one line: "keys_to_screen: lag_ms=<l> total_ms=<t> per_key_ms=<k> status=<s>".
//
// lag_ms runs from the click's release (a push button acts on it) until the X DAMAGE
// extension reports a rectangle drawn in the area: a program that keeps up with the keys
// answers as it would at rest; one that falls behind answers only once it has handled every
// key before the click. total_ms runs from the first key's press to the same drawing, and
// per_key_ms is total_ms over the number of keys: with the keys sent all at once (--apart 0)
// it is what a key costs the program, from X event to the next one.
//
// Before the keys, --focus names keys pressed one by one, each followed by a quiet time
// (untimed): they take the keyboard focus to the control and put it where the keys start.
// The pointer is moved to the click's point before the first key, so that nothing it passes
// over is in the time.
//
// Usage: keys_to_screen --key KEYSYM --presses N --apart MS --click X,Y --area X,Y,W,H
//                       [--focus KEYSYM[,KEYSYM...]] [--quiet MS] [--rest MS] [--shot FILE.ppm]
//                       [--timeout SECONDS] -- PROGRAM [ARGS...]
// Coordinates are in the window, from its top left corner. --quiet: the first frame ends with
// the last drawing followed by MS ms with nothing drawn in the window (as first_frame's), and
// each untimed step waits as long for the drawing to stop. --shot saves the window once
// nothing has been drawn for --rest ms after the click (long enough for a tooltip that goes
// by itself to have gone).
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XWatch.h"

namespace {

bool ParseInts(const char* text, int* values, int count) {
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    values[i] = static_cast<int>(std::strtol(text, &end, 10));
    if (end == text || (i + 1 < count ? *end != ',' : *end != '\0')) return false;
    text = end + 1;
  }
  return true;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = text.find(',', from);
    const std::size_t to = comma == std::string::npos ? text.size() : comma;
    if (to > from) parts.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  return parts;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "keys_to_screen: %s\n", what.c_str());
  return 1;
}

// Reads what is drawn (so that the server's queue to us never fills) until `until`.
void ReadUntil(TScreenWatch& watch, WatchClock::time_point until) {
  TRect drawn;
  while (watch.NextDamage(until, drawn)) {
  }
}

WatchClock::time_point After(WatchClock::time_point from, double ms) {
  return from + std::chrono::microseconds(static_cast<long>(ms * 1000));
}

}  // namespace

int main(int argc, char** argv) {
  std::string key, shot;
  std::vector<std::string> focus;
  int presses = 0, click[2] = {-1, -1}, area[4] = {};
  double apartMs = -1, quietMs = 300, restMs = 2000, timeout = 60;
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
    if (option == "--key") {
      key = value;
    } else if (option == "--presses") {
      ok = ParseInts(value, &presses, 1);
    } else if (option == "--apart") {
      apartMs = std::atof(value);
    } else if (option == "--click") {
      ok = ParseInts(value, click, 2);
    } else if (option == "--area") {
      ok = ParseInts(value, area, 4);
    } else if (option == "--focus") {
      focus = Split(value);
    } else if (option == "--quiet") {
      quietMs = std::atof(value);
    } else if (option == "--rest") {
      restMs = std::atof(value);
    } else if (option == "--shot") {
      shot = value;
    } else if (option == "--timeout") {
      timeout = std::atof(value);
    } else {
      ok = false;
    }
  }
  if (!ok || first >= argc || key.empty() || presses < 1 || apartMs < 0 || click[0] < 0 ||
      area[2] <= 0 || area[3] <= 0) {
    std::fprintf(stderr,
                 "usage: %s --key KEYSYM --presses N --apart MS --click X,Y --area X,Y,W,H "
                 "[--focus KEYSYM[,KEYSYM...]] [--quiet MS] [--rest MS] [--shot FILE.ppm] "
                 "[--timeout SECONDS] -- PROGRAM [ARGS...]\n",
                 argv[0]);
    return 2;
  }

  TScreenWatch watch;
  Display* display = watch.XDisplay();
  int xtest[4];
  if (!XTestQueryExtension(display, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
    return Fail("the display has no XTEST extension");
  }
  const auto keycode = [display](const std::string& name) -> KeyCode {
    const KeySym sym = XStringToKeysym(name.c_str());
    return sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  };
  const KeyCode timed = keycode(key);
  if (!timed) return Fail("no key " + key + " on the display's keyboard");
  const auto press = [display](KeyCode code) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
  };

  const int program = watch.Start(argv + first);
  if (watch.WaitForFirstFrame(program, timeout) < 0) return Fail("the program showed no window");
  watch.Settle(quietMs);
  const TRect window = watch.Target(program);

  // With no window manager, nothing gives the window the keyboard but this.
  const Window target = watch.TargetWindow(program);
  XSetInputFocus(display, target, RevertToParent, CurrentTime);
  XFlush(display);
  watch.Settle(quietMs);
  for (const std::string& name : focus) {
    const KeyCode code = keycode(name);
    if (!code) return Fail("no key " + name + " on the display's keyboard");
    press(code);
    watch.Settle(quietMs);
  }
  XTestFakeMotionEvent(display, -1, window.X + click[0], window.Y + click[1], CurrentTime);
  XFlush(display);
  watch.Settle(quietMs);

  // The keys, each `apartMs` after the one before; then the click, `apartMs` after the last.
  const WatchClock::time_point start = WatchClock::now();
  for (int i = 0; i < presses; ++i) {
    press(timed);
    ReadUntil(watch, After(start, apartMs * (i + 1)));
  }
  constexpr double kHoldMs = 20;  // as click_to_screen holds the button
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  ReadUntil(watch, After(WatchClock::now(), kHoldMs));
  const WatchClock::time_point released = WatchClock::now();
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  const TRect drawnArea{window.X + area[0], window.Y + area[1], area[2], area[3]};
  double lagMs = -1, totalMs = -1;
  TRect drawn;
  while (watch.NextDamage(After(released, timeout * 1000), drawn)) {
    if (drawn.Intersects(drawnArea)) {
      const WatchClock::time_point now = WatchClock::now();
      lagMs = MsBetween(released, now);
      totalMs = MsBetween(start, now);
      break;
    }
  }
  if (lagMs < 0) return Fail("the click drew nothing in the area");
  if (!shot.empty()) {
    watch.Settle(restMs);
    watch.SaveShot(window, shot.c_str());
  }

  rusage usage{};
  const int status = watch.CloseAndWait(program, usage);
  std::printf("keys_to_screen: lag_ms=%.1f total_ms=%.1f per_key_ms=%.2f status=%d\n", lagMs,
              totalMs, totalMs / presses, status);
  return status == 0 ? 0 : 1;
}
