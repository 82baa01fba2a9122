#include "paradox/table.h"

#include <atomic>
#include <functional>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "paradox/blob_file.h"
#include "paradox/chain_read_ahead.h"
#include "paradox/code_pages.h"
#include "paradox/crypt.h"
#include "paradox/index_tree.h"
#include "paradox/record_order.h"
#include "paradox/file_orders.h"
#include "paradox/tree_order.h"
#include "paradox/paradox_error.h"
#include "paradox/read_only_file.h"
#include "paradox/stored_values.h"
#include "paradox/value_text.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/file_names.h"

namespace nv::paradox {

namespace fs = std::filesystem;

struct SecondaryIndexFile {
  IndexInfo info;
  fs::path file;
};

struct TableState {
  fs::path dir;
  fs::path path;
  std::unique_ptr<ReadOnlyFile> file;
  TableHeader header;
  std::shared_ptr<const CodePage> codePage;
  // Per field: a value read so far held characters windows-1252 lacks.
  std::vector<bool> lossy;
  std::function<void(const std::string& field)> onLossy;
  uint32_t blocksInFile = 0;
  std::optional<uint32_t> cryptKey;

  mutable std::unique_ptr<BlobFile> blob;
  mutable bool blobSearched = false;

  std::vector<unsigned char> block;
  uint32_t loadedBlock = 0;
  int blockRecords = 0;

  bool eof = true;
  const unsigned char* record = nullptr;

  // Chain scan. Blocks entered so far, so that a chain leading back to one of
  // them is refused before any of its records is shown a second time.
  uint32_t chainBlock = 0;
  int chainSlot = 0;
  std::vector<bool> entered;

  // Ordered access (index selected, key searched or range set).
  std::string indexName;
  std::vector<int> indexFields;
  bool caseInsensitive = false;
  std::map<std::string, std::shared_ptr<const RecordOrder>> orders;
  std::shared_ptr<const RecordOrder> order;
  size_t lo = 0, hi = 0, pos = 0;
  bool ranged = false;

  mutable std::optional<std::vector<SecondaryIndexFile>> secondaries;

  // Reading the chain ahead on a thread of its own (Table::SetReadAhead):
  // while `ahead` runs, the chain's blocks come from it; `aheadBlock` is the
  // loaded block when it came from there, with its records' blob values.
  bool readAhead = false;
  // Per field: its blob values have been asked for. The reader reads only
  // those ahead, so a scan that looks at a few small fields does not wait
  // for a reader busy with blob values nobody reads.
  mutable std::unique_ptr<std::atomic<bool>[]> blobWanted;
  uint32_t aheadBlock = 0;
  std::vector<ReadAheadBlock::BlobValue> aheadBlobs;
  // Last, so that the reader stops before anything it reads from goes.
  std::unique_ptr<ChainReadAhead> ahead;

  const std::string& PathText() const { return file->path(); }

  // Reads data block `n` into `into` (one block long); gives its record count.
  int ReadDataBlock(uint32_t n, std::vector<unsigned char>& into) const {
    if (n < 1 || n > blocksInFile)
      ThrowCorrupt(PathText(), Format("der Datenblock %d liegt außerhalb der Datei", {static_cast<int64_t>(n)}));
    const uint64_t offset = static_cast<uint64_t>(header.headerSize) + static_cast<uint64_t>(n - 1) * header.blockSize;
    // The last block of a table may be cut short after its records.
    const size_t available = static_cast<size_t>(std::min<uint64_t>(into.size(), file->size() - offset));
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(available), into.end(), 0);
    file->ReadAt(offset, into.data(), available, "Ein Datenblock");
    if (cryptKey) DecryptDataBlock(*cryptKey, into.data(), into.size(), n);
    const auto add = static_cast<int16_t>(ReadLe16(into.data() + 4));
    int records = add < 0 ? 0 : add / header.recordSize + 1;
    if (records * header.recordSize + 6 > static_cast<int>(available))
      ThrowCorrupt(PathText(), Format("der Datenblock %d gibt eine ungültige Satzanzahl an", {static_cast<int64_t>(n)}));
    return records;
  }

  // The cipher follows from the header's checksum alone: a damaged checksum
  // (or a table protected otherwise) deciphers every block into noise that
  // would be read as records. So before any record is shown, the header's
  // counts must fit the file and the first block must decipher into a
  // block: no predecessor, a successor inside the file, a record count that
  // fits the block and the header.
  void CheckDecipheredStart() {
    const uint64_t perBlock = static_cast<uint64_t>((header.blockSize - 6) / header.recordSize);
    if (header.recordCount > static_cast<uint64_t>(blocksInFile) * perBlock)
      ThrowCorrupt(PathText(), Format("der Dateikopf zählt %d Sätze, die Datenblöcke fassen höchstens %d",
                                      {static_cast<int64_t>(header.recordCount),
                                       static_cast<int64_t>(static_cast<uint64_t>(blocksInFile) * perBlock)}));
    if (header.fileBlocks == 0) return;
    const auto firstBlock = static_cast<uint32_t>(header.firstBlock);
    if (header.firstBlock < 1 || firstBlock > blocksInFile)
      ThrowCorrupt(PathText(), Format("der Datenblock %d liegt außerhalb der Datei", {static_cast<int64_t>(header.firstBlock)}));
    std::vector<unsigned char> first(static_cast<size_t>(header.blockSize));
    const int records = ReadDataBlock(firstBlock, first);
    const uint32_t next = ReadLe16(first.data());
    const uint32_t previous = ReadLe16(first.data() + 2);
    if (previous != 0 || next > blocksInFile || next == firstBlock ||
        static_cast<uint64_t>(records) > header.recordCount)
      ThrowCorrupt(PathText(), "der erste Datenblock ergibt entschlüsselt keinen gültigen Block "
                               "(falsches Kennwort oder beschädigter Dateikopf)");
  }

  void LoadBlock(uint32_t n) {
    if (n == loadedBlock) return;
    loadedBlock = 0;
    aheadBlock = 0;
    aheadBlobs.clear();
    if (ahead) {
      // The reader's error, if it met one reading this block, is raised here.
      std::optional<ReadAheadBlock> next = ahead->Next();
      if (next && next->number == n) {
        block.swap(next->data);
        blockRecords = next->records;
        aheadBlobs = std::move(next->blobs);
        aheadBlock = n;
        loadedBlock = n;
        return;
      }
      // The reader stopped where the chain ends or goes wrong: the block is
      // read here, meeting whatever error it holds.
      ahead.reset();
    }
    blockRecords = ReadDataBlock(n, block);
    loadedBlock = n;
  }

