#pragma once
// A set of pairs of 32-bit integers (two keys that belong together, such as
// a customer and one of its groups), kept packed: eight bytes a pair in a
// sorted array, plus a small hash set of the pairs added since the array was
// last merged, so that adding stays cheap while the set grows.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace nv {

class PairSet {
 public:
  void Add(int32_t first, int32_t second);
  bool Contains(int32_t first, int32_t second) const;
  size_t Size() const { return sorted_.size() + recent_.size(); }
  void Clear();

 private:
  static uint64_t Pack(int32_t first, int32_t second) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
  }
  void Merge();

  std::vector<uint64_t> sorted_;
  std::unordered_set<uint64_t> recent_;
};

}  // namespace nv
