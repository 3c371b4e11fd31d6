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

// Programs started one after another on one display, each waited for until its first frame
// is complete (so that the next window mapped is the next program's).
class TScreenWatch {
 public:
  // Opens the display (nullptr: $DISPLAY) and starts watching it; the programs started here
  // are shown there. Exits with status 2 and a message when the display or its DAMAGE
  // extension is missing.
  explicit TScreenWatch(const char* displayName = nullptr);
  ~TScreenWatch();
  TScreenWatch(const TScreenWatch&) = delete;
  TScreenWatch& operator=(const TScreenWatch&) = delete;

  Display* XDisplay() const { return display_; }

  // Starts a program and returns its number (0, 1, ...); the clock of WaitForFirstFrame runs
  // from here. Start the next one only once this one's first frame is complete.
  int Start(char** argv);
  // Milliseconds from Start until every pixel of the program's first mapped top-level window
  // has been drawn; -1 when that did not happen within the timeout (the program ended, or its
  // window went away first).
  double WaitForFirstFrame(int program, double timeoutSeconds);
  // The program's window, in screen coordinates.
  TRect Target(int program) const;
  // The program's window on the server.
  Window TargetWindow(int program) const;

  // The next rectangle drawn on the screen, waiting until `deadline`; false when none came
  // or a watched window went away.
  bool NextDamage(WatchClock::time_point deadline, TRect& drawn);
  // Reads what is drawn until nothing has been drawn for `quietMs`.
  void Settle(double quietMs);

  // A screen rectangle's pixels as 0xRRGGBB words (the screen is taken to be TrueColor).
  std::vector<std::uint32_t> Grab(TRect r) const;
  // Saves a screen rectangle as a binary PPM.
  void SaveShot(TRect r, const char* path) const;

  // Asks the program's window to close (WM_DELETE_WINDOW, as a window manager would), waits
  // for the program to end (killing it after 5 s) and returns its exit status (128 + signal
  // when a signal ended it). `usage` receives its resource use, with the peak resident set.
  int CloseAndWait(int program, rusage& usage);

 private:
  struct TProgram {
    pid_t Pid = -1;
    WatchClock::time_point Started;
    Window Target = 0;
    bool Gone = false;  // its window was unmapped or destroyed
    bool Resized = false;
    bool Exited = false;
    int ExitStatus = 0;
    rusage Usage{};
  };
  // Reads one queued event and keeps track of the windows; damage goes to `drawn` and
  // returns true.
  bool HandleEvent(TRect& drawn);
  bool Reaped(TProgram& p);
  bool AnyGone() const;

  Display* display_ = nullptr;
  std::string displayName_;
  Window root_ = 0;
  int damageEvent_ = 0;
  std::map<Window, TRect> geometry_;  // top-level windows as created and configured
  std::vector<TProgram> programs_;
};
