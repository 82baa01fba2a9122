#include "support/throw_trace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>

namespace nv {
namespace {

constexpr int kMaxFrames = 48;
constexpr unsigned kRingSize = 8;

struct ThrowRecord {
  const void* object = nullptr;
  const std::type_info* type = nullptr;
  unsigned generation = 0;
  uintptr_t throwAddress = 0;
  std::chrono::system_clock::time_point when;
  int count = 0;
  void* frames[kMaxFrames];
};

std::atomic<bool> tracking{false};
// Raised at every switch, so that a record made before tracking was switched
// off is never taken for a later throw at the same address.
std::atomic<unsigned> generation{0};

struct ThrowRing {
  ThrowRecord records[kRingSize];
  unsigned next = 0;
  uint64_t recorded = 0;
};

ThrowRing& Ring() {
  thread_local ThrowRing ring;
  return ring;
}

// Not inlined into the hook, so that the hook itself stays small; the frames
// above the throw site are dropped by looking for its return address.
[[gnu::noinline]] void Record(void* object, std::type_info* type, void* throwSite) {
  ThrowRing& ring = Ring();
  ThrowRecord& record = ring.records[ring.next];
  ring.next = (ring.next + 1) % kRingSize;
  ++ring.recorded;
  record.object = object;
  record.type = type;
  record.generation = generation.load(std::memory_order_relaxed);
  record.throwAddress = reinterpret_cast<uintptr_t>(throwSite);
  record.when = std::chrono::system_clock::now();
  const int count = ::backtrace(record.frames, kMaxFrames);
  int first = 0;
  while (first < count && record.frames[first] != throwSite) ++first;
  if (first == count) first = 0;  // the site was not found: keep everything
  std::copy(record.frames + first, record.frames + count, record.frames);
  record.count = count - first;
}

// The address range of the loaded object that holds `address`; empty when
// none does.
struct Image {
  uintptr_t start = 0, end = 0;
  bool Holds(const void* address) const {
    const auto a = reinterpret_cast<uintptr_t>(address);
    return a >= start && a < end;
  }
};

Image ImageOf(const void* address) {
  dl_find_object found{};
  if (_dl_find_object(const_cast<void*>(address), &found) != 0) return {};
  return {reinterpret_cast<uintptr_t>(found.dlfo_map_start), reinterpret_cast<uintptr_t>(found.dlfo_map_end)};
}

// Only throws of the program itself and of the C++ runtime it calls can
// reach a handler that reports them. The database engine in this process
// raises and catches exceptions of its own inside many of its calls (a
// lookup that finds no row is one); walking the stack for each of those
// would cost more than the lookup.
bool IsReportableSite(const void* throwSite) {
  static const Image program = ImageOf(reinterpret_cast<const void*>(&IsReportableSite));
  static const Image runtime = ImageOf(::dlsym(RTLD_NEXT, "__cxa_throw"));
  return program.Holds(throwSite) || runtime.Holds(throwSite);
}

}  // namespace

void SetThrowTracking(bool on) {
  generation.fetch_add(1, std::memory_order_relaxed);
  tracking.store(on, std::memory_order_relaxed);
}
bool ThrowTracking() { return tracking.load(std::memory_order_relaxed); }

uint64_t ThrowsRecordedOnThisThread() { return Ring().recorded; }

std::optional<ThrownStack> StackOfThrown(const std::exception& error) {
  const void* object = dynamic_cast<const void*>(&error);
  const ThrowRing& ring = Ring();
  const unsigned current = generation.load(std::memory_order_relaxed);
  for (unsigned i = 1; i <= kRingSize; ++i) {  // newest first
    const ThrowRecord& record = ring.records[(ring.next + kRingSize - i) % kRingSize];
    if (record.object != object || record.generation != current || !record.type || *record.type != typeid(error))
      continue;
    ThrownStack stack;
    stack.throwAddress = record.throwAddress;
    stack.capturedAt = record.when;
    for (int f = 0; f < record.count; ++f) stack.frames.push_back(reinterpret_cast<uintptr_t>(record.frames[f]));
    return stack;
  }
  return std::nullopt;
}

}  // namespace nv

// Every throw of the process lands here (libstdc++ is linked
// dynamically, so this definition in the program wins); the real function is
// the next one in the lookup order.
namespace __cxxabiv1 {
extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  using RealThrow = void (*)(void*, std::type_info*, void (*)(void*));
  static const RealThrow realThrow = reinterpret_cast<RealThrow>(::dlsym(RTLD_NEXT, "__cxa_throw"));
  void* const site = __builtin_return_address(0);
  if (nv::tracking.load(std::memory_order_relaxed) && nv::IsReportableSite(site)) nv::Record(object, type, site);
  realThrow(object, type, destroy);
  __builtin_unreachable();
}
}  // namespace __cxxabiv1
