#include "paradox/index_tree.h"

#include <algorithm>

#include "paradox/paradox_error.h"
#include "paradox/stored_values.h"
#include "paradox/table_header.h"
#include "platform/delphi_format.h"

namespace nv::paradox {

namespace {

// A tree deeper than this cannot come from a table the format can hold.
constexpr int kMaxLevels = 16;

}  // namespace

IndexTree::IndexTree(const std::filesystem::path& file, int expectedKind,
                     const std::vector<std::pair<FieldType, int>>& keyFields, KeyOf keyOf)
    : file_(std::make_unique<ReadOnlyFile>(file)), keyOf_(std::move(keyOf)) {
  const std::string& path = file_->path();
  if (file_->size() < 0x80) ThrowCorrupt(path, "der Dateikopf ist zu kurz");
  unsigned char h[0x200] = {};
  const size_t headLength = static_cast<size_t>(std::min<uint64_t>(sizeof h, file_->size()));
  file_->ReadAt(0, h, headLength, "Der Dateikopf");
  recordSize_ = ReadLe16(h + hdr::kRecordSize);
  headerSize_ = ReadLe16(h + hdr::kHeaderSize);
  const int code = h[hdr::kBlockSizeCode];
  blockSize_ = code * 1024;
  root_ = ReadLe16(h + hdr::kIndexRoot);
  levels_ = h[hdr::kIndexLevels];
  const int fieldCount = ReadLe16(h + hdr::kFieldCount);
  if (h[hdr::kFileType] != expectedKind) ThrowCorrupt(path, "die Datei ist kein Index dieser Art");
  if (code != 1 && code != 2 && code != 3 && code != 4 && code != 8 && code != 16 && code != 32)
    ThrowCorrupt(path, Format("ungültige Blockgröße %d", {code}));
  if (headerSize_ < 0x80 || static_cast<uint64_t>(headerSize_) > file_->size())
    ThrowCorrupt(path, "die Kopfgröße ist ungültig");
  if (fieldCount != static_cast<int>(keyFields.size()) ||
      hdr::kFieldInfoOld + 2 * static_cast<size_t>(fieldCount) > headLength)
    ThrowCorrupt(path, "die Schlüsselfelder passen nicht zur Tabelle");
  keyBytes_ = 0;
  for (int i = 0; i < fieldCount; ++i) {
    const auto type = static_cast<FieldType>(h[hdr::kFieldInfoOld + 2 * i]);
    const int sizeByte = h[hdr::kFieldInfoOld + 2 * i + 1];
    if (type != keyFields[static_cast<size_t>(i)].first || sizeByte != keyFields[static_cast<size_t>(i)].second)
      ThrowCorrupt(path, "die Schlüsselfelder passen nicht zur Tabelle");
    const int size = IsBlobType(type) ? 0 : FieldStorageSize(type, sizeByte);
    if (size <= 0) ThrowCorrupt(path, "ein Schlüsselfeld hat einen ungültigen Typ");
    keyBytes_ += size;
  }
  if (recordSize_ != keyBytes_ + 6) ThrowCorrupt(path, "die Satzlänge passt nicht zum Schlüssel");
  blocks_ = static_cast<uint32_t>((file_->size() - static_cast<uint64_t>(headerSize_)) / static_cast<uint64_t>(blockSize_));
  if (levels_ < 1 || levels_ > kMaxLevels) ThrowCorrupt(path, "die Anzahl der Indexebenen ist ungültig");
  if (root_ < 1 || root_ > blocks_) ThrowCorrupt(path, "der Wurzelblock liegt außerhalb der Datei");
  recent_.resize(static_cast<size_t>(levels_));
}

IndexTree::~IndexTree() = default;

int IndexTree::ReadRaw(uint32_t n, std::vector<unsigned char>& block) const {
  const std::string& path = file_->path();
  if (n < 1 || n > blocks_)
    ThrowCorrupt(path, Format("der Indexblock %d liegt außerhalb der Datei", {static_cast<int64_t>(n)}));
  block.resize(static_cast<size_t>(blockSize_));
  file_->ReadAt(static_cast<uint64_t>(headerSize_) + static_cast<uint64_t>(n - 1) * static_cast<uint64_t>(blockSize_),
                block.data(), block.size(), "Ein Indexblock");
  const auto add = static_cast<int16_t>(ReadLe16(block.data() + 4));
  if (add < 0 || add % recordSize_ != 0 || add / recordSize_ + 1 > (blockSize_ - 6) / recordSize_)
    ThrowCorrupt(path, Format("der Indexblock %d gibt eine ungültige Eintragsanzahl an", {static_cast<int64_t>(n)}));
  const int count = add / recordSize_ + 1;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = block.data() + 6 + static_cast<size_t>(i) * static_cast<size_t>(recordSize_);
    const auto child = DecodeInteger(p + keyBytes_, 2);
    if (!child || *child < 1)
      ThrowCorrupt(path, Format("der Indexblock %d verweist auf keinen Block", {static_cast<int64_t>(n)}));
  }
  return count;
}

std::vector<IndexTree::Entry> IndexTree::Read(uint32_t n) const {
  std::vector<unsigned char> block;
  const int count = ReadRaw(n, block);
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = block.data() + 6 + static_cast<size_t>(i) * static_cast<size_t>(recordSize_);
    entries.push_back({keyOf_(p), static_cast<uint32_t>(*DecodeInteger(p + keyBytes_, 2))});
  }
  return entries;
}

uint32_t IndexTree::Descend(const std::string& prefix, bool orEqual) const {
  const size_t n = prefix.size();
  uint32_t block = root_;
  for (int level = 0; level < levels_; ++level) {
    Recent& cached = recent_[static_cast<size_t>(level)];
    if (cached.block != block) {
      cached.block = 0;
      cached.count = ReadRaw(block, cached.bytes);
      cached.block = block;
    }
    auto entry = [&](int i) { return cached.bytes.data() + 6 + static_cast<size_t>(i) * static_cast<size_t>(recordSize_); };
    // The first entry whose cut key is above the prefix (or not below it).
    int lo = 0, hi = cached.count;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const int c = keyOf_(entry(mid)).compare(0, n, prefix);
      if (orEqual ? c <= 0 : c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    block = static_cast<uint32_t>(*DecodeInteger(entry(lo == 0 ? 0 : lo - 1) + keyBytes_, 2));
  }
  return block;
}

}  // namespace nv::paradox