  void StopReadAhead() {
    ahead.reset();
    aheadBlock = 0;
    aheadBlobs.clear();
  }

  void StartReadAhead() {
    StopReadAhead();
    // The first block is taken from the reader as well.
    loadedBlock = 0;
    ChainReadAhead::Source source;
    source.firstBlock = header.fileBlocks == 0 ? 0 : header.firstBlock;
    source.blocksInFile = blocksInFile;
    source.blockSize = static_cast<size_t>(header.blockSize);
    source.readBlock = [this](uint32_t n, std::vector<unsigned char>& into) { return ReadDataBlock(n, into); };
    std::vector<int> blobFields;
    for (size_t i = 0; i < header.fields.size(); ++i)
      if (IsBlobType(header.fields[i].type)) blobFields.push_back(static_cast<int>(i));
    if (!blobFields.empty()) {
      WantedBlobFlags();
      // The reader's own blob file: the table's is opened on first use, as
      // without reading ahead. Where the reader cannot open one, the values
      // are read when asked for.
      auto file = std::make_shared<std::unique_ptr<BlobFile>>();
      bool opened = false;
      source.readBlobs = [this, blobFields, file, opened](ReadAheadBlock& b) mutable {
        if (!opened) {
          opened = true;
          try {
            *file = OpenBlobFile();
          } catch (const ParadoxError&) {
          }
        }
        if (*file) ReadBlobValues(**file, blobFields, b);
      };
    }
    ahead = std::make_unique<ChainReadAhead>(std::move(source));
  }

  // Reads, on the reader's thread, every blob value the block's records
  // point at into the block; an error stays with its value.
  void ReadBlobValues(const BlobFile& file, const std::vector<int>& blobFields, ReadAheadBlock& b) const {
    for (int slot = 0; slot < b.records; ++slot) {
      const unsigned char* rec = RecordIn(b.data, slot);
      for (const int f : blobFields) {
        if (!blobWanted[static_cast<size_t>(f)].load(std::memory_order_relaxed)) continue;
        const FieldInfo& info = header.fields[static_cast<size_t>(f)];
        const unsigned char* p = rec + info.offset + info.size - 10;
        ReadAheadBlock::BlobValue v;
        v.pointer = ReadLe32(p);
        v.length = ReadLe32(p + 4);
        if (v.pointer == 0 || v.length == 0) continue;
        v.slot = slot;
        v.field = f;
        try {
          v.data = file.Read(v.pointer, v.length, info.type == FieldType::Graphic ? 8 : 0);
        } catch (...) {
          v.error = std::current_exception();
        }
        b.blobs.push_back(std::move(v));
      }
    }
  }

  // The blob value of field `field` whose descriptor is at `raw` in the
  // current record: as read ahead when it was, else from the table's blob file.
  std::string BlobValue(int field, const unsigned char* raw, uint32_t pointer, uint32_t length, uint32_t prefix) const {
    WantedBlobFlags()[static_cast<size_t>(field)].store(true, std::memory_order_relaxed);
    if (aheadBlock != 0 && aheadBlock == loadedBlock && raw >= block.data() + 6 && raw < block.data() + block.size()) {
      const auto slot = static_cast<int>((raw - block.data() - 6) / header.recordSize);
      for (const auto& v : aheadBlobs) {
        if (v.slot != slot || v.field != field || v.pointer != pointer || v.length != length) continue;
        if (v.error) std::rethrow_exception(v.error);
        return v.data;
      }
    }
    return Blob().Read(pointer, length, prefix);
  }

  // Created on the consumer's thread before a reader may look at it.
  std::atomic<bool>* WantedBlobFlags() const {
    if (!blobWanted) {
      blobWanted = std::make_unique<std::atomic<bool>[]>(header.fields.size());
      for (size_t i = 0; i < header.fields.size(); ++i) blobWanted[i].store(false);
    }
    return blobWanted.get();
  }

  const unsigned char* RecordIn(const std::vector<unsigned char>& data, int slot) const {
    return data.data() + 6 + static_cast<size_t>(slot) * header.recordSize;
  }

  std::string KeyOf(const unsigned char* rec, const std::vector<int>& fields, bool ci) const {
    std::string key;
    for (int f : fields) AppendKeyPart(key, rec, f, ci);
    return key;
  }

  uint32_t NextInChain() const { return ReadLe16(block.data()); }

  // Moves the chain position to a record, skipping empty blocks.
  void SettleChain() {
    for (;;) {
      if (chainBlock == 0) {
        SetEof();
        return;
      }
      LoadBlock(chainBlock);
      if (chainSlot < blockRecords) {
        eof = false;
        record = block.data() + 6 + static_cast<size_t>(chainSlot) * header.recordSize;
        return;
      }
      chainBlock = NextInChain();
      chainSlot = 0;
      Enter(chainBlock);
    }
  }

  void Enter(uint32_t n) {
    if (n == 0 || n > blocksInFile) return;  // the end, or LoadBlock reports it
    if (entered[n]) ThrowCorrupt(PathText(), "die Kette der Datenblöcke bildet eine Schleife");
    entered[n] = true;
  }

  void SetEof() {
    eof = true;
    record = nullptr;
  }

  void ChainFirst() {
    if (readAhead) StartReadAhead();
    entered.assign(static_cast<size_t>(blocksInFile) + 1, false);
    chainSlot = 0;
    chainBlock = header.fileBlocks == 0 ? 0 : header.firstBlock;
    Enter(chainBlock);
    SettleChain();
  }

  void ShowOrdered() {
    if (pos >= hi) {
      pos = hi;
      SetEof();
      return;
    }
    const RecordRef e = order->At(pos);
    LoadBlock(e.block);
    if (e.slot >= static_cast<uint32_t>(blockRecords))
      ThrowCorrupt(PathText(), "ein Datenblock hat sich beim Lesen verändert");
    eof = false;
    record = block.data() + 6 + static_cast<size_t>(e.slot) * header.recordSize;
  }

  void AppendKeyPart(std::string& key, const unsigned char* rec, int field, bool ci) const {
    AppendKeyPart(key, rec, header.fields[static_cast<size_t>(field)], ci);
  }

