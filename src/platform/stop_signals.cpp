#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace nv {
namespace {

std::atomic<int> requested{0};
std::mutex handlerMutex;
std::function<void(int)> handler;

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// A program started from here must not inherit the blocked signals.
void UnblockInChild() {
  sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void Watch() {
  const sigset_t set = StopSet();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    int none = 0;
    if (!requested.compare_exchange_strong(none, signal)) _exit(kExitStopped);  // asked twice
    std::function<void(int)> onStop;
    {
      std::lock_guard lock(handlerMutex);
      onStop = handler;
    }
    if (onStop) onStop(signal);
  }
}

}  // namespace

void WatchStopSignals(std::function<void(int signal)> onStop) {
  {
    std::lock_guard lock(handlerMutex);
    handler = std::move(onStop);
  }
  static std::once_flag started;
  std::call_once(started, [] {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_atfork(nullptr, nullptr, UnblockInChild);
    std::thread(Watch).detach();
  });
}

bool StopRequested() { return requested.load() != 0; }

int StopSignal() { return requested.load(); }

void RequestStop(int signal) { requested.store(signal == 0 ? SIGTERM : signal); }

void ClearStopRequest() { requested.store(0); }

}  // namespace nv
