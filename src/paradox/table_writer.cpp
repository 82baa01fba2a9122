#include "paradox/table_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "paradox/code_pages.h"
#include "paradox/crypt.h"
#include "paradox/paradox_error.h"
#include "paradox/stored_values.h"
#include "paradox/table_header.h"
#include "paradox/value_text.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"

namespace nv::paradox {

namespace fs = std::filesystem;

namespace {

constexpr int kTableNameLength = 261;  // Paradox 7
constexpr uint64_t kBlobChunk = 4096;

class OutFile {
 public:
  explicit OutFile(const fs::path& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) throw ParadoxError(Format("Die Datei %s kann nicht angelegt werden.", {path.string()}));
  }
  void Write(const void* data, size_t n) {
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (!out_) throw ParadoxError(Format("Die Datei %s kann nicht geschrieben werden.", {path_.string()}));
  }
  void WriteAt(uint64_t offset, const void* data, size_t n) {
    const auto here = out_.tellp();
    out_.seekp(static_cast<std::streamoff>(offset));
    Write(data, n);
    out_.seekp(here);
  }
  uint64_t Position() { return static_cast<uint64_t>(out_.tellp()); }
  void Close() {
    out_.close();
    if (!out_) throw ParadoxError(Format("Die Datei %s kann nicht geschrieben werden.", {path_.string()}));
  }

