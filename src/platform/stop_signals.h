#pragma once
// A request from outside to end the program: SIGINT (Ctrl+C), SIGTERM and
// SIGHUP (the end of a desktop session or terminal). The Firebird client
// installs handlers of its own on first use, which shut its connections
// down and leave the program running; so the signals are blocked in every
// thread and taken by one watching thread instead. A run in progress then
// stops at its next record, keeping what it wrote, and the program ends.
#include <functional>

namespace nv {

// The exit status of a program that ended on a stop request.
inline constexpr int kExitStopped = 130;

// Blocks the stop signals in the calling thread (and so in every thread it
// starts later) and starts the watching thread. Call it first in main,
// before anything else starts a thread. `onStop` runs on the watching
// thread after the request is recorded; a second signal ends the process
// at once with kExitStopped. Later calls only replace `onStop`.
void WatchStopSignals(std::function<void(int signal)> onStop = nullptr);

// True once a stop signal arrived (or RequestStop was called).
bool StopRequested();
// The signal that asked (0 when none).
int StopSignal();

// The same request without a signal; ClearStopRequest forgets it (tests).
void RequestStop(int signal);
void ClearStopRequest();

}  // namespace nv
