// Keyed access through the table's index files gives exactly the rows of the
// order built in memory (the same table without its index files), and a
// damaged index file falls back to that order without a crash or a hang.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "paradox/paradox_error.h"
#include "paradox/stored_values.h"
#include "paradox/table.h"
#include "paradox/table_header.h"
#include "paradox/table_writer.h"
#include "platform/cp1252.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A record's values, memo texts cut short so that a difference stays readable.
std::string Row(Table& t) {
  std::string row;
  for (int i = 0; i < t.FieldCount(); ++i) row += t.FieldAt(i).AsString().substr(0, 24) + "|";
  return row;
}

// What the import steps can see of an index: key searches with the
// rows that follow them, ranges with their rows and counts, and the whole
// table in index order after a search.
std::vector<std::string> Observe(Table& t, const std::string& index, const std::vector<std::vector<FieldValue>>& keys) {
  t.SetIndexName(index);
  std::vector<std::string> seen;
  for (const auto& key : keys) {
    t.CancelRange();
    const bool found = t.FindKey(key);
    seen.push_back(found ? "found " + Row(t) : "missing");
    if (found) {
      t.Next();
      seen.push_back(t.Eof() ? "end" : Row(t));
    }
    t.SetRange(key);
    seen.push_back("range of " + std::to_string(t.RecordCount()));
    for (; !t.Eof(); t.Next()) seen.push_back(Row(t));
  }
  t.CancelRange();
  seen.push_back("all " + std::to_string(t.RecordCount()));
  for (t.First(); !t.Eof(); t.Next()) seen.push_back(Row(t));
  return seen;
}

// The table's files without its .PX in a folder of their own.
fs::path WithoutIndexFiles(const fs::path& from, const std::string& stem, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string name = e.path().stem().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The secondary index files stay: without the .PX they cannot be trusted.
    if (name == stem && ext != ".PX") fs::copy_file(e.path(), to / e.path().filename());
  }
  return to;
}

struct Compared {
  std::vector<std::string> viaFiles, inMemory;
  bool usedIndexFile = false;
};

Compared Compare(const fs::path& dir, const std::string& stem, const std::vector<std::vector<FieldValue>>& keys,
                 const fs::path& scratch, const std::string& index = "") {
  Compared c;
  Table indexed(dir, stem);
  c.viaFiles = Observe(indexed, index, keys);
  c.usedIndexFile = indexed.OrderFromIndexFile();
  if (!fs::exists(scratch)) WithoutIndexFiles(dir, stem, scratch);
  Table plain(scratch, stem);
  c.inMemory = Observe(plain, index, keys);
  EXPECT_FALSE(plain.OrderFromIndexFile());
  return c;
}

// A composite key (name with umlauts and blanks, then a number) over enough
// records in 1 KB blocks for a three-level .PX.
void WriteNames(const fs::path& dir, int records) {
  TableWriter w(dir, "NAMEN.DB",
                {{"Name", FieldType::Alpha, 24}, {"Lfd", FieldType::Long}, {"Ort", FieldType::Alpha, 20}},
                {.primaryKeyFields = 2, .blockSizeKb = 1});
  const char* names[] = {"Müller", "MÜLLER", "müller", "Zöllner", "Abel", "abel", "Ärger", "Özil", "Straße", ""};
  for (int i = 0; i < records; ++i) {
    const std::string name = Utf8ToCp1252(names[i % 10]);
    w.Append({name.empty() ? FieldValue::Null() : FieldValue(name), FieldValue(int64_t{(i * 7919) % 100003}),
              i % 7 == 0 ? FieldValue::Null() : FieldValue(Utf8ToCp1252(i % 3 == 0 ? "Köln" : i % 3 == 1 ? "Bonn" : "KÖLN"))});
  }
  w.AddSecondaryIndex("Ort", {"Ort"});                        // .X03/.Y03
  w.AddSecondaryIndex("OrtName", {"Ort", "Name"});            // .XG0/.YG0
  w.AddSecondaryIndex("NameOhneCase", {"Name"}, true);        // .XG1/.YG1
  w.Close();
}

std::vector<std::vector<FieldValue>> NameKeys() {
  std::vector<std::vector<FieldValue>> keys;
  for (const char* n : {"Müller", "MÜLLER", "müller", "Zöllner", "Abel", "Ärger", "Straße", "Nobody", "zzz"}) {
    keys.push_back({FieldValue(Utf8ToCp1252(n))});
  }
  keys.push_back({FieldValue::Null()});
  keys.push_back({FieldValue(Utf8ToCp1252("Müller")), FieldValue(int64_t{7919})});
  keys.push_back({FieldValue(Utf8ToCp1252("Abel")), FieldValue(int64_t{4})});
  keys.push_back({FieldValue(Utf8ToCp1252("Özil")), FieldValue(int64_t{-1})});
  return keys;
}