 private:
  fs::path path_;
  std::ofstream out_;
};

struct HeaderSpec {
  FileKind kind = FileKind::Table;
  int recordSize = 0;
  int blockCode = 4;
  uint32_t recordCount = 0;
  int fileBlocks = 0;
  int keyFields = 0;
  uint32_t encryption = 0;
  int codePage = 1252;
  std::string sortOrder = "ANSIINTL";
  int autoInc = 0;
  int indexRoot = 0;
  int indexLevels = 0;
  int indexFieldNumber = 0;
  int caseRule = 0;  // .XGn: 1 ignores case, 2 respects it
  std::string tableName;
  std::string indexName;
  std::vector<int> fieldNumbers;  // written after the names; 1..n when empty
  std::vector<std::pair<FieldType, int>> fields;  // type, size byte
  std::vector<std::string> names;                 // empty for .PX/.Ynn files
};

int HeaderSizeFor(const HeaderSpec& s) {
  const bool data = !s.names.empty();
  size_t n = data ? hdr::kFieldInfoNew : hdr::kFieldInfoOld;
  n += 2 * s.fields.size() + 4;
  if (data) {
    n += 4 * s.fields.size() + kTableNameLength;
    for (const auto& name : s.names) n += name.size() + 1;
    if (s.encryption != 0) n += s.fields.size();
    n += 2 * s.fields.size() + 16 + s.indexName.size() + 1;
  } else {
    n += kTableNameLength;
  }
  return static_cast<int>((n + 0x7FF) / 0x800 * 0x800);
}

std::vector<unsigned char> BuildHeader(const HeaderSpec& s, int headerSize) {
  std::vector<unsigned char> h(static_cast<size_t>(headerSize), 0);
  unsigned char* d = h.data();
  const bool data = !s.names.empty();
  const int blockSize = s.blockCode * 1024;
  WriteLe16(d + hdr::kRecordSize, static_cast<uint16_t>(s.recordSize));
  WriteLe16(d + hdr::kHeaderSize, static_cast<uint16_t>(headerSize));
  d[hdr::kFileType] = static_cast<unsigned char>(s.kind);
  d[hdr::kBlockSizeCode] = static_cast<unsigned char>(s.blockCode);
  WriteLe32(d + hdr::kRecordCount, s.recordCount);
  WriteLe16(d + hdr::kUsedBlocks, static_cast<uint16_t>(s.fileBlocks));
  WriteLe16(d + hdr::kFileBlocks, static_cast<uint16_t>(s.fileBlocks));
  WriteLe16(d + hdr::kFirstBlock, static_cast<uint16_t>(s.fileBlocks > 0 ? 1 : 0));
  WriteLe16(d + hdr::kLastBlock, static_cast<uint16_t>(s.fileBlocks));
  WriteLe16(d + 0x12, static_cast<uint16_t>(blockSize));
  d[hdr::kIndexFieldNumber] = static_cast<unsigned char>(s.indexFieldNumber);
  WriteLe16(d + hdr::kIndexRoot, static_cast<uint16_t>(s.indexRoot));
  d[hdr::kIndexLevels] = static_cast<unsigned char>(s.indexLevels);
  WriteLe16(d + hdr::kFieldCount, static_cast<uint16_t>(s.fields.size()));
  WriteLe16(d + hdr::kPrimaryKeyFields, static_cast<uint16_t>(s.keyFields));
  WriteLe32(d + hdr::kEncryption1, data ? 0xFF00FF00u : 0u);
  d[hdr::kSortOrder] = 0x62;
  d[hdr::kCaseRule] = static_cast<unsigned char>(s.caseRule);
  d[hdr::kVersion] = 12;
  WriteLe16(d + 0x3A, static_cast<uint16_t>(s.fileBlocks));
  WriteLe16(d + 0x3E, 0x0F1F);
  WriteLe32(d + hdr::kAutoInc, static_cast<uint32_t>(s.autoInc));
  size_t pos;
  if (data) {
    WriteLe16(d + hdr::kExtVersion1, 0x010C);
    WriteLe16(d + hdr::kExtVersion2, 0x010C);
    WriteLe32(d + hdr::kEncryption2, s.encryption);
    WriteLe16(d + hdr::kHiFieldId, static_cast<uint16_t>(s.fields.size() + 1));
    WriteLe16(d + hdr::kCodePage, static_cast<uint16_t>(s.codePage));
    pos = hdr::kFieldInfoNew;
  } else {
    pos = hdr::kFieldInfoOld;
  }
  for (const auto& [type, size] : s.fields) {
    d[pos++] = static_cast<unsigned char>(type);
    d[pos++] = static_cast<unsigned char>(size);
  }
  WriteLe32(d + pos, 1);  // the table name pointer is only meaningful in memory
  pos += 4;
  if (data) pos += 4 * s.fields.size();
  std::memcpy(d + pos, s.tableName.data(), std::min<size_t>(s.tableName.size(), kTableNameLength - 1));
  pos += kTableNameLength;
  if (!data) return h;
  for (const auto& name : s.names) {
    std::memcpy(d + pos, name.data(), name.size());
    pos += name.size() + 1;
  }
  if (s.encryption != 0) pos += s.fields.size();
  for (size_t i = 0; i < s.fields.size(); ++i) {
    WriteLe16(d + pos, static_cast<uint16_t>(i < s.fieldNumbers.size() ? s.fieldNumbers[i] : static_cast<int>(i + 1)));
    pos += 2;
  }
  std::memcpy(d + pos, s.sortOrder.data(), std::min<size_t>(s.sortOrder.size(), 8));
  pos += 9;
  std::memcpy(d + pos, s.indexName.data(), s.indexName.size());
  return h;
}

struct BlockSummary {
  std::string firstKey;
  int block = 0;
  int records = 0;
};

// Writes records into chained data blocks after a header of `headerSize`.
class BlockWriter {
 public:
  BlockWriter(OutFile& out, int headerSize, int blockSize, int recordSize, int keyBytes, uint32_t encryption)
      : out_(out), headerSize_(headerSize), blockSize_(blockSize), recordSize_(recordSize), keyBytes_(keyBytes),
        encryption_(encryption), perBlock_((blockSize - 6) / recordSize), buffer_(static_cast<size_t>(blockSize)) {}

  void Add(const std::string& record) {
    if (count_ == perBlock_) Flush(blocks_.size() + 1);
    if (count_ == 0) blocks_.push_back({record.substr(0, static_cast<size_t>(keyBytes_)), static_cast<int>(blocks_.size() + 1), 0});
    std::memcpy(buffer_.data() + 6 + static_cast<size_t>(count_) * recordSize_, record.data(), static_cast<size_t>(recordSize_));
    ++count_;
    ++blocks_.back().records;
  }

