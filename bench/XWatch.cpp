// The outside view of a program's window: its mapping, its first frame and its later drawing.
#include "XWatch.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Which pixels of a window have been drawn so far.
class Coverage {
 public:
  // `left_` is initialised from `drawn_`, so `drawn_` must stay declared before it. A window
  // without pixels is complete from the start.
  explicit Coverage(TRect window)
      : window_(window),
        drawn_(static_cast<std::size_t>(window.Width) * static_cast<std::size_t>(window.Height)),
        left_(drawn_.size()) {}

  // Marks the part of a screen rectangle that falls in the window.
  void Add(TRect r) {
    // Clips to the window and shifts to its own coordinates: for a window at X 100, 50 wide, a
    // rectangle at 90, 30 wide, gives columns 0 to 19. Without overlap the end isn't above the
    // start, and the loops do nothing.
    const int x1 = std::max(r.X, window_.X) - window_.X;
    const int y1 = std::max(r.Y, window_.Y) - window_.Y;
    const int x2 = std::min(r.X + r.Width, window_.X + window_.Width) - window_.X;
    const int y2 = std::min(r.Y + r.Height, window_.Y + window_.Height) - window_.Y;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * window_.Width + x;
        // Rectangles may overlap, so a pixel lowers the count only the first time it is drawn.
        if (!drawn_[i]) {
          drawn_[i] = true;
          --left_;
        }
      }
    }
  }
  bool Complete() const { return left_ == 0; }

 private:
  TRect window_;
  std::vector<bool> drawn_;
  std::size_t left_;
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // the window may be gone already

// Waits until the display's connection has something to read, or `ms` have passed.
void WaitReadable(Display* display, double ms) {
  // Rounding up keeps a wait of 0.3 ms from becoming a busy loop, and the clamp matters because
  // poll takes a negative timeout as forever. Poll sees only the socket, not events Xlib has
  // already queued, so callers drain XPending first.
  pollfd p{ConnectionNumber(display), POLLIN, 0};
  poll(&p, 1, static_cast<int>(std::ceil(std::max(ms, 0.0))));
}

}  // namespace

