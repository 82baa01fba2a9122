#pragma once
// A cache of old numbers (or group short names) to new keys: texts compared
// without regard to case, each with a 32-bit key. Caches only grow during a
// run.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/cp1252.h"

namespace nv {

class NumberCache {
 public:
  void Reserve(size_t n) { map_.reserve(n); }
  // The first entry for a text stays, as in a list searched from the start.
  void Add(const std::string& text, int32_t key) { map_.emplace(UpperIso8859_1(text), key); }
  bool Find(const std::string& text, int32_t& key) const {
    const auto it = map_.find(UpperIso8859_1(text));
    if (it == map_.end()) return false;
    key = it->second;
    return true;
  }
  size_t Size() const { return map_.size(); }

 private:
  std::unordered_map<std::string, int32_t> map_;
};

}  // namespace nv