  // The .DB block a record added next will land in.
  int NextRecordBlock() const {
    return count_ == perBlock_ || blocks_.empty() ? static_cast<int>(blocks_.size() + 1) : static_cast<int>(blocks_.size());
  }

  std::vector<BlockSummary> Finish() {
    if (count_ > 0) Flush(0);
    return blocks_;
  }

 private:
  void Flush(size_t next) {
    const int number = static_cast<int>(blocks_.size());
    if (number > 0xFFFF) throw ParadoxError("Die Tabelle wird zu groß für die gewählte Blockgröße.");
    WriteLe16(buffer_.data(), static_cast<uint16_t>(next));
    WriteLe16(buffer_.data() + 2, static_cast<uint16_t>(number - 1));
    WriteLe16(buffer_.data() + 4, static_cast<uint16_t>((count_ - 1) * recordSize_));
    if (encryption_ != 0) EncryptDataBlock(encryption_, buffer_.data(), buffer_.size(), static_cast<uint32_t>(number));
    out_.WriteAt(static_cast<uint64_t>(headerSize_) + static_cast<uint64_t>(number - 1) * blockSize_, buffer_.data(), buffer_.size());
    std::fill(buffer_.begin(), buffer_.end(), 0);
    count_ = 0;
  }

  OutFile& out_;
  int headerSize_, blockSize_, recordSize_, keyBytes_;
  uint32_t encryption_;
  int perBlock_;
  std::vector<unsigned char> buffer_;
  int count_ = 0;
  std::vector<BlockSummary> blocks_;
};

// A primary (.PX) or secondary (.Ynn/.YGn) index over the blocks of a data
// file: one entry per data block with its first key, then upper levels until
// one block holds them all.
void WriteBlockIndex(const fs::path& path, FileKind kind, const std::vector<std::pair<FieldType, int>>& keyFields,
                     int keyBytes, int blockCode, const std::vector<BlockSummary>& dataBlocks) {
  HeaderSpec spec;
  spec.kind = kind;
  spec.recordSize = keyBytes + 6;
  spec.blockCode = blockCode;
  spec.fields = keyFields;
  const int blockSize = blockCode * 1024;
  const int perBlock = (blockSize - 6) / spec.recordSize;
  std::vector<std::vector<BlockSummary>> levels;
  std::vector<BlockSummary> current = dataBlocks;
  int nextNumber = 1;
  std::vector<std::pair<int, std::vector<BlockSummary>>> written;  // block number, entries
  do {
    std::vector<BlockSummary> upper;
    for (size_t i = 0; i < current.size(); i += static_cast<size_t>(perBlock)) {
      std::vector<BlockSummary> entries(current.begin() + static_cast<std::ptrdiff_t>(i),
                                        current.begin() + static_cast<std::ptrdiff_t>(std::min(current.size(), i + perBlock)));
      int total = 0;
      for (const auto& e : entries) total += e.records;
      upper.push_back({entries.front().firstKey, nextNumber, total});
      written.emplace_back(nextNumber++, std::move(entries));
    }
    levels.push_back(upper);
    current = upper;
  } while (current.size() > 1);
  spec.fileBlocks = nextNumber - 1;
  spec.recordCount = static_cast<uint32_t>(dataBlocks.size());
  spec.indexRoot = nextNumber - 1;
  spec.indexLevels = static_cast<int>(levels.size());
  const int headerSize = HeaderSizeFor(spec);
  OutFile out(path);
  out.Write(BuildHeader(spec, headerSize).data(), static_cast<size_t>(headerSize));
  std::vector<unsigned char> block(static_cast<size_t>(blockSize));
  for (size_t w = 0; w < written.size(); ++w) {
    std::fill(block.begin(), block.end(), 0);
    const auto& entries = written[w].second;
    WriteLe16(block.data() + 4, static_cast<uint16_t>((entries.size() - 1) * static_cast<size_t>(spec.recordSize)));
    unsigned char* p = block.data() + 6;
    for (const auto& e : entries) {
      std::memcpy(p, e.firstKey.data(), static_cast<size_t>(keyBytes));
      EncodeInteger(p + keyBytes, 2, e.block);
      EncodeInteger(p + keyBytes + 2, 2, std::min(e.records, 32767));
      p += spec.recordSize;
    }
    out.Write(block.data(), block.size());
  }
  out.Close();
}

}  // namespace