double MsBetween(WatchClock::time_point from, WatchClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Window and damage reports are requested before a program can be started, so its first mapping
// and drawing can't be missed. Without a display or the DAMAGE extension the process ends with
// status 2.
TScreenWatch::TScreenWatch(const char* displayName) {
  display_ = XOpenDisplay(displayName);
  if (!display_) {
    std::fprintf(stderr, "cannot open the display %s\n", displayName ? displayName : "");
    std::exit(2);
  }
  // The resolved name, valid also when the caller passed null; Start hands it to the programs.
  displayName_ = DisplayString(display_);
  XSetErrorHandler(IgnoreXErrors);
  int damageError = 0;
  if (!XDamageQueryExtension(display_, &damageEvent_, &damageError)) {
    std::fprintf(stderr, "the X server has no DAMAGE extension\n");
    std::exit(2);
  }
  root_ = DefaultRootWindow(display_);
  XSelectInput(display_, root_, SubstructureNotifyMask);
  // Raw rectangles report each drawing as it happens, so the damage never has to be subtracted to
  // get further events.
  XDamageCreate(display_, root_, XDamageReportRawRectangles);
  XSync(display_, True);  // everything drawn before now is not the program's
  fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
}

// A program already reaped is skipped, since its pid may belong to another process by now. The
// others are killed and waited for, so none stays behind as a zombie.
TScreenWatch::~TScreenWatch() {
  for (TProgram& p : programs_) {
    if (!p.Exited) {
      kill(p.Pid, SIGKILL);
      waitpid(p.Pid, nullptr, 0);
    }
  }
  XCloseDisplay(display_);
}

// The clock is read before the fork, so process creation counts towards the first frame. The
// result is the index the other methods take as `program`.
int TScreenWatch::Start(char** argv) {
  TProgram p;
  p.Started = WatchClock::now();
  p.Pid = fork();
  if (p.Pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (p.Pid == 0) {
    setenv("DISPLAY", displayName_.c_str(), 1);
    execvp(argv[0], argv);
    std::perror("exec");
    // _exit skips the exit handlers and stdio buffers the child has copied from the parent.
    _exit(127);
  }
  programs_.push_back(p);
  return static_cast<int>(programs_.size()) - 1;
}

TRect TScreenWatch::Target(int program) const {
  const auto found = geometry_.find(programs_.at(static_cast<std::size_t>(program)).Target);
  return found != geometry_.end() ? found->second : TRect{};
}

Window TScreenWatch::TargetWindow(int program) const {
  return programs_.at(static_cast<std::size_t>(program)).Target;
}

// WNOHANG makes this a poll: wait4 returns 0 while the program runs. Status and usage can be
// collected only once, so they are kept in `p`, and Exited prevents a second wait.
bool TScreenWatch::Reaped(TProgram& p) {
  if (!p.Exited && wait4(p.Pid, &p.ExitStatus, WNOHANG, &p.Usage) == p.Pid) p.Exited = true;
  return p.Exited;
}

bool TScreenWatch::AnyGone() const {
  return std::any_of(programs_.begin(), programs_.end(), [](const TProgram& p) { return p.Gone; });
}

// Takes one event and returns true only for damage, with `drawn` set; otherwise `drawn` is
// untouched. XNextEvent blocks on an empty queue, so callers check XPending first.
bool TScreenWatch::HandleEvent(TRect& drawn) {
  XEvent e;
  XNextEvent(display_, &e);
  const auto ofWindow = [this](Window w) {
    return std::find_if(programs_.begin(), programs_.end(),
                        [w](const TProgram& p) { return p.Target == w; });
  };
  if (e.type == CreateNotify && e.xcreatewindow.parent == root_) {
    const XCreateWindowEvent& c = e.xcreatewindow;
    geometry_[c.window] = {c.x, c.y, c.width, c.height};
  } else if (e.type == ConfigureNotify && geometry_.count(e.xconfigure.window)) {
    const XConfigureEvent& c = e.xconfigure;
    geometry_[c.window] = {c.x, c.y, c.width, c.height};
    const auto p = ofWindow(c.window);
    // Set for a mere move as well, since coverage is reckoned at the window's place on the screen.
    if (p != programs_.end()) p->Resized = true;
  } else if (e.type == MapNotify && !e.xmap.override_redirect && geometry_.count(e.xmap.window) &&
             !programs_.empty() && programs_.back().Target == 0 &&
             ofWindow(e.xmap.window) == programs_.end()) {
    programs_.back().Target = e.xmap.window;  // the newest program's first window
  } else if (e.type == UnmapNotify || e.type == DestroyNotify) {
    const Window w = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
    // Programs still without a window have Target 0, which a zero id would match.
    const auto p = w != 0 ? ofWindow(w) : programs_.end();
    if (p != programs_.end()) p->Gone = true;
  } else if (e.type == damageEvent_ + XDamageNotify) {
    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
    drawn = {d.area.x, d.area.y, d.area.width, d.area.height};
    return true;
  }
  return false;
}

// Returns the milliseconds from Start until every pixel of the window has been drawn at least
// once, or -1 on timeout, when the window goes away, or when the program ends without completing a
// frame.
double TScreenWatch::WaitForFirstFrame(int program, double timeoutSeconds) {
  TProgram& p = programs_.at(static_cast<std::size_t>(program));
  std::unique_ptr<Coverage> coverage;
  WatchClock::time_point exitedAt;
  bool exited = p.Exited;
  while (MsBetween(p.Started, WatchClock::now()) < timeoutSeconds * 1000) {
    // A program that has ended may still have a frame in the server's queue; its window's
    // unmapping comes after it, so events are read until then (or a second has passed).
    if (!exited && Reaped(p)) {
      exited = true;
      exitedAt = WatchClock::now();
    }
    while (XPending(display_) > 0) {
      TRect drawn;
      const bool damage = HandleEvent(drawn);
      if (p.Gone) return -1;
      // This comes before the damage is added, so a rectangle that follows a resize counts towards
      // the new frame. Damage from before the mapping is dropped.
      if (p.Target != 0 && (!coverage || p.Resized)) {  // mapped, or a new frame begins
        coverage = std::make_unique<Coverage>(Target(program));
        p.Resized = false;
      }
      if (damage && coverage) {
        coverage->Add(drawn);
        if (coverage->Complete()) return MsBetween(p.Started, WatchClock::now());
      }
    }
    if (exited && MsBetween(exitedAt, WatchClock::now()) > 1000) return -1;
    WaitReadable(display_, 1);  // wake at least every millisecond to notice the program ending
  }
  return -1;
}

// Queued events are read before the deadline is checked, so damage already received is returned
// even when the deadline has passed. False means time ran out or a program's window is gone.
bool TScreenWatch::NextDamage(WatchClock::time_point deadline, TRect& drawn) {
  for (;;) {
    while (XPending(display_) > 0) {
      if (HandleEvent(drawn)) return true;
      if (AnyGone()) return false;
    }
    const double left = MsBetween(WatchClock::now(), deadline);
    if (left <= 0) return false;
    WaitReadable(display_, left);
  }
}

void TScreenWatch::Settle(double quietMs) {
  TRect drawn;
  // Each drawing sets a new deadline, so this ends only after `quietMs` without any, or once a
  // window is gone. Microseconds keep fractions: 2.5 ms becomes 2500.
  while (NextDamage(WatchClock::now() + std::chrono::microseconds(std::lround(quietMs * 1000)),
                    drawn)) {
  }
}

std::vector<std::uint32_t> TScreenWatch::Grab(TRect r) const {
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(display_, root_, r.X, r.Y, static_cast<unsigned>(r.Width),
                            static_cast<unsigned>(r.Height), AllPlanes, ZPixmap);
  // XGetImage fails for an area reaching beyond the screen, for one; the caller then gets an empty
  // vector.
  if (!image) return pixels;
  pixels.reserve(static_cast<std::size_t>(r.Width) * static_cast<std::size_t>(r.Height));
  for (int y = 0; y < r.Height; ++y) {
    for (int x = 0; x < r.Width; ++x) {
      // The mask drops the bits above the 24 of colour, so they can't make equal colours compare
      // as different.
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return pixels;
}

void TScreenWatch::SaveShot(TRect r, const char* path) const {
  const std::vector<std::uint32_t> pixels = Grab(r);
  std::FILE* out = pixels.empty() ? nullptr : std::fopen(path, "wb");
  if (!out) return;
  std::fprintf(out, "P6\n%d %d\n255\n", r.Width, r.Height);
  for (const std::uint32_t p : pixels) {
    // P6 wants red, green, blue in that order: 0x336699 is written as 33, 66, 99 (hex).
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
  }
  std::fclose(out);
}

// Asks the window to close as a window manager would, then polls for the end and kills the program
// after 5 seconds. Without a window nothing is sent, and the program has the same time to end by
// itself. A death by signal is returned as 128 plus its number: 137 for SIGKILL.
int TScreenWatch::CloseAndWait(int program, rusage& usage) {
  TProgram& p = programs_.at(static_cast<std::size_t>(program));
  if (!Reaped(p)) {
    if (p.Target != 0 && !p.Gone) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = p.Target;
      e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(display_, p.Target, False, NoEventMask, &e);
      // The loop below never touches the connection, so without the flush the request could stay
      // in Xlib's buffer until the kill.
      XFlush(display_);
    }
    const WatchClock::time_point asked = WatchClock::now();
    while (!Reaped(p)) {
      if (MsBetween(asked, WatchClock::now()) > 5000) {
        kill(p.Pid, SIGKILL);
        wait4(p.Pid, &p.ExitStatus, 0, &p.Usage);
        // Keeps the destructor from signalling a pid that has been reaped.
        p.Exited = true;
        break;
      }
      usleep(1000);
    }
  }
  usage = p.Usage;
  return WIFEXITED(p.ExitStatus) ? WEXITSTATUS(p.ExitStatus) : 128 + WTERMSIG(p.ExitStatus);
}
