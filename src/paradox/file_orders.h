#pragma once
// The orders read from index files: the primary order of a .PX, and a
// secondary order of an .Xnn/.XGn whose entries find their records by the
// primary key.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "paradox/paradox_error.h"
#include "paradox/read_only_file.h"
#include "paradox/record_order.h"
#include "paradox/stored_values.h"
#include "paradox/table_header.h"
#include "paradox/tree_order.h"

namespace nv::paradox {

// The primary order read from the table's .PX.
class PrimaryFileOrder : public RecordOrder {
 public:
  explicit PrimaryFileOrder(std::unique_ptr<TreeOrder> tree) : tree_(std::move(tree)) {}
  size_t Size() const override { return tree_->Size(); }
  RecordRef At(size_t i) const override { return tree_->Locate(i); }
  std::pair<size_t, size_t> EqualRange(const std::string& prefix, size_t from, size_t to) const override {
    return tree_->EqualRange(prefix, from, to);
  }
  bool FromIndexFile() const override { return true; }

 private:
  std::unique_ptr<TreeOrder> tree_;
};

// A secondary order read from the .Xnn/.XGn (the index fields, the primary
// key and a hint per record, sorted by the index fields and then the primary
// key) through its .Ynn/.YGn; each entry finds its record by the primary key.
class SecondaryFileOrder : public RecordOrder {
 public:
  // `table` reads a data block of the table, `tableKeyOf` gives a table
  // record's primary key, `primaryKeyOf` an entry's.
  SecondaryFileOrder(std::unique_ptr<ReadOnlyFile> file, std::shared_ptr<const RecordOrder> primary,
                     std::function<std::string(const unsigned char*)> primaryKeyOf, int hintOffset,
                     std::function<int(uint32_t, std::vector<unsigned char>&)> table,
                     std::function<std::string(const unsigned char*)> tableKeyOf, uint32_t tableBlocks,
                     int tableBlockSize, int tableRecordSize)
      : file_(std::move(file)), primary_(std::move(primary)), primaryKeyOf_(std::move(primaryKeyOf)),
        hintOffset_(hintOffset), table_(std::move(table)), tableKeyOf_(std::move(tableKeyOf)),
        tableBlocks_(tableBlocks), tableRecordSize_(tableRecordSize),
        tableBuffer_(static_cast<size_t>(tableBlockSize)) {}
  void SetTree(std::unique_ptr<TreeOrder> tree, IndexedFile indexed) {
    tree_ = std::move(tree);
    indexed_ = std::move(indexed);
    buffer_.resize(static_cast<size_t>(indexed_.blockSize));
  }
  size_t Size() const override { return tree_->Size(); }
  RecordRef At(size_t i) const override {
    const RecordRef x = tree_->Locate(i);
    if (x.block != bufferBlock_) {
      bufferBlock_ = 0;
      indexed_.read(x.block, buffer_);
      bufferBlock_ = x.block;
    }
    const unsigned char* rec = buffer_.data() + 6 + static_cast<size_t>(x.slot) * static_cast<size_t>(indexed_.recordSize);
    const std::string key = primaryKeyOf_(rec);
    // The entry's hint names the table block that held the record when the
    // index was written; a stale hint costs a search through the primary index.
    const auto hint = DecodeInteger(rec + hintOffset_, 2);
    if (hint && *hint >= 1 && static_cast<uint32_t>(*hint) <= tableBlocks_) {
      const auto block = static_cast<uint32_t>(*hint);
      if (block != tableBlock_) {
        tableBlock_ = 0;
        tableRecords_ = table_(block, tableBuffer_);
        tableBlock_ = block;
      }
      int lo = 0, hi = tableRecords_;
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = tableKeyOf_(tableBuffer_.data() + 6 + static_cast<size_t>(mid) * static_cast<size_t>(tableRecordSize_))
                          .compare(key);
        if (c == 0) return {block, static_cast<uint32_t>(mid)};
        if (c < 0)
          lo = mid + 1;
        else
          hi = mid;
      }
    }
    const auto found = primary_->EqualRange(key, 0, primary_->Size());
    if (found.second != found.first + 1) ThrowCorrupt(indexed_.path, "ein Eintrag des Index findet seinen Satz nicht mehr");
    return primary_->At(found.first);
  }
  std::pair<size_t, size_t> EqualRange(const std::string& prefix, size_t from, size_t to) const override {
    return tree_->EqualRange(prefix, from, to);
  }
  bool FromIndexFile() const override { return true; }

 private:
  std::unique_ptr<ReadOnlyFile> file_;
  std::shared_ptr<const RecordOrder> primary_;
  std::function<std::string(const unsigned char*)> primaryKeyOf_;
  int hintOffset_;
  std::function<int(uint32_t, std::vector<unsigned char>&)> table_;
  std::function<std::string(const unsigned char*)> tableKeyOf_;
  uint32_t tableBlocks_;
  int tableRecordSize_;
  std::unique_ptr<TreeOrder> tree_;
  IndexedFile indexed_;
  mutable std::vector<unsigned char> buffer_;
  mutable uint32_t bufferBlock_ = 0;
  mutable std::vector<unsigned char> tableBuffer_;
  mutable uint32_t tableBlock_ = 0;
  mutable int tableRecords_ = 0;
};

}  // namespace nv::paradox