struct TableWriter::Impl {
  fs::path dir;
  std::string fileName;
  std::vector<FieldDef> defs;
  WriterOptions options;
  uint32_t encryption = 0;
  std::vector<FieldInfo> fields;
  int recordSize = 0;
  int keyBytes = 0;
  int autoInc = 0;
  uint32_t recordCount = 0;
  bool closed = false;

  std::vector<std::string> records;  // keyed tables: sorted on Close
  std::unique_ptr<OutFile> db;
  std::unique_ptr<BlockWriter> streaming;
  int headerSize = 0;
  std::unique_ptr<OutFile> mb;
  uint64_t mbSize = 0;

  struct Secondary {
    std::string name;
    std::vector<int> fields;
    bool caseInsensitive;
  };
  std::vector<Secondary> secondaries;

  fs::path Sibling(const std::string& ext) const {
    return dir / (fs::path(fileName).stem().string() + ext);
  }

  HeaderSpec TableSpec() const {
    HeaderSpec s;
    s.kind = options.primaryKeyFields > 0 ? FileKind::KeyedTable : FileKind::Table;
    s.recordSize = recordSize;
    s.blockCode = options.blockSizeKb;
    s.recordCount = recordCount;
    s.keyFields = options.primaryKeyFields;
    s.encryption = encryption;
    s.codePage = options.codePage;
    s.sortOrder = options.sortOrder;
    s.autoInc = autoInc;
    s.tableName = fileName;
    for (size_t i = 0; i < defs.size(); ++i) {
      s.fields.emplace_back(fields[i].type, fields[i].declaredSize);
      s.names.push_back(CodePage::Of(options.codePage, options.sortOrder)->FromCp1252(defs[i].name));
    }
    return s;
  }

  [[noreturn]] void Fail(const FieldInfo& f, const std::string& what) const {
    throw ParadoxError(Format("Der Wert für das Feld %0:s der Tabelle %1:s ist ungültig: %2:s",
                              {Cp1252ToUtf8(f.name), (dir / fileName).string(), what}));
  }

  static std::string Text(const FieldValue& v) {
    if (v.IsText()) return v.Text();
    if (v.IsBytes()) return v.BytesOf();
    if (v.IsInteger()) return std::to_string(v.Integer());
    if (v.IsFloat()) return FloatText(v.Float());
    if (v.IsBoolean()) return v.Boolean() ? "True" : "False";
    return DateTimeText(v.DateTimeOf());
  }

  double Number(const FieldInfo& f, const FieldValue& v) const {
    if (v.IsInteger()) return static_cast<double>(v.Integer());
    if (v.IsFloat()) return v.Float();
    if (v.IsDateTime()) return v.DateTimeOf();
    if (v.IsBoolean()) return v.Boolean() ? 1 : 0;
    std::string t = Text(v);
    std::replace(t.begin(), t.end(), ',', '.');
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (t.empty() || *end != '\0') Fail(f, "keine Zahl");
    return d;
  }