int IndexLevels(const fs::path& px) {
  std::ifstream in(px, std::ios::binary);
  in.seekg(hdr::kIndexLevels);
  return in.get();
}

TEST(IndexFiles, PrimaryIndexOfSeveralLevelsGivesTheRowsOfTheMemoryOrder) {
  TempDir dir;
  WriteNames(dir.path(), 20000);
  ASSERT_EQ(IndexLevels(dir.path() / "NAMEN.PX"), 3);
  const Compared c = Compare(dir.path(), "NAMEN", NameKeys(), dir.path() / "plain");
  EXPECT_TRUE(c.usedIndexFile);
  EXPECT_EQ(c.viaFiles, c.inMemory);
  EXPECT_GT(c.viaFiles.size(), 20000u);
}

std::vector<std::vector<FieldValue>> PlaceKeys() {
  std::vector<std::vector<FieldValue>> keys;
  for (const char* place : {"Köln", "KÖLN", "köln", "Bonn", "Berlin", ""}) keys.push_back({FieldValue(Utf8ToCp1252(place))});
  keys.push_back({FieldValue::Null()});
  keys.push_back({FieldValue(Utf8ToCp1252("Köln")), FieldValue(Utf8ToCp1252("Müller"))});
  keys.push_back({FieldValue(Utf8ToCp1252("Bonn")), FieldValue(Utf8ToCp1252("abel"))});
  return keys;
}

// Places under a numeric key, for a case-insensitive index whose ties the
// key breaks alike in the file and in memory.
void WritePlaces(const fs::path& dir, int records) {
  TableWriter w(dir, "ORTE.DB", {{"Nr", FieldType::Long}, {"Ort", FieldType::Alpha, 20}},
                {.primaryKeyFields = 1, .blockSizeKb = 1});
  const char* places[] = {"Köln", "KÖLN", "köln", "Bonn", "bonn", "", "Ärzen", "ärzen"};
  for (int i = 0; i < records; ++i) {
    const std::string place = Utf8ToCp1252(places[(i * 5) % 8]);
    w.Append({FieldValue(int64_t{(i * 7919) % 100003}), place.empty() ? FieldValue::Null() : FieldValue(place)});
  }
  w.AddSecondaryIndex("OrtOhneCase", {"Ort"}, true);
  w.Close();
}

TEST(IndexFiles, SecondaryIndexesGiveTheRowsOfTheMemoryOrder) {
  TempDir dir;
  WriteNames(dir.path(), 20000);
  WritePlaces(dir.path(), 20000);
  const auto places = PlaceKeys();
  const struct {
    std::string table, index;
    std::vector<std::vector<FieldValue>> keys;
    bool fromFile;
  } cases[] = {
      {"NAMEN", "Ort", {places[0], places[1], places[3], places[5], places[6]}, true},
      {"NAMEN", "OrtName", places, true},
      {"ORTE", "OrtOhneCase", {places[0], places[2], places[3], places[4], places[6], {FieldValue(Utf8ToCp1252("ÄRZEN"))}}, true},
      // The file breaks ties between names that differ in case only by the
      // upper-cased key, the table by its own order: the memory order serves.
      {"NAMEN", "NameOhneCase", NameKeys(), false},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<FieldValue>> keys;
    for (const auto& k : c.keys)
      if (k.size() == 1 || c.index == "OrtName") keys.push_back(k);
    const Compared result = Compare(dir.path(), c.table, keys, dir.path() / ("plain" + c.table), c.index);
    EXPECT_EQ(result.usedIndexFile, c.fromFile) << c.index;
    EXPECT_EQ(result.viaFiles, result.inMemory) << c.index;
    EXPECT_GT(result.viaFiles.size(), 20000u) << c.index;
  }
}

TEST(IndexFiles, SmallAndEmptyKeyedTables) {
  for (const int records : {0, 1, 2, 40}) {
    TempDir dir;
    WriteNames(dir.path(), records);
    const Compared c = Compare(dir.path(), "NAMEN", NameKeys(), dir.path() / "plain");
    EXPECT_EQ(c.viaFiles, c.inMemory) << records << " records";
  }
}