  void AppendKeyPart(std::string& key, const unsigned char* rec, const FieldInfo& f, bool ci) const {
    std::string_view raw(reinterpret_cast<const char*>(rec + f.offset), static_cast<size_t>(f.size));
    if (f.type == FieldType::Alpha) {
      std::string text = codePage->ToCp1252(raw);
      if (ci) text = UpperIso8859_1(text);
      key += text;
    } else {
      key.append(raw);
    }
  }

  std::shared_ptr<const RecordOrder> BuildOrder(const std::vector<int>& fields, bool ci) {
    // Memory follows the records actually read: the header's count may be damaged.
    auto entries = std::make_unique<std::vector<IndexEntry>>();
    std::vector<bool> seen(static_cast<size_t>(blocksInFile) + 1, false);
    uint32_t b = header.fileBlocks == 0 ? 0 : header.firstBlock;
    while (b != 0) {
      if (b <= blocksInFile) {
        if (seen[b]) ThrowCorrupt(PathText(), "die Kette der Datenblöcke bildet eine Schleife");
        seen[b] = true;
      }
      LoadBlock(b);
      for (int s = 0; s < blockRecords; ++s) {
        const unsigned char* rec = block.data() + 6 + static_cast<size_t>(s) * header.recordSize;
        IndexEntry e{{}, b, static_cast<uint32_t>(s)};
        for (int f : fields) AppendKeyPart(e.key, rec, f, ci);
        entries->push_back(std::move(e));
      }
      b = NextInChain();
    }
    std::stable_sort(entries->begin(), entries->end(),
                     [](const IndexEntry& a, const IndexEntry& c) { return a.key < c.key; });
    return std::make_shared<MemoryOrder>(std::move(*entries));
  }

  std::shared_ptr<const RecordOrder> OpenPrimaryIndexFile();
  std::shared_ptr<const RecordOrder> OpenSecondaryIndexFile(const SecondaryIndexFile& sec,
                                                            std::shared_ptr<const RecordOrder> primary);

  // The order of an index (upper-cased name; "" is the primary index), read
  // from its files where they are sound, else built in memory; kept for the
  // table's life.
  std::shared_ptr<const RecordOrder> OrderOf(const std::string& id, const std::vector<int>& fields, bool ci) {
    auto it = orders.find(id);
    if (it != orders.end()) return it->second;
    std::shared_ptr<const RecordOrder> built;
    if (id.empty()) {
      built = OpenPrimaryIndexFile();
    } else if (header.primaryKeyFields > 0) {
      for (const auto& sec : Secondaries()) {
        if (UpperIso8859_1(sec.info.name) != id) continue;
        built = OpenSecondaryIndexFile(sec, OrderOf("", PrimaryFields(), false));
        break;
      }
    }
    if (!built) built = BuildOrder(fields, ci);
    orders.emplace(id, built);
    return built;
  }

  std::vector<int> PrimaryFields() const {
    std::vector<int> fields;
    for (int i = 0; i < header.primaryKeyFields; ++i) fields.push_back(i);
    return fields;
  }

  void EnsureOrder() {
    StopReadAhead();
    if (order) return;
    std::string id = indexName;
    for (char& c : id) c = UpperIso8859_1(c);
    order = OrderOf(id, indexFields, caseInsensitive);
    lo = 0;
    hi = order->Size();
    pos = 0;
    ranged = false;
  }