  uint32_t WriteBlob(const std::string& data, bool graphic) {
    if (!mb) {
      mb = std::make_unique<OutFile>(Sibling(".MB"));
      std::vector<unsigned char> head(kBlobChunk, 0);
      WriteLe16(head.data() + 1, 1);
      WriteLe16(head.data() + 3, 1);
      WriteLe16(head.data() + 0x0B, 0x1000);
      WriteLe16(head.data() + 0x0D, 0x1000);
      head[0x10] = 0x10;
      WriteLe16(head.data() + 0x11, 0x40);
      WriteLe16(head.data() + 0x13, 0x800);
      if (encryption != 0) EncryptBlobChunk(encryption, head.data(), head.size(), 0);
      mb->Write(head.data(), head.size());
      mbSize = kBlobChunk;
    }
    const uint64_t prefix = graphic ? 8 : 0;
    const uint64_t chunks = (9 + prefix + data.size() + kBlobChunk - 1) / kBlobChunk;
    if (chunks > 0xFFFF || mbSize > 0xFFFFFF00u) throw ParadoxError("Ein Blob ist zu groß für die Blob-Datei.");
    std::vector<unsigned char> block(chunks * kBlobChunk, 0);
    block[0] = 2;
    WriteLe16(block.data() + 1, static_cast<uint16_t>(chunks));
    WriteLe32(block.data() + 3, static_cast<uint32_t>(data.size()));
    WriteLe16(block.data() + 7, 1);
    std::memcpy(block.data() + 9 + prefix, data.data(), data.size());
    if (encryption != 0)
      for (uint64_t c = 0; c < chunks; ++c) EncryptBlobChunk(encryption, block.data() + c * kBlobChunk, kBlobChunk, mbSize + c * kBlobChunk);
    const uint64_t offset = mbSize;
    mb->Write(block.data(), block.size());
    mbSize += block.size();
    return static_cast<uint32_t>(offset) | 0xFFu;
  }