TEST(IndexFiles, CorpusPrimaryIndexes) {
  const fs::path corpus = fs::path(NV_CORPUS_DIR) / "tables";
  if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus beside the project";
  TempDir dir;
  {
    std::vector<std::vector<FieldValue>> keys;
    for (int64_t n : {1, 2, 5, 6, 11, 20, 0, 99}) keys.push_back({FieldValue(n)});
    const Compared c = Compare(corpus / "db", "CUSTOMER", keys, dir.path() / "customer");
    EXPECT_TRUE(c.usedIndexFile);
    EXPECT_EQ(c.viaFiles, c.inMemory);
    std::vector<std::vector<FieldValue>> cities;
    for (const char* city : {"Santa Cruz", "Scotts Valley", "Los Gatos", "Aptos", "santa cruz", "Nowhere"})
      cities.push_back({FieldValue(city)});
    const Compared byCity = Compare(corpus / "db", "CUSTOMER", cities, dir.path() / "customer", "City");
    EXPECT_TRUE(byCity.usedIndexFile);
    EXPECT_EQ(byCity.viaFiles, byCity.inMemory);
  }
  {
    std::vector<std::vector<FieldValue>> keys;
    for (const char* zip : {"00401", "10001", "99950", "00000", "5", "60601", "99999"}) keys.push_back({FieldValue(zip)});
    const Compared c = Compare(corpus / "areas", "ZIPCODES", keys, dir.path() / "zip");
    EXPECT_TRUE(c.usedIndexFile);
    EXPECT_EQ(c.viaFiles, c.inMemory);
  }
}

// The .PX bytes after its header, by block.
struct PxFile {
  fs::path path;
  std::string bytes;
  int headerSize, blockSize, recordSize;

  explicit PxFile(fs::path p) : path(std::move(p)) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    headerSize = ReadLe16(d + hdr::kHeaderSize);
    blockSize = d[hdr::kBlockSizeCode] * 1024;
    recordSize = ReadLe16(d + hdr::kRecordSize);
  }
  // Offset of entry `i` of index block `n`.
  size_t Entry(int n, int i) const {
    return static_cast<size_t>(headerSize + (n - 1) * blockSize + 6 + i * recordSize);
  }
  void Save() const { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
};

