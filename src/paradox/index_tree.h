#pragma once
// The B-tree of a Paradox index file: the primary index (.PX) over the data
// blocks of a keyed table, or a secondary index (.Ynn/.YGn) over the blocks
// of its .Xnn/.XGn. Every block of the tree holds entries of (key, child
// block, record count); the children of the lowest level are blocks of the
// indexed data file, those of the levels above are blocks of the tree.
//
// Keys are handed out as the caller's comparable form (`KeyOf`), so that a
// descent compares exactly as the caller orders its records.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paradox/field_type.h"
#include "paradox/read_only_file.h"

namespace nv::paradox {

class IndexTree {
 public:
  struct Entry {
    std::string key;  // comparable form
    uint32_t child = 0;
  };
  // Turns the stored key bytes of an entry into their comparable form.
  using KeyOf = std::function<std::string(const unsigned char* stored)>;

  // Opens `file` and checks its header against the key it must hold: the
  // kind of file, the fields' types and sizes (in order). Raises
  // ParadoxError when the file does not fit.
  IndexTree(const std::filesystem::path& file, int expectedKind,
            const std::vector<std::pair<FieldType, int>>& keyFields, KeyOf keyOf);
  ~IndexTree();

  int Levels() const { return levels_; }
  uint32_t Root() const { return root_; }
  uint32_t Blocks() const { return blocks_; }
  const std::string& PathText() const { return file_->path(); }

  // The entries of tree block `n` (1-based), read from the file. Raises
  // ParadoxError when the block lies outside the file or is damaged.
  std::vector<Entry> Read(uint32_t n) const;

  // The data block in which a search for `prefix` must start: the lowest
  // level's child of the last entry whose key, cut to the prefix's length,
  // is below `prefix` (or, with `orEqual`, not above it); the first one when
  // there is none. The tree must have been checked for sortedness first.
  uint32_t Descend(const std::string& prefix, bool orEqual) const;

 private:
  std::unique_ptr<ReadOnlyFile> file_;
  KeyOf keyOf_;
  int recordSize_ = 0;
  int keyBytes_ = 0;
  int headerSize_ = 0;
  int blockSize_ = 0;
  uint32_t blocks_ = 0;
  uint32_t root_ = 0;
  int levels_ = 0;
  // Reads block n's bytes; gives its entry count.
  int ReadRaw(uint32_t n, std::vector<unsigned char>& into) const;

  // The last block read on each level (its bytes and entry count), so that
  // searches near each other read the file once per level change only.
  struct Recent {
    uint32_t block = 0;
    int count = 0;
    std::vector<unsigned char> bytes;
  };
  mutable std::vector<Recent> recent_;
};

}  // namespace nv::paradox