  std::string Encode(const std::vector<FieldValue>& values) {
    if (values.size() != fields.size())
      throw ParadoxError(Format("Die Tabelle %0:s hat %1:d Felder, nicht %2:d.",
                                {(dir / fileName).string(), static_cast<int64_t>(fields.size()), static_cast<int64_t>(values.size())}));
    std::string rec(static_cast<size_t>(recordSize), '\0');
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldInfo& f = fields[i];
      const FieldValue& v = values[i];
      auto* p = reinterpret_cast<unsigned char*>(rec.data()) + f.offset;
      if (v.IsNull()) {
        if (f.type == FieldType::AutoInc) EncodeInteger(p, 4, ++autoInc);
        continue;
      }
      switch (f.type) {
        case FieldType::Alpha: {
          const std::string t = CodePage::Of(options.codePage, options.sortOrder)->FromCp1252(Text(v));
          std::memcpy(p, t.data(), std::min<size_t>(t.size(), static_cast<size_t>(f.size)));
          break;
        }
        case FieldType::Bytes: {
          const std::string t = Text(v);
          std::memcpy(p, t.data(), std::min<size_t>(t.size(), static_cast<size_t>(f.size)));
          break;
        }
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::AutoInc: {
          const double d = Number(f, v);
          const double limit = f.type == FieldType::Short ? 32767 : 2147483647;
          if (d != std::floor(d) || std::fabs(d) > limit) Fail(f, "keine ganze Zahl im zulässigen Bereich");
          EncodeInteger(p, f.size, static_cast<int32_t>(d));
          if (f.type == FieldType::AutoInc) autoInc = std::max(autoInc, static_cast<int>(d));
          break;
        }
        case FieldType::Number:
        case FieldType::Money:
          EncodeDouble(p, Number(f, v));
          break;
        case FieldType::Date:
          EncodeInteger(p, 4, static_cast<int32_t>(std::floor(Number(f, v)) + kParadoxDayOf18991230));
          break;
        case FieldType::Time: {
          const double d = std::fabs(Number(f, v));
          EncodeInteger(p, 4, static_cast<int32_t>(std::llround((d - std::floor(d)) * 86400000.0)));
          break;
        }
        case FieldType::Timestamp: {
          const double t = Number(f, v);
          const double days = std::trunc(t);
          const double fraction = std::fabs(t - days);
          EncodeDouble(p, std::round((days + kParadoxDayOf18991230 + fraction) * 86400000.0));
          break;
        }
        case FieldType::Logical:
          p[0] = static_cast<unsigned char>(0x80 | (Number(f, v) != 0 ? 1 : 0));
          break;
        case FieldType::Bcd:
          EncodeBcd(p, v.IsText() ? v.Text() : FloatText(Number(f, v)), f.declaredSize);
          break;
        default: {  // memo and blob types
          std::string data = Text(v);
          if (f.type == FieldType::Memo) data = CodePage::Of(options.codePage, options.sortOrder)->FromCp1252(data);
          if (data.empty()) break;
          const size_t leader = static_cast<size_t>(f.size - 10);
          std::memcpy(p, data.data(), std::min(leader, data.size()));
          uint32_t pointer = 0;
          if (data.size() > leader || f.type == FieldType::Graphic) pointer = WriteBlob(data, f.type == FieldType::Graphic);
          WriteLe32(p + leader, pointer);
          WriteLe32(p + leader + 4, static_cast<uint32_t>(data.size()));
          WriteLe16(p + leader + 8, 1);
        }
      }
    }
    return rec;
  }

  void Finish() {
    std::vector<BlockSummary> blocks;
    if (options.primaryKeyFields > 0) {
      const size_t kb = static_cast<size_t>(keyBytes);
      std::stable_sort(records.begin(), records.end(),
                       [kb](const std::string& a, const std::string& b) { return a.compare(0, kb, b, 0, kb) < 0; });
      for (const auto& r : records) streaming->Add(r);
    }
    blocks = streaming->Finish();
    HeaderSpec spec = TableSpec();
    spec.fileBlocks = static_cast<int>(blocks.size());
    db->WriteAt(0, BuildHeader(spec, headerSize).data(), static_cast<size_t>(headerSize));
    db->Close();
    if (mb) mb->Close();
    if (options.primaryKeyFields > 0) {
      std::vector<std::pair<FieldType, int>> keyFields(spec.fields.begin(), spec.fields.begin() + options.primaryKeyFields);
      WriteBlockIndex(Sibling(".PX"), FileKind::PrimaryIndex, keyFields, keyBytes, options.blockSizeKb, blocks);
    }
    int group = 0;
    for (const auto& s : secondaries) WriteSecondary(s, blocks, group);
  }

  void WriteSecondary(const Secondary& s, const std::vector<BlockSummary>& blocks, int& group) {
    // The BDE keeps a single case-sensitive field under its own name in .Xnn;
    // every other index (composite, case-insensitive or named differently) in .XGn.
    const bool single = s.fields.size() == 1 && !s.caseInsensitive &&
                        UpperIso8859_1(s.name) == UpperIso8859_1(fields[static_cast<size_t>(s.fields[0])].name);
    HeaderSpec spec;
    spec.kind = single ? FileKind::SecondaryData : FileKind::GroupSecondaryData;
    spec.blockCode = options.blockSizeKb;
    spec.codePage = options.codePage;
    spec.sortOrder = options.sortOrder;
    spec.caseRule = single ? 0 : (s.caseInsensitive ? 1 : 2);
    std::vector<int> columns = s.fields;
    for (int i = 0; i < options.primaryKeyFields; ++i) columns.push_back(i);
    int offset = 0;
    for (int c : columns) {
      spec.fields.emplace_back(fields[static_cast<size_t>(c)].type, fields[static_cast<size_t>(c)].declaredSize);
      spec.names.push_back(CodePage::Of(options.codePage, options.sortOrder)->FromCp1252(fields[static_cast<size_t>(c)].name));
      offset += fields[static_cast<size_t>(c)].size;
    }
    spec.fields.emplace_back(FieldType::Short, 2);
    spec.names.push_back(single ? "Blk Num" : "Hint");
    spec.recordSize = offset + 2;
    spec.keyFields = static_cast<int>(columns.size());
    spec.indexFieldNumber = single ? s.fields[0] + 1 : 0;
    spec.tableName = fileName;
    if (!single) spec.indexName = CodePage::Of(options.codePage, options.sortOrder)->FromCp1252(s.name);
    for (size_t i = 0; i < s.fields.size(); ++i) spec.fieldNumbers.push_back(s.fields[i] + 1);
    for (int i = 0; i < options.primaryKeyFields; ++i) spec.fieldNumbers.push_back(static_cast<int>(s.fields.size()) + i + 1);
    spec.fieldNumbers.push_back(static_cast<int>(columns.size()) + 1);
    char ext[8];
    if (single)
      std::snprintf(ext, sizeof ext, ".X%02X", s.fields[0] + 1);
    else
      std::snprintf(ext, sizeof ext, ".XG%X", group);
    // Entries: the index fields, the primary key and the .DB block of the record.
    std::vector<std::pair<std::string, std::string>> entries;  // sort key, record
    size_t recordIndex = 0;
    for (const auto& b : blocks) {
      for (int r = 0; r < b.records; ++r, ++recordIndex) {
        const std::string& rec = records[recordIndex];
        std::string x, sortKey;
        for (int c : columns) {
          const FieldInfo& f = fields[static_cast<size_t>(c)];
          std::string part = rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.size));
          x += part;
          if (s.caseInsensitive && f.type == FieldType::Alpha) part = UpperIso8859_1(CodePage::Of(options.codePage, options.sortOrder)->ToCp1252(part));
          sortKey += part;
        }
        unsigned char hint[2];
        EncodeInteger(hint, 2, b.block);
        x.append(reinterpret_cast<const char*>(hint), 2);
        entries.emplace_back(std::move(sortKey), std::move(x));
      }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    spec.recordCount = static_cast<uint32_t>(entries.size());
    const int xHeader = HeaderSizeFor(spec);
    const fs::path xPath = Sibling(ext);
    OutFile out(xPath);
    BlockWriter writer(out, xHeader, spec.blockCode * 1024, spec.recordSize, offset, 0);
    for (const auto& e : entries) writer.Add(e.second);
    const auto xBlocks = writer.Finish();
    spec.fileBlocks = static_cast<int>(xBlocks.size());
    out.WriteAt(0, BuildHeader(spec, xHeader).data(), static_cast<size_t>(xHeader));
    out.Close();
    std::vector<std::pair<FieldType, int>> keyFields(spec.fields.begin(), spec.fields.end() - 1);
    std::string yExt = ext;
    yExt[1] = 'Y';
    WriteBlockIndex(Sibling(yExt), single ? FileKind::SecondaryIndex : FileKind::GroupSecondaryIndex, keyFields, offset,
                    options.blockSizeKb, xBlocks);
    if (!single) ++group;
  }
};

