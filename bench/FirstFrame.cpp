// Starts a program on the X display and measures, from the outside and without touching the
// program, how long it takes until its first top-level window is fully painted, and its peak
// resident memory. Prints one line: "first_frame_ms=<t> peak_rss_kb=<k> status=<s>".
//
// How: before the program starts, the X DAMAGE extension is asked to report every rectangle
// drawn anywhere on the screen (damage on the root window, which includes its children), and
// the root window's substructure events give each new window's geometry and its mapping.
// Once the first mapped top-level window has had every one of its pixels drawn, its first
// frame is on screen. The window is then asked to close (WM_DELETE_WINDOW, as a window
// manager would) and the peak resident set comes from wait4(), the same figure GNU time
// prints as %M.
//
// Usage: first_frame [--timeout SECONDS] [--shot FILE.ppm] -- PROGRAM [ARGS...]
// --shot saves the window as it was when its first frame was seen, to check by eye that
// what was timed is the finished window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// Which pixels of a window have been drawn so far.
class Coverage {
 public:
  explicit Coverage(Rect window)
      : window_(window),
        drawn_(static_cast<std::size_t>(window.Width) * static_cast<std::size_t>(window.Height)),
        left_(drawn_.size()) {}

  // Marks the part of a screen rectangle that falls in the window.
  void Add(Rect r) {
    const int x1 = std::max(r.X, window_.X) - window_.X;
    const int y1 = std::max(r.Y, window_.Y) - window_.Y;
    const int x2 = std::min(r.X + r.Width, window_.X + window_.Width) - window_.X;
    const int y2 = std::min(r.Y + r.Height, window_.Y + window_.Height) - window_.Y;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * window_.Width + x;
        if (!drawn_[i]) {
          drawn_[i] = true;
          --left_;
        }
      }
    }
  }
  bool Complete() const { return left_ == 0; }

 private:
  Rect window_;
  std::vector<bool> drawn_;
  std::size_t left_;
};

// Saves a screen rectangle as a binary PPM; the screen is taken to be 24-bit TrueColor.
void SaveShot(Display* display, Window root, Rect r, const char* path) {
  XImage* image = XGetImage(display, root, r.X, r.Y, static_cast<unsigned>(r.Width),
                            static_cast<unsigned>(r.Height), AllPlanes, ZPixmap);
  std::FILE* out = image ? std::fopen(path, "wb") : nullptr;
  if (out) {
    std::fprintf(out, "P6\n%d %d\n255\n", r.Width, r.Height);
    for (int y = 0; y < r.Height; ++y) {
      for (int x = 0; x < r.Width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, out);
      }
    }
    std::fclose(out);
  }
  if (image) XDestroyImage(image);
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // the window may be gone already

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void AskToClose(Display* display, Window window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &e);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  double timeout = 30;
  const char* shot = nullptr;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
      timeout = std::atof(argv[++first]);
    } else if (std::strcmp(argv[first], "--shot") == 0 && first + 1 < argc) {
      shot = argv[++first];
    } else if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [--timeout SECONDS] [--shot FILE.ppm] -- PROGRAM [ARGS...]\n",
                 argv[0]);
    return 2;
  }

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_frame: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, True);  // everything drawn before now is not the program's
  const int fd = ConnectionNumber(display);
  fcntl(fd, F_SETFD, FD_CLOEXEC);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("first_frame: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[first], argv + first);
    std::perror("first_frame: exec");
    _exit(127);
  }

  std::map<Window, Rect> geometry;  // top-level windows as created and configured
  Window target = None;
  bool targetGone = false;  // unmapped or destroyed: what is drawn there now is not its own
  std::unique_ptr<Coverage> coverage;
  double firstFrameMs = -1;
  bool exited = false;
  Clock::time_point exitedAt;
  int status = 0;
  rusage usage{};
  while (firstFrameMs < 0 && !targetGone && MsSince(start) < timeout * 1000) {
    // A program that has ended may still have a frame in the server's queue; its window's
    // unmapping comes after it, so events are read until then (or the time is up).
    if (!exited && wait4(child, &status, WNOHANG, &usage) == child) {
      exited = true;
      exitedAt = Clock::now();
    }
    while (XPending(display) > 0 && firstFrameMs < 0 && !targetGone) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
        const XCreateWindowEvent& c = e.xcreatewindow;
        geometry[c.window] = {c.x, c.y, c.width, c.height};
      } else if (e.type == ConfigureNotify && geometry.count(e.xconfigure.window)) {
        const XConfigureEvent& c = e.xconfigure;
        geometry[c.window] = {c.x, c.y, c.width, c.height};
        if (c.window == target) {
          coverage = std::make_unique<Coverage>(geometry[c.window]);  // a new frame
        }
      } else if (e.type == MapNotify && target == None && !e.xmap.override_redirect &&
                 geometry.count(e.xmap.window)) {
        target = e.xmap.window;
        coverage = std::make_unique<Coverage>(geometry[target]);
      } else if ((e.type == UnmapNotify && e.xunmap.window == target) ||
                 (e.type == DestroyNotify && e.xdestroywindow.window == target)) {
        targetGone = true;
      } else if (e.type == damageEvent + XDamageNotify && coverage) {
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
        coverage->Add({d.area.x, d.area.y, d.area.width, d.area.height});
        if (coverage->Complete()) {
          firstFrameMs = MsSince(start);
          if (shot) SaveShot(display, root, geometry[target], shot);
        }
      }
    }
    if (firstFrameMs >= 0 || targetGone) break;
    if (exited && MsSince(exitedAt) > 1000) break;  // ended, and nothing more came
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 1);  // wake at least every millisecond to notice the program ending
  }
  if (!exited) {
    if (target != None && !targetGone) AskToClose(display, target);
    const Clock::time_point asked = Clock::now();
    while (wait4(child, &status, WNOHANG, &usage) != child) {
      if (MsSince(asked) > 5000) {
        kill(child, SIGKILL);
        wait4(child, &status, 0, &usage);
        break;
      }
      usleep(1000);
    }
  }
  XCloseDisplay(display);

  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("first_frame_ms=%.1f peak_rss_kb=%ld status=%d\n", firstFrameMs, usage.ru_maxrss,
              code);
  return firstFrameMs < 0 || code != 0 ? 1 : 0;
}
