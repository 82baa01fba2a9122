#pragma once
// A cache of old numbers (or group short names) to new keys: texts compared
// without regard to case, each with a 32-bit key. Caches only grow during a
// run.
//
// A large installation puts hundreds of thousands of numbers into these
// caches, so they are stored compactly: the upper-cased texts one after the
// other in one arena, and an open-addressing table of (arena offset, key)
// pairs, about a third of what a node per entry costs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

class NumberCache {
 public:
  void Reserve(size_t n);
  // The first entry for a text stays, as in a list searched from the start.
  void Add(const std::string& text, int32_t key);
  bool Find(const std::string& text, int32_t& key) const;
  size_t Size() const { return count_; }
  // Bytes held for the entries (arena and table), for measuring.
  size_t MemoryBytes() const { return arena_.capacity() + slots_.capacity() * sizeof(Slot); }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    uint32_t at = kEmpty;  // offset of the entry's text in arena_
    int32_t key = 0;
  };

  // The slot holding `upper`, or the empty slot where it belongs.
  size_t Probe(std::string_view upper) const;
  std::string_view TextAt(uint32_t at) const;
  void Grow(size_t slots);

  std::vector<char> arena_;  // per entry: its length (1 byte, or 0xFF and 4 bytes), then the text
  std::vector<Slot> slots_;  // a power of two long, at most three quarters used
  size_t count_ = 0;
};

}  // namespace nv
