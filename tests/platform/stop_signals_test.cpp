// A stop signal is taken by the watching thread, never by a handler of a
// library loaded later: the request is recorded, the callback runs, and the
// process goes on until the program ends it.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace nv {
namespace {

TEST(StopSignals, SigtermBecomesARequestAndTheProcessGoesOn) {
  std::atomic<int> seen{0};
  WatchStopSignals([&](int signal) { seen = signal; });
  ClearStopRequest();
  // A library that installs its own handler afterwards never sees the
  // signal: it stays blocked in every thread but the watcher's wait.
  static std::atomic<bool> handlerRan{false};
  struct sigaction action {};
  action.sa_handler = [](int) { handlerRan = true; };
  sigaction(SIGTERM, &action, nullptr);

  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  for (int i = 0; i < 500 && seen == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(seen, SIGTERM);
  EXPECT_TRUE(StopRequested());
  EXPECT_EQ(StopSignal(), SIGTERM);
  EXPECT_FALSE(handlerRan);

  ClearStopRequest();
  WatchStopSignals(nullptr);
  EXPECT_FALSE(StopRequested());
}

}  // namespace
}  // namespace nv
