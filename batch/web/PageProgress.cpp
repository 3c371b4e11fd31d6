// The progress of a sweep on the page: in the browser there is no terminal to draw a bar on,
// so the same calls tell the page's script (pre.js's Module.progress), which draws its own
// bar with the time left. Linked in the browser build in place of Progress.cpp.
#include <emscripten.h>

#include "batch/engine/Progress.h"

// clang-format off
EM_JS(void, TellPageProgress, (double done, double all, double bytes), {
  if (Module.progress) Module.progress(done, all, bytes);
});
// clang-format on

bool IsTerminal(std::FILE*) { return false; }

TProgressBar::TProgressBar(std::FILE* terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled) {}

// At most ten reports a second: each is a message to the page.
void TProgressBar::Update(std::uint64_t done, std::uint64_t all, std::uint64_t bytes) {
  const Clock::time_point now = Clock::now();
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  shown_ = true;
  last_ = now;
  TellPageProgress(static_cast<double>(done), static_cast<double>(all),
                   static_cast<double>(bytes));
}

void TProgressBar::Finish() { shown_ = false; }