TableWriter::TableWriter(const fs::path& dir, std::string fileName, std::vector<FieldDef> fields, WriterOptions options)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.dir = dir;
  if (fs::path(fileName).extension().empty()) fileName += ".db";
  m.fileName = std::move(fileName);
  m.defs = std::move(fields);
  m.options = options;
  const int code = options.blockSizeKb;
  if (!(code == 1 || code == 2 || code == 3 || code == 4 || code == 8 || code == 16 || code == 32))
    throw ParadoxError(Format("Ungültige Blockgröße %d KB.", {code}));
  if (m.defs.empty() || m.defs.size() > 255) throw ParadoxError("Eine Tabelle braucht 1 bis 255 Felder.");
  if (options.primaryKeyFields < 0 || options.primaryKeyFields > static_cast<int>(m.defs.size()))
    throw ParadoxError("Ungültige Anzahl Schlüsselfelder.");
  if (!options.password.empty()) m.encryption = PasswordChecksum(options.password);
  int offset = 0;
  for (const auto& d : m.defs) {
    FieldInfo f;
    f.name = d.name;
    f.type = d.type;
    switch (d.type) {
      case FieldType::Alpha:
      case FieldType::Bytes:
      case FieldType::Bcd:
        f.declaredSize = d.size;
        break;
      case FieldType::Memo:
      case FieldType::FmtMemo:
      case FieldType::Blob:
      case FieldType::Ole:
      case FieldType::Graphic:
        f.declaredSize = d.size + 10;
        break;
      default:
        f.declaredSize = FieldStorageSize(d.type, 0);
    }
    f.size = FieldStorageSize(d.type, f.declaredSize);
    if (f.size == 0 || f.declaredSize > 255 || (d.type == FieldType::Bcd && (d.size < 0 || d.size > 32)) ||
        d.name.empty() || d.name.size() > 25)
      throw ParadoxError(Format("Das Feld \"%s\" ist ungültig beschrieben.", {Cp1252ToUtf8(d.name)}));
    f.offset = offset;
    offset += f.size;
    m.fields.push_back(f);
  }
  m.recordSize = offset;
  if (m.recordSize > code * 1024 - 6) throw ParadoxError("Die Sätze sind zu lang für die gewählte Blockgröße.");
  for (int i = 0; i < options.primaryKeyFields; ++i) {
    if (IsBlobType(m.fields[static_cast<size_t>(i)].type)) throw ParadoxError("Blob-Felder können nicht Schlüssel sein.");
    m.keyBytes += m.fields[static_cast<size_t>(i)].size;
  }
  m.headerSize = HeaderSizeFor(m.TableSpec());
  m.db = std::make_unique<OutFile>(dir / m.fileName);
  std::vector<unsigned char> placeholder(static_cast<size_t>(m.headerSize), 0);
  m.db->Write(placeholder.data(), placeholder.size());
  m.streaming = std::make_unique<BlockWriter>(*m.db, m.headerSize, code * 1024, m.recordSize, m.keyBytes, m.encryption);
}