  // The stored form of a search value, as AppendKeyPart builds keys.
  std::optional<std::string> EncodeKeyPart(int field, const FieldValue& v) const {
    const FieldInfo& f = header.fields[static_cast<size_t>(field)];
    std::string out(static_cast<size_t>(f.size), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    if (v.IsNull()) return out;
    auto asText = [&]() -> std::string {
      if (v.IsText()) return v.Text();
      if (v.IsInteger()) return std::to_string(v.Integer());
      if (v.IsFloat()) return FloatText(v.Float());
      if (v.IsBoolean()) return v.Boolean() ? "True" : "False";
      if (v.IsBytes()) return v.BytesOf();
      return DateTimeText(v.DateTimeOf());
    };
    auto asDouble = [&]() -> double {
      if (v.IsInteger()) return static_cast<double>(v.Integer());
      if (v.IsFloat()) return v.Float();
      if (v.IsDateTime()) return v.DateTimeOf();
      if (v.IsBoolean()) return v.Boolean() ? 1 : 0;
      const std::string t = asText();
      std::string dotted = t;
      std::replace(dotted.begin(), dotted.end(), ',', '.');
      char* end = nullptr;
      const double d = std::strtod(dotted.c_str(), &end);
      if (dotted.empty() || *end != '\0')
        throw ParadoxError(Format("\"%0:s\" ist kein gültiger Wert für das Feld %1:s der Tabelle %2:s",
                                  {Cp1252ToUtf8(t), Cp1252ToUtf8(f.name), PathText()}));
      return d;
    };
    switch (f.type) {
      case FieldType::Alpha: {
        std::string t = asText();
        if (caseInsensitive) t = UpperIso8859_1(t);
        if (t.size() > out.size()) return std::nullopt;  // can never match
        std::memcpy(p, t.data(), t.size());
        return out;
      }
      case FieldType::Short:
      case FieldType::Long:
      case FieldType::AutoInc: {
        const double d = asDouble();
        // A number the field cannot hold matches no record: cut to the
        // field's bytes it would match another one.
        const double limit = f.size == 2 ? 32767.0 : 2147483647.0;
        if (d != std::floor(d) || d > limit || d < -limit) return std::nullopt;
        EncodeInteger(p, f.size, static_cast<int32_t>(d));
        return out;
      }
      case FieldType::Date: {
        const double day = DayOf(asDouble()) + static_cast<double>(kParadoxDayOf18991230);
        if (!(day >= -2147483647.0 && day <= 2147483647.0)) return std::nullopt;
        EncodeInteger(p, 4, static_cast<int32_t>(day));
        return out;
      }
      case FieldType::Time:
        EncodeInteger(p, 4, static_cast<int32_t>(std::llround(TimeOfDay(asDouble()) * 86400000.0)));
        return out;
      case FieldType::Timestamp:
        EncodeDouble(p, std::round((DayOf(asDouble()) + kParadoxDayOf18991230 + TimeOfDay(asDouble())) * 86400000.0));
        return out;
      case FieldType::Number:
      case FieldType::Money:
        EncodeDouble(p, asDouble());
        return out;
      case FieldType::Logical: {
        const bool b = v.IsText() ? (v.Text() == "True" || v.Text() == "J" || v.Text() == "T") : asDouble() != 0;
        p[0] = static_cast<unsigned char>(0x80 | (b ? 1 : 0));
        return out;
      }
      case FieldType::Bcd:
        EncodeBcd(p, v.IsText() ? v.Text() : FloatText(asDouble()), f.declaredSize);
        return out;
      case FieldType::Bytes: {
        const std::string t = asText();
        if (t.size() > out.size()) return std::nullopt;
        std::memcpy(p, t.data(), t.size());
        return out;
      }
      default:
        throw ParadoxError(Format("Das Feld %0:s der Tabelle %1:s kann nicht als Schlüssel dienen.",
                                  {Cp1252ToUtf8(f.name), PathText()}));
    }
  }

  std::optional<std::string> EncodePrefix(const std::vector<FieldValue>& values) const {
    if (values.size() > indexFields.size())
      throw ParadoxError(Format("Der Index %0:s der Tabelle %1:s hat nur %2:d Felder.",
                                {indexName.empty() ? std::string("(Primärindex)") : Cp1252ToUtf8(indexName), PathText(),
                                 static_cast<int64_t>(indexFields.size())}));
    std::string prefix;
    for (size_t i = 0; i < values.size(); ++i) {
      auto part = EncodeKeyPart(indexFields[i], values[i]);
      if (!part) return std::nullopt;
      prefix += *part;
    }
    return prefix;
  }

  const std::vector<SecondaryIndexFile>& Secondaries() const {
    if (secondaries) return *secondaries;
    secondaries.emplace();
    const std::string stem = path.stem().string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      if (!FileNamesEqualIgnoringCase(entry.path().stem().string(), stem) || ext.size() != 4) continue;
      const char x = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[1])));
      if (x != 'X') continue;
      try {
        ReadOnlyFile f(entry.path());
        std::vector<unsigned char> head(static_cast<size_t>(std::min<uint64_t>(f.size(), 65536)));
        f.ReadAt(0, head.data(), head.size(), "Der Dateikopf");
        const TableHeader h = ParseHeader(head.data(), head.size(), f.size(), f.path());
        const bool group = h.kind == FileKind::GroupSecondaryData || h.kind == FileKind::GroupSecondaryDataInc;
        const bool single = h.kind == FileKind::SecondaryData || h.kind == FileKind::SecondaryDataInc;
        if (!group && !single) continue;
        int count = static_cast<int>(h.fields.size()) - header.primaryKeyFields - 1;
        if (count < 1) count = 1;
        if (single) count = 1;
        SecondaryIndexFile s;
        s.file = entry.path();
        s.info.caseInsensitive = h.caseInsensitive;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
          int idx = FindFieldIndex(h.fields[static_cast<size_t>(i)].name);
          if (idx < 0 && static_cast<size_t>(i) < h.fieldNumbers.size() && h.fieldNumbers[static_cast<size_t>(i)] >= 1 &&
              h.fieldNumbers[static_cast<size_t>(i)] <= static_cast<int>(header.fields.size()))
            idx = h.fieldNumbers[static_cast<size_t>(i)] - 1;
          // A header naming a field of another type or size is damaged: its
          // index would order the records by a field it does not hold.
          if (idx < 0 || header.fields[static_cast<size_t>(idx)].type != h.fields[static_cast<size_t>(i)].type ||
              header.fields[static_cast<size_t>(idx)].size != h.fields[static_cast<size_t>(i)].size)
            ok = false;
          s.info.fields.push_back(idx);
        }
        if (!ok) continue;
        s.info.name = group && !h.indexName.empty() ? CodePage::Of(h.codePage, h.sortOrder)->ToCp1252(h.indexName)
                                                    : header.fields[static_cast<size_t>(s.info.fields[0])].name;
        secondaries->push_back(std::move(s));
      } catch (const ParadoxError&) {
        // An unreadable index file is left out; its index cannot be selected.
      }
    }
    return *secondaries;
  }

  // Compares character by character: a lookup per value read must not copy.
  int FindFieldIndex(std::string_view name) const {
    for (size_t i = 0; i < header.fields.size(); ++i) {
      const std::string& candidate = header.fields[i].name;
      if (candidate.size() != name.size()) continue;
      size_t k = 0;
      while (k < name.size() && UpperIso8859_1(candidate[k]) == UpperIso8859_1(name[k])) ++k;
      if (k == name.size()) return static_cast<int>(i);
    }
    return -1;
  }

  // The table's .MB file; none when it is missing.
  std::unique_ptr<BlobFile> OpenBlobFile() const {
    const auto found = FindFileIgnoringCase(dir, path.stem().string() + ".mb");
    if (!found) return nullptr;
    BlobFile::Decrypt decrypt;
    if (cryptKey) {
      const uint32_t key = *cryptKey;
      decrypt = [key](unsigned char* chunk, size_t length, uint64_t offset) {
        DecryptBlobChunk(key, chunk, length, offset);
      };
    }
    return std::make_unique<BlobFile>(*found, decrypt);
  }

  const BlobFile& Blob() const {
    if (!blobSearched) {
      blobSearched = true;
      blob = OpenBlobFile();
    }
    if (!blob)
      throw ParadoxError(Format("Die Blob-Datei (.MB) der Tabelle %s fehlt.", {PathText()}));
    return *blob;
  }
};


