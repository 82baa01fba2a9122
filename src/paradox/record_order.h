#pragma once
// The records of a table in the order of one of its indexes, by position:
// built in memory from every record's key, or read from the index's files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nv::paradox {

// A record by data block (1-based) and slot within it.
struct RecordRef {
  uint32_t block;
  uint32_t slot;
};

class RecordOrder {
 public:
  virtual ~RecordOrder() = default;
  virtual size_t Size() const = 0;
  virtual RecordRef At(size_t i) const = 0;
  // Positions in [from, to) whose key, cut to the prefix's length, equals it.
  virtual std::pair<size_t, size_t> EqualRange(const std::string& prefix, size_t from, size_t to) const = 0;
  virtual bool FromIndexFile() const { return false; }
};

struct IndexEntry {
  std::string key;
  uint32_t block;
  uint32_t slot;
};

// The order built in memory from every record's key.
class MemoryOrder : public RecordOrder {
 public:
  explicit MemoryOrder(std::vector<IndexEntry> entries) : entries_(std::move(entries)) {}
  size_t Size() const override { return entries_.size(); }
  RecordRef At(size_t i) const override { return {entries_[i].block, entries_[i].slot}; }
  std::pair<size_t, size_t> EqualRange(const std::string& prefix, size_t from, size_t to) const override {
    const auto begin = entries_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(to);
    const size_t n = prefix.size();
    auto first = std::lower_bound(begin, end, prefix, [n](const IndexEntry& e, const std::string& p) {
      return e.key.compare(0, n, p) < 0;
    });
    auto last = std::upper_bound(first, end, prefix, [n](const std::string& p, const IndexEntry& e) {
      return e.key.compare(0, n, p) > 0;
    });
    return {static_cast<size_t>(first - entries_.begin()), static_cast<size_t>(last - entries_.begin())};
  }

 private:
  std::vector<IndexEntry> entries_;
};

}  // namespace nv::paradox
