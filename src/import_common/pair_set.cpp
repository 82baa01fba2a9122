#include "import_common/pair_set.h"

#include <algorithm>

namespace nv {

void PairSet::Add(int32_t first, int32_t second) {
  const uint64_t pair = Pack(first, second);
  if (std::binary_search(sorted_.begin(), sorted_.end(), pair)) return;
  recent_.insert(pair);
  // The hash set costs several times the bytes of the array: it is merged
  // once it holds a quarter of the array's pairs (and at least a few
  // thousand), so merges grow rarer as the set grows.
  if (recent_.size() >= 4096 + sorted_.size() / 4) Merge();
}

bool PairSet::Contains(int32_t first, int32_t second) const {
  const uint64_t pair = Pack(first, second);
  return recent_.count(pair) != 0 || std::binary_search(sorted_.begin(), sorted_.end(), pair);
}

void PairSet::Clear() {
  sorted_ = {};
  recent_ = {};
}

void PairSet::Merge() {
  const size_t middle = sorted_.size();
  sorted_.insert(sorted_.end(), recent_.begin(), recent_.end());
  std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(middle), sorted_.end());
  std::inplace_merge(sorted_.begin(), sorted_.begin() + static_cast<std::ptrdiff_t>(middle), sorted_.end());
  recent_ = {};
}

}  // namespace nv