// Reads the .PX and checks it against the table before it is trusted (see
// TreeOrder); besides, the data blocks it lists must be exactly those of the
// table's chain and hold as many records as the header counts. Any doubt
// gives no order (the caller orders in memory).
std::shared_ptr<const RecordOrder> TableState::OpenPrimaryIndexFile() {
  if (header.primaryKeyFields <= 0 || cryptKey || header.fileBlocks == 0) return nullptr;
  const auto px = FindFileIgnoringCase(dir, path.stem().string() + ".px");
  if (!px) return nullptr;
  try {
    std::vector<std::pair<FieldType, int>> keyFields;
    std::vector<int> fields;
    for (int i = 0; i < header.primaryKeyFields; ++i) {
      keyFields.emplace_back(header.fields[static_cast<size_t>(i)].type, header.fields[static_cast<size_t>(i)].declaredSize);
      fields.push_back(i);
    }
    // The key fields lead the table's records, so an entry's key lies where a record's does.
    auto keyOf = [this, fields](const unsigned char* stored) { return KeyOf(stored, fields, false); };
    auto tree = std::make_unique<IndexTree>(*px, static_cast<int>(FileKind::PrimaryIndex), keyFields, keyOf);
    IndexedFile data{PathText(), blocksInFile, header.blockSize, header.recordSize,
                     [this](uint32_t n, std::vector<unsigned char>& into) { return ReadDataBlock(n, into); }, keyOf};
    auto order = std::make_unique<TreeOrder>(std::move(tree), std::move(data), [](const unsigned char*) {});
    if (order->Size() != header.recordCount) ThrowCorrupt(PathText(), "der Primärindex zählt andere Sätze als die Tabelle");
    // The chain must hold exactly the blocks the index lists, in its order,
    // so that records of equal keys in a secondary index follow each other
    // as they do in the table.
    size_t count = 0;
    unsigned char head[6];
    for (uint32_t b = static_cast<uint32_t>(header.firstBlock); b != 0; b = ReadLe16(head)) {
      if (count >= order->ListedBlocks() || b != order->ListedBlock(count++))
        ThrowCorrupt(PathText(), "die Kette der Datenblöcke passt nicht zum Primärindex");
      file->ReadAt(static_cast<uint64_t>(header.headerSize) + static_cast<uint64_t>(b - 1) * header.blockSize, head, 6,
                   "Ein Datenblock");
    }
    if (count != order->ListedBlocks()) ThrowCorrupt(PathText(), "die Kette der Datenblöcke passt nicht zum Primärindex");
    return std::make_shared<PrimaryFileOrder>(std::move(order));
  } catch (const ParadoxError&) {
    return nullptr;
  }
}

// Reads a secondary index's .Xnn/.XGn through its .Ynn/.YGn and checks it
// before it is trusted: the tree as TreeOrder checks it, its fields those of
// the index and the primary key, its entries sorted by the index fields (as
// the index compares them) and then the primary key, and every entry finding
// its own record, whose index fields it holds, so that each record of the
// table is met exactly once. Only with a sound primary index: its order is
// what breaks ties between equal keys.
std::shared_ptr<const RecordOrder> TableState::OpenSecondaryIndexFile(const SecondaryIndexFile& sec,
                                                                     std::shared_ptr<const RecordOrder> primary) {
  if (!primary || !primary->FromIndexFile() || cryptKey) return nullptr;
  try {
    std::string ext = sec.file.extension().string();
    if (ext.size() < 2) return nullptr;
    const auto y = FindFileIgnoringCase(dir, sec.file.stem().string() + ".Y" + ext.substr(2));
    if (!y) return nullptr;
    auto xFile = std::make_unique<ReadOnlyFile>(sec.file);
    std::vector<unsigned char> head(static_cast<size_t>(std::min<uint64_t>(xFile->size(), 65536)));
    xFile->ReadAt(0, head.data(), head.size(), "Der Dateikopf");
    const TableHeader x = ParseHeader(head.data(), head.size(), xFile->size(), xFile->path());
    const size_t count = sec.info.fields.size();
    const size_t keys = static_cast<size_t>(header.primaryKeyFields);
    if (x.fields.size() != count + keys + 1 || x.recordSize > x.blockSize - 6 || x.encryption != 0)
      ThrowCorrupt(xFile->path(), "die Felder passen nicht zur Tabelle");
    auto same = [](const FieldInfo& a, const FieldInfo& b) { return a.type == b.type && a.size == b.size; };
    for (size_t i = 0; i < count + keys; ++i) {
      const FieldInfo& t = header.fields[static_cast<size_t>(i < count ? sec.info.fields[i] : static_cast<int>(i - count))];
      if (!same(x.fields[i], t)) ThrowCorrupt(xFile->path(), "die Felder passen nicht zur Tabelle");
    }
    const bool ci = sec.info.caseInsensitive;
    auto keyOf = [this, x, count, keys, ci](const unsigned char* rec) {
      std::string key;
      for (size_t i = 0; i < count + keys; ++i) AppendKeyPart(key, rec, x.fields[i], i < count && ci);
      return key;
    };
    auto pkOf = [this, x, count, keys](const unsigned char* rec) {
      std::string key;
      for (size_t i = count; i < count + keys; ++i) AppendKeyPart(key, rec, x.fields[i], false);
      return key;
    };
    std::vector<std::pair<FieldType, int>> keyFields;
    for (size_t i = 0; i < count + keys; ++i) keyFields.emplace_back(x.fields[i].type, x.fields[i].declaredSize);
    const bool single = x.kind == FileKind::SecondaryData || x.kind == FileKind::SecondaryDataInc;
    auto tree = std::make_unique<IndexTree>(
        *y, static_cast<int>(single ? FileKind::SecondaryIndex : FileKind::GroupSecondaryIndex), keyFields, keyOf);
    const ReadOnlyFile& xf = *xFile;
    const uint32_t xBlocks = static_cast<uint32_t>((xf.size() - static_cast<uint64_t>(x.headerSize)) / static_cast<uint64_t>(x.blockSize));
    IndexedFile indexed{xf.path(), xBlocks, x.blockSize, x.recordSize,
                        [&xf, x](uint32_t n, std::vector<unsigned char>& into) {
                          xf.ReadAt(static_cast<uint64_t>(x.headerSize) + static_cast<uint64_t>(n - 1) * x.blockSize,
                                    into.data(), into.size(), "Ein Indexblock");
                          const auto add = static_cast<int16_t>(ReadLe16(into.data() + 4));
                          const int records = add < 0 ? 0 : add / x.recordSize + 1;
                          if (records * x.recordSize + 6 > x.blockSize)
                            ThrowCorrupt(xf.path(), "ein Block gibt eine ungültige Satzanzahl an");
                          return records;
                        },
                        keyOf};
    // Every entry must find its own record, and each record be found once.
    std::vector<bool> met(primary->Size(), false);
    std::vector<unsigned char> data(static_cast<size_t>(header.blockSize));
    uint32_t dataBlock = 0;
    auto check = [&](const unsigned char* rec) {
      const auto found = primary->EqualRange(pkOf(rec), 0, primary->Size());
      if (found.second != found.first + 1 || met[found.first])
        ThrowCorrupt(xf.path(), "ein Eintrag findet seinen Satz nicht");
      met[found.first] = true;
      const RecordRef r = primary->At(found.first);
      if (r.block != dataBlock) {
        dataBlock = 0;
        ReadDataBlock(r.block, data);
        dataBlock = r.block;
      }
      const unsigned char* row = RecordIn(data, static_cast<int>(r.slot));
      for (size_t i = 0; i < count; ++i) {
        const FieldInfo& t = header.fields[static_cast<size_t>(sec.info.fields[i])];
        if (std::memcmp(row + t.offset, rec + x.fields[i].offset, static_cast<size_t>(t.size)) != 0)
          ThrowCorrupt(xf.path(), "ein Eintrag passt nicht zu seinem Satz");
      }
    };
    auto order = std::make_unique<TreeOrder>(std::move(tree), indexed, check);
    if (order->Size() != primary->Size()) ThrowCorrupt(xf.path(), "der Index zählt andere Sätze als die Tabelle");
    const std::vector<int> primaryFields = PrimaryFields();
    auto result = std::make_shared<SecondaryFileOrder>(
        std::move(xFile), std::move(primary), pkOf, x.fields.back().offset,
        [this](uint32_t n, std::vector<unsigned char>& into) { return ReadDataBlock(n, into); },
        [this, primaryFields](const unsigned char* rec) { return KeyOf(rec, primaryFields, false); }, blocksInFile,
        header.blockSize, header.recordSize);
    result->SetTree(std::move(order), std::move(indexed));
    return result;
  } catch (const ParadoxError&) {
    return nullptr;
  }
}

