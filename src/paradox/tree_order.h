#pragma once
// The order an index file gives to the records of the file it indexes: the
// lowest level of the tree lists that file's data blocks in key order. Only
// the blocks' order and record counts are held in memory; a search descends
// the tree to its block and searches that block's records.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "paradox/index_tree.h"
#include "paradox/record_order.h"

namespace nv::paradox {

// The data file an index tree lists: the table (.DB) for the primary index,
// the .Xnn/.XGn for a secondary one.
struct IndexedFile {
  std::string path;     // for messages
  uint32_t blocks = 0;  // data blocks the file holds
  int blockSize = 0;
  int recordSize = 0;
  // Reads block n into a buffer of blockSize bytes; gives its record count.
  std::function<int(uint32_t n, std::vector<unsigned char>& into)> read;
  // The comparable key of a record, as the tree's entries are compared.
  std::function<std::string(const unsigned char* record)> keyOf;
};

class TreeOrder {
 public:
  // Walks the whole tree and every block it lists, and trusts it only when
  // every tree block lies in its file and is met once, every data block is
  // listed once and holds records, the records' keys rise strictly in that
  // order, and every entry's key lies above the records before it and not
  // above the first record below it. `onRecord` sees each record in order.
  // Raises ParadoxError on any doubt.
  TreeOrder(std::unique_ptr<IndexTree> tree, IndexedFile file,
            const std::function<void(const unsigned char* record)>& onRecord);

  size_t Size() const { return starts_.back(); }
  // The data block and slot of position i.
  RecordRef Locate(size_t i) const;
  std::pair<size_t, size_t> EqualRange(const std::string& prefix, size_t from, size_t to) const;
  // Whether the tree lists data block n; the number of blocks it lists.
  bool Lists(uint32_t n) const { return n < listed_.size() && listed_[n]; }
  size_t ListedBlocks() const { return leaves_.size(); }
  uint32_t ListedBlock(size_t i) const { return leaves_[i]; }

 private:
  size_t Bound(const std::string& prefix, bool upper) const;

  std::unique_ptr<IndexTree> tree_;
  IndexedFile file_;
  std::vector<uint32_t> leaves_;  // data blocks in key order
  std::vector<uint32_t> starts_;  // position of each block's first record; one more at the end
  std::vector<uint32_t> leafOf_;  // data block -> its place in leaves_
  std::vector<bool> listed_;
  mutable std::vector<unsigned char> buffer_;
  mutable uint32_t bufferBlock_ = 0;  // the data block buffer_ holds, 0 for none
};

}  // namespace nv::paradox
