// Catching the stop signals, and ending by one once the files are cleaned up.
#include "batch/engine/Signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

std::atomic<bool> Stop{false};
std::atomic<int> Caught{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  Caught.compare_exchange_strong(none, signal);
  Stop.store(true);
}

#ifdef _WIN32
constexpr int kStopSignals[] = {SIGINT, SIGTERM};
#else
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
#endif

}  // namespace

void CatchStopSignals() {
#ifdef _WIN32
  for (int signal : kStopSignals) {
    if (std::signal(signal, OnStopSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
#else
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a write to a file is not cut short; a closed pipe fails
  for (int signal : kStopSignals) {
    // A signal ignored from the start stays ignored (nohup, a shell's background job).
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
#endif
}

const std::atomic<bool>& StopRequested() { return Stop; }

int StopSignal() { return Caught.load(); }

void EndBySignal(int signal) {
  std::fflush(stdout);  // the rows before the stop still reach a reader (a broken pipe fails)
#ifndef _WIN32
  if (signal == SIGQUIT) {
    // Ctrl+\ stops the sweep like Ctrl+C: a core file would be all that is left behind.
    const struct rlimit none {};
    setrlimit(RLIMIT_CORE, &none);
  }
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
#endif
  std::_Exit(128 + signal);
}
