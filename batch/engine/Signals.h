// The signals that end a sweep early: Ctrl+C (SIGINT), SIGTERM and, where the system has
// them, SIGHUP (the terminal went away), SIGQUIT (Ctrl+\) and SIGPIPE (the reader of
// standard output left). The sweep stops, its files are removed, and the program then ends
// by the same signal, so that its parent sees why (a shell shows status 128 + N).
#pragma once
#include <atomic>

// Installs the handlers, except for a signal ignored from the start (as under nohup); from
// then on a stop signal sets StopRequested.
void CatchStopSignals();
const std::atomic<bool>& StopRequested();
// The first stop signal caught, or 0.
int StopSignal();
// Ends the process by `signal` as if it had not been caught (without a core file).
[[noreturn]] void EndBySignal(int signal);