TEST(IndexFiles, DamagedPrimaryIndexFallsBackToTheMemoryOrder) {
  const struct {
    const char* what;
    void (*damage)(PxFile&);
  } cases[] = {
      {"cut after its first block", [](PxFile& px) { px.bytes.resize(static_cast<size_t>(px.headerSize + px.blockSize)); }},
      {"cut inside its header", [](PxFile& px) { px.bytes.resize(0x40); }},
      {"a data block number beyond the table",
       [](PxFile& px) { EncodeInteger(reinterpret_cast<unsigned char*>(px.bytes.data()) + px.Entry(1, 3) + px.recordSize - 6, 2, 30000); }},
      {"a data block listed twice",
       [](PxFile& px) {
         std::memcpy(px.bytes.data() + px.Entry(1, 4) + px.recordSize - 6, px.bytes.data() + px.Entry(1, 3) + px.recordSize - 6, 2);
       }},
      {"two entries swapped",
       [](PxFile& px) {
         std::string a = px.bytes.substr(px.Entry(1, 5), static_cast<size_t>(px.recordSize));
         std::memcpy(px.bytes.data() + px.Entry(1, 5), px.bytes.data() + px.Entry(1, 6), static_cast<size_t>(px.recordSize));
         std::memcpy(px.bytes.data() + px.Entry(1, 6), a.data(), a.size());
       }},
      {"a key that does not fit its block", [](PxFile& px) { px.bytes[px.Entry(1, 7)] = '\xFF'; }},
      {"a tree block pointing at itself",
       [](PxFile& px) {
         auto* d = reinterpret_cast<unsigned char*>(px.bytes.data());
         const int root = ReadLe16(d + hdr::kIndexRoot);
         EncodeInteger(d + px.Entry(root, 0) + px.recordSize - 6, 2, root);
       }},
      {"a wrong number of levels", [](PxFile& px) { px.bytes[hdr::kIndexLevels] = 9; }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteNames(dir.path(), 3000);
    PxFile px(dir.path() / "NAMEN.PX");
    c.damage(px);
    px.Save();
    const Compared result = Compare(dir.path(), "NAMEN", NameKeys(), dir.path() / "plain");
    EXPECT_FALSE(result.usedIndexFile) << c.what;
    EXPECT_EQ(result.viaFiles, result.inMemory) << c.what;
  }
}

// A single-field index (.X03/.Y03) damaged in its entries or its tree.
TEST(IndexFiles, DamagedSecondaryIndexFallsBackToTheMemoryOrder) {
  auto entryOf = [](const std::string& bytes, int block, int i) {
    auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const int headerSize = ReadLe16(d + hdr::kHeaderSize), blockSize = d[hdr::kBlockSizeCode] * 1024;
    return static_cast<size_t>(headerSize + (block - 1) * blockSize + 6 + i * ReadLe16(d + hdr::kRecordSize));
  };
  const struct {
    const char* what;
    const char* ext;
    std::function<void(std::string&)> damage;
    bool stillUsed = false;
  } cases[] = {
      // A hint is only where the record was: a stale one costs a search, not the index.
      {"every hint naming the first block", ".X03",
       [&](std::string& b) {
         auto* d = reinterpret_cast<unsigned char*>(b.data());
         const int recordSize = ReadLe16(d + hdr::kRecordSize);
         for (int block = 1; entryOf(b, block, 0) < b.size(); ++block) {
           const int count = static_cast<int16_t>(ReadLe16(d + entryOf(b, block, 0) - 2)) / recordSize + 1;
           for (int i = 0; i < count; ++i) EncodeInteger(d + entryOf(b, block, i) + recordSize - 2, 2, 1);
         }
       },
       true},
      {"an entry naming another place than its record", ".X03",
       [&](std::string& b) { b[entryOf(b, 2, 3)] = 'X'; }},
      {"an entry whose key finds no record", ".X03",
       [&](std::string& b) { b[entryOf(b, 2, 3) + 20 + 2] ^= 0x55; }},
      {"two entries swapped", ".X03",
       [&](std::string& b) {
         const size_t a = entryOf(b, 1, 0), c = entryOf(b, 1, 1), n = c - a;
         const std::string first = b.substr(a, n);
         b.replace(a, n, b.substr(c, n));
         b.replace(c, n, first);
       }},
      {"an index file cut short", ".X03", [](std::string& b) { b.resize(b.size() / 2); }},
      {"a tree entry beyond its file", ".Y03",
       [&](std::string& b) {
         auto* d = reinterpret_cast<unsigned char*>(b.data());
         EncodeInteger(d + entryOf(b, 1, 2) + ReadLe16(d + hdr::kRecordSize) - 6, 2, 9999);
       }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteNames(dir.path(), 3000);
    const fs::path file = dir.path() / (std::string("NAMEN") + c.ext);
    std::string bytes;
    {
      std::ifstream in(file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 4096u) << c.what;
    c.damage(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    std::vector<std::vector<FieldValue>> keys;
    for (const char* place : {"Köln", "Bonn", "KÖLN", "Xöln"}) keys.push_back({FieldValue(Utf8ToCp1252(place))});
    keys.push_back({FieldValue::Null()});
    // The reference keeps the damaged index file beside a sound table: only the .PX is left out.
    const Compared result = Compare(dir.path(), "NAMEN", keys, dir.path() / "plain", "Ort");
    EXPECT_EQ(result.usedIndexFile, c.stillUsed) << c.what;
    EXPECT_EQ(result.viaFiles, result.inMemory) << c.what;
  }
}

// An index file whose header names a field of another type (its field names
// damaged into another field's) cannot be named: ordered by the field it
// names, its searches would give other rows without a word.
TEST(IndexFiles, IndexHeaderNamingAFieldOfAnotherTypeIsLeftOut) {
  TempDir dir;
  {
    TableWriter w(dir.path(), "T.DB",
                  {{"Nr", FieldType::Long}, {"Zahl", FieldType::Short}, {"Name", FieldType::Alpha, 10}},
                  {.primaryKeyFields = 1});
    for (int i = 0; i < 20; ++i) w.Append({i, 20 - i, i % 2 ? "meier" : "Abc"});
    w.AddSecondaryIndex("NameIdx", {"Name"}, true);
    w.Close();
  }
  const fs::path xg0 = dir.path() / "T.XG0";
  std::string bytes;
  {
    std::ifstream in(xg0, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = bytes.find(std::string("Name\0", 5));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 4, "Zahl");
  std::ofstream(xg0, std::ios::binary | std::ios::trunc) << bytes;

  Table t(dir.path(), "T.DB");
  for (const IndexInfo& index : t.SecondaryIndexes())
    EXPECT_NE(index.fields, std::vector<int>{1}) << index.name << " orders by Zahl";
  EXPECT_THROW(t.SetIndexName("NameIdx"), ParadoxError);
  EXPECT_EQ(t.RecordCount(), 20);
}

}  // namespace
}  // namespace nv::paradox