namespace {

fs::path LocateTable(const fs::path& dir, std::string_view fileName) {
  std::string name(fileName);
  std::optional<fs::path> found = FindFileIgnoringCase(dir, name);
  if (!found && fs::path(name).extension().empty()) found = FindFileIgnoringCase(dir, name + ".db");
  if (!found)
    throw ParadoxError(Format("Die Tabelle %s existiert nicht.", {(dir / fs::path(name)).string()}));
  return *found;
}

}  // namespace

Table::Table(const fs::path& dir, std::string_view fileName) : state_(std::make_unique<TableState>()) {
  TableState& s = *state_;
  s.dir = dir;
  s.path = LocateTable(dir, fileName);
  s.file = std::make_unique<ReadOnlyFile>(s.path);
  std::vector<unsigned char> head(static_cast<size_t>(std::min<uint64_t>(s.file->size(), 65536)));
  s.file->ReadAt(0, head.data(), head.size(), "Der Dateikopf");
  s.header = ParseHeader(head.data(), head.size(), s.file->size(), s.file->path());
  if (s.header.kind != FileKind::KeyedTable && s.header.kind != FileKind::Table)
    throw ParadoxError(Format("Die Datei %s ist keine Paradox-Tabelle.", {s.PathText()}));
  if (s.header.kind == FileKind::Table) s.header.primaryKeyFields = 0;
  s.blocksInFile = static_cast<uint32_t>((s.file->size() - static_cast<uint64_t>(s.header.headerSize) +
                                          static_cast<uint64_t>(s.header.blockSize) - 7) /
                                         static_cast<uint64_t>(s.header.blockSize));
  s.block.resize(static_cast<size_t>(s.header.blockSize));
  s.codePage = CodePage::Of(s.header.codePage, s.header.sortOrder);
  s.lossy.assign(s.header.fields.size(), false);
  // The cipher follows from the checksum in the header, so a protected table
  // opens with or without the registered password.
  if (s.header.encryption != 0) {
    s.cryptKey = s.header.encryption;
    s.CheckDecipheredStart();
  }
  for (int i = 0; i < static_cast<int>(s.header.fields.size()); ++i)
    fields_.push_back(std::unique_ptr<Field>(new Field(state_.get(), i, s.header.fields[static_cast<size_t>(i)])));
  for (int i = 0; i < s.header.primaryKeyFields; ++i) s.indexFields.push_back(i);
  First();
}

Table::~Table() = default;

const fs::path& Table::Path() const { return state_->path; }
const TableHeader& Table::Header() const { return state_->header; }

void Table::First() {
  TableState& s = *state_;
  if (s.order) {
    s.pos = s.lo;
    s.ShowOrdered();
  } else {
    s.ChainFirst();
  }
}

void Table::Next() {
  TableState& s = *state_;
  if (s.eof) return;
  if (s.order) {
    ++s.pos;
    s.ShowOrdered();
  } else {
    ++s.chainSlot;
    s.SettleChain();
  }
}

bool Table::Eof() const { return state_->eof; }

void Table::SetReadAhead(bool on) {
  state_->readAhead = on;
  if (!on) state_->StopReadAhead();
}

bool Table::ReadsAhead() const { return state_->readAhead; }

int64_t Table::RecordCount() const {
  const TableState& s = *state_;
  if (s.order && s.ranged) return static_cast<int64_t>(s.hi - s.lo);
  if (s.order) return static_cast<int64_t>(s.order->Size());
  // The header's count, but never more than the file's blocks can hold: a
  // damaged count must not make callers reserve memory for it.
  const uint64_t fits = static_cast<uint64_t>(s.blocksInFile) * static_cast<uint64_t>((s.header.blockSize - 6) / s.header.recordSize);
  return static_cast<int64_t>(std::min<uint64_t>(s.header.recordCount, fits));
}

int Table::FieldCount() const { return static_cast<int>(fields_.size()); }
Field& Table::FieldAt(int index) { return *fields_.at(static_cast<size_t>(index)); }
const Field& Table::FieldAt(int index) const { return *fields_.at(static_cast<size_t>(index)); }

Field* Table::FindField(std::string_view name) {
  const int i = state_->FindFieldIndex(name);
  return i < 0 ? nullptr : fields_[static_cast<size_t>(i)].get();
}

Field& Table::FieldByName(std::string_view name) {
  Field* f = FindField(name);
  if (f == nullptr)
    throw ParadoxError(Format("Das Feld \"%0:s\" fehlt in der Tabelle %1:s.", {Cp1252ToUtf8(name), state_->PathText()}));
  return *f;
}