TableWriter::~TableWriter() {
  if (!impl_->closed) {
    try {
      Close();
    } catch (...) {
    }
  }
}

void TableWriter::Append(const std::vector<FieldValue>& values) {
  Impl& m = *impl_;
  if (m.closed) throw ParadoxError("Die Tabelle ist bereits geschlossen.");
  std::string rec = m.Encode(values);
  ++m.recordCount;
  if (m.options.primaryKeyFields > 0 || !m.secondaries.empty())
    m.records.push_back(std::move(rec));
  else
    m.streaming->Add(rec);
}

void TableWriter::AddSecondaryIndex(std::string name, std::vector<std::string> fieldNames, bool caseInsensitive) {
  Impl& m = *impl_;
  if (m.recordCount > 0 && m.options.primaryKeyFields == 0 && m.secondaries.empty())
    throw ParadoxError("Sekundärindizes müssen vor dem ersten Satz angemeldet werden.");
  Impl::Secondary s{std::move(name), {}, caseInsensitive};
  for (const auto& n : fieldNames) {
    int found = -1;
    for (size_t i = 0; i < m.fields.size(); ++i)
      if (UpperIso8859_1(m.fields[i].name) == UpperIso8859_1(n)) found = static_cast<int>(i);
    if (found < 0) throw ParadoxError(Format("Das Feld \"%s\" fehlt für den Index.", {Cp1252ToUtf8(n)}));
    s.fields.push_back(found);
  }
  m.secondaries.push_back(std::move(s));
}

void TableWriter::Close() {
  Impl& m = *impl_;
  if (m.closed) return;
  m.closed = true;
  if (m.options.primaryKeyFields == 0 && !m.secondaries.empty())
    for (const auto& r : m.records) m.streaming->Add(r);
  if (m.options.primaryKeyFields == 0 && !m.secondaries.empty()) {
    // Unkeyed records were collected for the index; write them now in order.
    auto blocks = m.streaming->Finish();
    HeaderSpec spec = m.TableSpec();
    spec.fileBlocks = static_cast<int>(blocks.size());
    m.db->WriteAt(0, BuildHeader(spec, m.headerSize).data(), static_cast<size_t>(m.headerSize));
    m.db->Close();
    if (m.mb) m.mb->Close();
    int group = 0;
    for (const auto& s : m.secondaries) m.WriteSecondary(s, blocks, group);
    return;
  }
  m.Finish();
}

}  // namespace nv::paradox
