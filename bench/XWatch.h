// Watches a program's window on an X display from the outside, without touching the
// program: when its first top-level window has every pixel drawn, and what is drawn after.
//
// How: before the program starts, the X DAMAGE extension is asked to report every rectangle
// drawn anywhere on the screen (damage on the root window, which includes its children), and
// the root window's substructure events give each new window's geometry and its mapping.
#pragma once
#include <X11/Xlib.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using WatchClock = std::chrono::steady_clock;

struct TRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool Intersects(const TRect& r) const {
    return X < r.X + r.Width && r.X < X + Width && Y < r.Y + r.Height && r.Y < Y + Height;
  }
};

double MsBetween(WatchClock::time_point from, WatchClock::time_point to);

class TScreenWatch {
 public:
  // Opens the display and starts watching it. Exits with status 2 and a message when the
  // display or its DAMAGE extension is missing.
  TScreenWatch();
  ~TScreenWatch();
  TScreenWatch(const TScreenWatch&) = delete;
  TScreenWatch& operator=(const TScreenWatch&) = delete;

  Display* XDisplay() const { return display_; }
  Window Root() const { return root_; }

  // Starts the program; the clock of WaitForFirstFrame runs from here.
  void Start(char** argv);
  // Milliseconds from Start until every pixel of the program's first mapped top-level window
  // has been drawn; -1 when that did not happen within the timeout (the program ended, or its
  // window went away first).
  double WaitForFirstFrame(double timeoutSeconds);
  // The window found by WaitForFirstFrame, in screen coordinates.
  TRect Target() const { return geometry_.count(target_) ? geometry_.at(target_) : TRect{}; }

  // The next rectangle drawn on the screen, waiting until `deadline`; false when none came
  // or the window went away.
  bool NextDamage(WatchClock::time_point deadline, TRect& drawn);
  // Reads what is drawn until nothing has been drawn for `quietMs`.
  void Settle(double quietMs);

  // A screen rectangle's pixels as 0xRRGGBB words (the screen is taken to be TrueColor).
  std::vector<std::uint32_t> Grab(TRect r) const;
  // Saves a screen rectangle as a binary PPM.
  void SaveShot(TRect r, const char* path) const;

  // Asks the window to close (WM_DELETE_WINDOW, as a window manager would), waits for the
  // program to end (killing it after 5 s) and returns its exit status (128 + signal when a
  // signal ended it). `usage` receives its resource use, with the peak resident set.
  int CloseAndWait(rusage& usage);

 private:
  // Reads one event, if one is queued, and keeps track of the windows; damage goes to
  // `drawn` and returns true.
  bool HandleEvent(TRect& drawn);
  bool Reaped(int& status, rusage& usage);

  Display* display_ = nullptr;
  Window root_ = 0;
  int damageEvent_ = 0;
  pid_t child_ = -1;
  WatchClock::time_point started_;
  std::map<Window, TRect> geometry_;  // top-level windows as created and configured
  Window target_ = 0;
  bool targetGone_ = false;  // unmapped or destroyed: what is drawn there now is not its own
  bool targetResized_ = false;
  bool exited_ = false;
  int status_ = 0;
  rusage usage_{};
};