void Table::SetIndexName(std::string_view name) {
  TableState& s = *state_;
  std::vector<int> fields;
  bool ci = false;
  std::string chosen;
  if (name.empty()) {
    for (int i = 0; i < s.header.primaryKeyFields; ++i) fields.push_back(i);
  } else {
    const std::string wanted = UpperIso8859_1(name);
    bool found = false;
    for (const auto& sec : s.Secondaries()) {
      if (UpperIso8859_1(sec.info.name) == wanted) {
        fields = sec.info.fields;
        ci = sec.info.caseInsensitive;
        chosen = sec.info.name;
        found = true;
        break;
      }
    }
    if (!found)
      throw ParadoxError(Format("Die Tabelle %0:s hat keinen Index \"%1:s\".", {s.PathText(), Cp1252ToUtf8(name)}));
  }
  s.indexName = chosen;
  s.indexFields = fields;
  s.caseInsensitive = ci;
  s.order.reset();
  s.ranged = false;
  if (!name.empty()) s.EnsureOrder();
  First();
}

const std::string& Table::IndexName() const { return state_->indexName; }

std::vector<IndexInfo> Table::SecondaryIndexes() const {
  std::vector<IndexInfo> out;
  for (const auto& s : state_->Secondaries()) out.push_back(s.info);
  return out;
}

std::vector<int> Table::IndexFields() const { return state_->indexFields; }

bool Table::FindKey(const std::vector<FieldValue>& values) {
  TableState& s = *state_;
  if (s.indexFields.empty())
    throw ParadoxError(Format("Die Tabelle %s hat keinen Primärschlüssel.", {s.PathText()}));
  const auto prefix = s.EncodePrefix(values);
  if (!prefix) return false;
  s.EnsureOrder();
  const auto [first, last] = s.order->EqualRange(*prefix, s.lo, s.hi);
  if (first == last) return false;
  s.pos = first;
  s.ShowOrdered();
  return true;
}

void Table::SetRange(const std::vector<FieldValue>& values) {
  TableState& s = *state_;
  if (s.indexFields.empty())
    throw ParadoxError(Format("Die Tabelle %s hat keinen Primärschlüssel.", {s.PathText()}));
  const auto prefix = s.EncodePrefix(values);
  s.EnsureOrder();
  if (!prefix) {
    s.lo = s.hi = 0;
  } else {
    const auto r = s.order->EqualRange(*prefix, 0, s.order->Size());
    s.lo = r.first;
    s.hi = r.second;
  }
  s.ranged = true;
  First();
}

void Table::CancelRange() {
  TableState& s = *state_;
  if (!s.order) return;
  s.lo = 0;
  s.hi = s.order->Size();
  s.ranged = false;
  First();
}

bool Table::OrderFromIndexFile() const {
  return state_->order != nullptr && state_->order->FromIndexFile();
}

void Table::SetLossyFieldHandler(std::function<void(const std::string& field)> handler) {
  state_->onLossy = std::move(handler);
}

std::vector<std::string> Table::LossyFields() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < state_->lossy.size(); ++i)
    if (state_->lossy[i]) names.push_back(state_->header.fields[i].name);
  return names;
}

const CodePage& Table::TextCodePage() const { return *state_->codePage; }

// ---- Field ----

std::string Field::TextFromTable(std::string text) const {
  bool lossy = false;
  state_->codePage->ConvertToCp1252(text, &lossy);
  if (lossy && !state_->lossy[static_cast<size_t>(index_)]) {
    state_->lossy[static_cast<size_t>(index_)] = true;
    if (state_->onLossy) state_->onLossy(info_.name);
  }
  return text;
}

std::string Field::AsUtf8() const {
  if (IsNull()) return {};
  const unsigned char* p = Raw();
  if (info_.type == FieldType::Alpha) {
    const char* s = reinterpret_cast<const char*>(p);
    return state_->codePage->ToUtf8(std::string_view(s, strnlen(s, static_cast<size_t>(info_.size))));
  }
  if (info_.type == FieldType::Memo) {
    // The stored bytes, before any conversion to windows-1252.
    const size_t leader = static_cast<size_t>(info_.size - 10);
    const uint32_t pointer = ReadLe32(p + leader);
    const uint32_t length = ReadLe32(p + leader + 4);
    if (pointer == 0 && length <= leader) return state_->codePage->ToUtf8(std::string_view(reinterpret_cast<const char*>(p), length));
    if (pointer != 0) {
      try {
        return state_->codePage->ToUtf8(state_->BlobValue(index_, p, pointer, length, 0));
      } catch (const ParadoxValueError&) {
        throw;
      } catch (const ParadoxError& e) {
        ThrowUnreadableValue(state_->PathText(), Cp1252ToUtf8(info_.name), e.what());
      }
    }
  }
  return Cp1252ToUtf8(AsString());
}

int Field::Size() const {
  if (IsBlobType(info_.type)) return info_.size - 10;
  if (info_.type == FieldType::Bcd) return info_.declaredSize;
  return info_.size;
}

const unsigned char* Field::Raw() const {
  if (state_->eof || state_->record == nullptr) return nullptr;
  return state_->record + info_.offset;
}

bool Field::IsNull() const {
  const unsigned char* p = Raw();
  if (p == nullptr) return true;
  switch (info_.type) {
    case FieldType::Alpha:
      return p[0] == 0;
    case FieldType::Logical:
      return p[0] == 0;
    case FieldType::Bcd:
      return p[0] == 0;
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::Blob:
    case FieldType::Ole:
    case FieldType::Graphic:
      return ReadLe32(p + info_.size - 6) == 0;
    default:
      return AllZero(p, static_cast<size_t>(info_.size));
  }
}

void Field::ThrowConversion(const char* target) const {
  throw ParadoxError(Format("Der Wert \"%0:s\" des Feldes %1:s der Tabelle %2:s ist kein gültiger %3:s.",
                            {Cp1252ToUtf8(AsString()), Cp1252ToUtf8(info_.name), state_->PathText(), target}));
}

std::string Field::AsBytes() const {
  const unsigned char* p = Raw();
  if (p == nullptr) return {};
  if (!IsBlobType(info_.type)) {
    if (info_.type == FieldType::Bytes) {
      size_t n = static_cast<size_t>(info_.size);
      return IsNull() ? std::string() : std::string(reinterpret_cast<const char*>(p), n);
    }
    return AsString();
  }
  const size_t leader = static_cast<size_t>(info_.size - 10);
  const uint32_t pointer = ReadLe32(p + leader);
  const uint32_t length = ReadLe32(p + leader + 4);
  if (length == 0) return {};
  std::string data;
  if (pointer == 0) {
    if (length > leader)
      ThrowUnreadableValue(state_->PathText(), Cp1252ToUtf8(info_.name), "der Wert ist länger als sein Vorspann");
    data.assign(reinterpret_cast<const char*>(p), length);
  } else {
    // A damaged, cut or missing blob file costs this value, not the table.
    try {
      data = state_->BlobValue(index_, p, pointer, length, info_.type == FieldType::Graphic ? 8 : 0);
    } catch (const ParadoxValueError&) {
      throw;
    } catch (const ParadoxError& e) {
      ThrowUnreadableValue(state_->PathText(), Cp1252ToUtf8(info_.name), e.what());
    }
  }
  if (info_.type == FieldType::Memo) data = TextFromTable(std::move(data));
  return data;
}

