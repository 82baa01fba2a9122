#pragma once
// Where an error was raised. Every C++ throw of the program passes a hook
// that, while tracking is on, records the raw return addresses of the
// throwing thread's stack together with the thrown object. A handler that
// later decides to report the error looks the record up by the object it
// caught; resolving the addresses to functions and lines happens only then.
//
// The records are kept per thread in a small ring, so errors that are raised
// and caught in a loop cost one stack walk each and no allocation.
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <typeinfo>
#include <vector>

namespace nv {

struct ThrownStack {
  // Return addresses, the throw site first.
  std::vector<uintptr_t> frames;
  // The address of the throw (the return address of the throw call).
  uintptr_t throwAddress = 0;
  std::chrono::system_clock::time_point capturedAt;
};

// Switches the recording on or off for every thread (off at program start).
void SetThrowTracking(bool on);
bool ThrowTracking();

// How many throws this thread has recorded since it started.
uint64_t ThrowsRecordedOnThisThread();

// The record of the throw that created `error`, when it was recorded on this
// thread and has not been pushed out of the ring by later throws.
std::optional<ThrownStack> StackOfThrown(const std::exception& error);

}  // namespace nv
