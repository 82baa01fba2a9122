#pragma once
// A few values per integer key, kept for a run: the values of each key packed
// one after the other into one buffer (a kind byte, then 8 bytes for a number
// or date, or a length and the bytes of a text), and an open-addressing table
// of (key, offset) pairs. A row of eight short texts costs about a hundred
// bytes here against several hundred as a node holding a vector of values,
// which matters when a cache holds a row per customer of a large installation.
#include <cstdint>
#include <string>
#include <vector>

#include "db/value.h"

namespace nv {

class PackedRows {
 public:
  // Keeps `values` for `key`; a key kept before keeps its first values.
  void Add(int32_t key, const std::vector<Value>& values);
  // The values kept for `key` into `out`; false when none are kept.
  bool Find(int32_t key, std::vector<Value>& out) const;
  size_t Size() const { return count_; }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    int32_t key = 0;
    uint32_t at = kEmpty;  // offset of the row in data_
  };
  size_t Probe(int32_t key) const;
  void Grow();

  std::string data_;         // per row: its value count, then each value
  std::vector<Slot> slots_;  // a power of two long, at most three quarters used
  size_t count_ = 0;
};

}  // namespace nv