std::string Field::AsString() const {
  if (IsNull()) return {};
  const unsigned char* p = Raw();
  switch (info_.type) {
    case FieldType::Alpha: {
      const char* s = reinterpret_cast<const char*>(p);
      return TextFromTable(std::string(s, strnlen(s, static_cast<size_t>(info_.size))));
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
      return std::to_string(AsInteger());
    case FieldType::Number:
    case FieldType::Money:
      return FloatText(AsFloat());
    case FieldType::Bcd:
      return FloatText(AsFloat());
    case FieldType::Date:
      return DateText(AsDateTime());
    case FieldType::Time:
      return TimeText(AsDateTime());
    case FieldType::Timestamp:
      return DateTimeText(AsDateTime());
    case FieldType::Logical:
      return AsBoolean() ? "True" : "False";
    default:
      return AsBytes();
  }
}

int64_t Field::AsInteger() const {
  if (IsNull()) return 0;
  const unsigned char* p = Raw();
  switch (info_.type) {
    case FieldType::Short:
      return *DecodeInteger(p, 2);
    case FieldType::Long:
    case FieldType::AutoInc:
      return *DecodeInteger(p, 4);
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Bcd: {
      const double d = AsFloat();
      if (!(std::fabs(d) < 9.2e18)) ThrowConversion("Integerwert");
      return static_cast<int64_t>(std::nearbyint(d));
    }
    case FieldType::Logical:
      return AsBoolean() ? 1 : 0;
    case FieldType::Alpha:
    case FieldType::Memo: {
      std::string t = AsString();
      const size_t b = t.find_first_not_of(' ');
      const size_t e = t.find_last_not_of(' ');
      t = b == std::string::npos ? "" : t.substr(b, e - b + 1);
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(t.c_str(), &end, 10);
      if (t.empty() || *end != '\0' || errno != 0) ThrowConversion("Integerwert");
      return v;
    }
    default:
      ThrowConversion("Integerwert");
  }
}

double Field::AsFloat() const {
  if (IsNull()) return 0;
  const unsigned char* p = Raw();
  switch (info_.type) {
    case FieldType::Number:
    case FieldType::Money: {
      // Infinities and NaNs only come from damaged records.
      const double d = *DecodeDouble(p);
      if (!std::isfinite(d))
        ThrowUnreadableValue(state_->PathText(), Cp1252ToUtf8(info_.name), "die Zahl ist keine gültige Gleitkommazahl");
      return d;
    }
    case FieldType::Bcd:
      if ((p[0] & 0x3F) > 32)
        ThrowUnreadableValue(state_->PathText(), Cp1252ToUtf8(info_.name), "die Dezimalzahl hat mehr als 32 Nachkommastellen");
      return std::strtod(DecodeBcd(p)->c_str(), nullptr);
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Logical:
      return static_cast<double>(AsInteger());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
      return AsDateTime();
    case FieldType::Alpha:
    case FieldType::Memo: {
      std::string t = AsString();
      std::replace(t.begin(), t.end(), ',', '.');
      const size_t b = t.find_first_not_of(' ');
      const size_t e = t.find_last_not_of(' ');
      t = b == std::string::npos ? "" : t.substr(b, e - b + 1);
      char* end = nullptr;
      const double d = std::strtod(t.c_str(), &end);
      if (t.empty() || *end != '\0') ThrowConversion("Gleitkommawert");
      return d;
    }
    default:
      ThrowConversion("Gleitkommawert");
  }
}

TDateTime Field::AsDateTime() const {
  if (IsNull()) return 0;
  const unsigned char* p = Raw();
  // Values outside the years 1 to 9999 (or a time outside one day) only come
  // from damaged records.
  constexpr double kFirst = -693593.0, kLast = 2958466.0;
  auto check = [this](bool ok) {
    if (!ok)
      ThrowUnreadableValue(state_->PathText(), Cp1252ToUtf8(info_.name), "das Datum liegt außerhalb der Jahre 1 bis 9999");
  };
  switch (info_.type) {
    case FieldType::Date: {
      const double d = static_cast<double>(*DecodeInteger(p, 4) - kParadoxDayOf18991230);
      check(d >= kFirst && d < kLast);
      return d;
    }
    case FieldType::Time: {
      const int32_t ms = *DecodeInteger(p, 4);
      check(ms >= 0 && ms < 86400000);
      return static_cast<double>(ms) / 86400000.0;
    }
    case FieldType::Timestamp: {
      const double ms = *DecodeDouble(p);
      check(std::isfinite(ms));
      const double days = std::floor(ms / 86400000.0);
      const double fraction = (ms - days * 86400000.0) / 86400000.0;
      const double d = days - static_cast<double>(kParadoxDayOf18991230);
      check(d >= kFirst && d < kLast);
      // TDateTime keeps the time as a positive fraction before 1899-12-30 too.
      return d >= 0 ? d + fraction : d - fraction;
    }
    default:
      ThrowConversion("Datumswert");
  }
}

bool Field::AsBoolean() const {
  if (IsNull()) return false;
  if (info_.type == FieldType::Logical) return *DecodeLogical(Raw()[0]);
  if (info_.type == FieldType::Alpha) {
    const std::string t = UpperIso8859_1(AsString());
    if (t == "TRUE" || t == "T" || t == "J" || t == "Y") return true;
    if (t == "FALSE" || t == "F" || t == "N") return false;
  }
  ThrowConversion("Wahrheitswert");
}

FieldValue Field::Value() const {
  if (IsNull()) return FieldValue::Null();
  switch (info_.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FmtMemo:
      return FieldValue(AsString());
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
      return FieldValue(AsInteger());
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Bcd:
      return FieldValue(AsFloat());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
      return FieldValue::DateTime(AsDateTime());
    case FieldType::Logical:
      return FieldValue(AsBoolean());
    default:
      return FieldValue::Bytes(AsBytes());
  }
}

}  // namespace nv::paradox
