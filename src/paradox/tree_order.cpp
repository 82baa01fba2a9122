/*
 * Builds, from an index tree and the data file it lists, a position order over all records and
 * answers prefix searches in it. The constructor walks the tree depth first and checks blocks and
 * key order as it goes. It passes each record to onRecord and records each listed data block's
 * place (leaves_, leafOf_) and the position of its first record (starts_). Locate needs only
 * starts_. EqualRange calls Bound twice; Bound descends the tree and binary-searches one block
 * read into buffer_, the mutable state the const searches share.
 */
#include "paradox/tree_order.h"

#include <algorithm>

#include "paradox/paradox_error.h"
#include "paradox/table_header.h"

namespace nv::paradox {

TreeOrder::TreeOrder(std::unique_ptr<IndexTree> tree, IndexedFile file,
                     const std::function<void(const unsigned char* record)>& onRecord)
    : tree_(std::move(tree)), file_(std::move(file)), buffer_(static_cast<size_t>(file_.blockSize)) {
  const std::string& path = tree_->PathText();
  auto fail = [&path](const char* what) { ThrowCorrupt(path, what); };
  // Sized one past the block count so a block number indexes it directly; a second visit means the
  // tree reaches a block twice.
  std::vector<bool> treeSeen(static_cast<size_t>(tree_->Blocks()) + 1, false);
  listed_.assign(static_cast<size_t>(file_.blocks) + 1, false);
  starts_.push_back(0);
  std::string last;
  bool any = false;
  std::vector<std::string> pending;  // entry keys waiting for the first record below them
  std::function<void(uint32_t, int)> walk = [&](uint32_t n, int level) {
    if (n > tree_->Blocks() || treeSeen[n]) fail("der Index verweist doppelt auf einen Block");
    treeSeen[n] = true;
    for (const auto& e : tree_->Read(n)) {
      // An entry key must lie strictly above the last record key read, so entries and records form
      // one rising sequence.
      if (any && !(last < e.key)) fail("der Index ist nicht sortiert");
      pending.push_back(e.key);
      // Above the lowest level an entry's child is another tree block; at the lowest level it is a
      // data block.
      if (level + 1 < tree_->Levels()) {
        walk(e.child, level + 1);
        continue;
      }
      if (e.child > file_.blocks || listed_[e.child]) fail("der Index verweist auf einen ungültigen Datenblock");
      listed_[e.child] = true;
      const int records = file_.read(e.child, buffer_);
      if (records == 0) fail("der Index verweist auf einen leeren Datenblock");
      for (int r = 0; r < records; ++r) {
        const unsigned char* rec = buffer_.data() + 6 + static_cast<size_t>(r) * static_cast<size_t>(file_.recordSize);
        std::string key = file_.keyOf(rec);
        if (any && !(last < key)) fail("die Schlüssel der indizierten Datei sind nicht sortiert");
        // No pending entry key may exceed the first record key below it; an entry "M" over a block
        // starting at "K" fails.
        for (const auto& p : pending)
          if (key < p) fail("ein Schlüssel des Index passt nicht zu seinem Datenblock");
        pending.clear();
        last = std::move(key);
        any = true;
        // rec points into buffer_, which the next block read overwrites.
        onRecord(rec);
      }
      leaves_.push_back(e.child);
      // starts_ stays cumulative: blocks of 3 and 4 records give {0, 3, 7}.
      starts_.push_back(starts_.back() + static_cast<uint32_t>(records));
    }
  };
  walk(tree_->Root(), 0);
  if (!pending.empty()) fail("der Index verweist auf einen leeren Teilbaum");
  // buffer_ still holds the walk's last block; marking it empty makes Bound read its block anew.
  bufferBlock_ = 0;
  leafOf_.assign(static_cast<size_t>(file_.blocks) + 1, 0);
  for (size_t i = 0; i < leaves_.size(); ++i) leafOf_[leaves_[i]] = static_cast<uint32_t>(i);
}

RecordRef TreeOrder::Locate(size_t i) const {
  // With starts_ {0, 3, 7}, i = 5 finds 7 at index 2, so leaf 1 and slot 5 - 3 = 2; i must be
  // below Size().
  const size_t leaf = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
  return {leaves_[leaf], static_cast<uint32_t>(i - starts_[leaf])};
}

std::pair<size_t, size_t> TreeOrder::EqualRange(const std::string& prefix, size_t from, size_t to) const {
  auto clamp = [&](size_t v) { return std::min(std::max(v, from), to); };
  if (Size() == 0) return {from, from};
  const size_t first = clamp(Bound(prefix, false));
  const size_t last = clamp(Bound(prefix, true));
  // Both bounds are clamped into [from, to]; taking the larger as end keeps the range from
  // inverting.
  return {first, std::max(first, last)};
}

// The first position whose key, cut to the prefix's length, is above the
// prefix (`upper`) or not below it.
size_t TreeOrder::Bound(const std::string& prefix, bool upper) const {
  const uint32_t block = tree_->Descend(prefix, upper);
  if (!Lists(block)) ThrowCorrupt(tree_->PathText(), "ein Indexblock hat sich beim Lesen verändert");
  const size_t leaf = leafOf_[block];
  const auto records = static_cast<int>(starts_[leaf + 1] - starts_[leaf]);
  if (block != bufferBlock_) {
    // Cleared before reading so a failed read leaves no block marked as held; a record count
    // unlike the walk's means the file changed.
    bufferBlock_ = 0;
    if (file_.read(block, buffer_) != records) ThrowCorrupt(file_.path, "ein Datenblock hat sich beim Lesen verändert");
    bufferBlock_ = block;
  }
  // The block's records are sorted (checked when the tree was read).
  const size_t n = prefix.size();
  int below = 0, above = records;
  while (below < above) {
    const int mid = (below + above) / 2;
    const unsigned char* rec = buffer_.data() + 6 + static_cast<size_t>(mid) * static_cast<size_t>(file_.recordSize);
    const int c = file_.keyOf(rec).compare(0, n, prefix);
    // The lower bound stops at the first key whose cut is not below the prefix, the upper at the
    // first above it: keys "AA", "AB", "B" with prefix "A" give 0 and 2.
    if (upper ? c <= 0 : c < 0)
      below = mid + 1;
    else
      above = mid;
  }
  // A bound past the block's last record equals the next block's first position.
  return starts_[leaf] + static_cast<size_t>(below);
}

}  // namespace nv::paradox
