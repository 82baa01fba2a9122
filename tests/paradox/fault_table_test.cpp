// Damage a real migration meets, each in a table written by the engine's
// writer and then spoiled: a header whose record count lies, a block chain
// that leads back, dates outside the calendar, damaged blob files, and tables
// in the code pages old installations used. The reader returns every record
// once, keeps a damaged value to that value, and converts every code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "paradox/paradox_error.h"
#include "paradox/stored_values.h"
#include "paradox/table.h"
#include "paradox/table_header.h"
#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr int kBlock = 1024;
// Nr (4), Text (16), Datum (4), Memo (1 + 10), Betrag (8).
constexpr int kRecordSize = 43;
constexpr int kPerBlock = (kBlock - 6) / kRecordSize;

void Patch(const fs::path& file, uint64_t offset, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

uint64_t HeaderSize(const fs::path& db) {
  std::ifstream in(db, std::ios::binary);
  unsigned char b[4];
  in.read(reinterpret_cast<char*>(b), 4);
  return static_cast<uint64_t>(b[2] | b[3] << 8);
}

// Offset of a field of record `slot` (0-based) in data block `block` (1-based).
uint64_t FieldOffset(const fs::path& db, int block, int slot, int fieldOffset) {
  return HeaderSize(db) + static_cast<uint64_t>(block - 1) * kBlock + 6 + static_cast<uint64_t>(slot) * kRecordSize +
         static_cast<uint64_t>(fieldOffset);
}

// Forty records (Nr 1..40) in two 1 KiB blocks; field "Text" and a memo long
// enough for the .MB file, both given as raw bytes that the code page in
// the header then gives meaning to.
void WriteSample(const fs::path& dir, const std::string& text, const std::string& sortOrder = "ANSIINTL") {
  TableWriter w(dir, "Probe.db",
                {{"Nr", FieldType::Long}, {"Text", FieldType::Alpha, 16}, {"Datum", FieldType::Date},
                 {"Memo", FieldType::Memo, 1}, {"Betrag", FieldType::Number}},
                {.primaryKeyFields = 1, .blockSizeKb = 1, .codePage = 1252, .sortOrder = sortOrder});
  for (int i = 1; i <= 40; ++i) w.Append({i, text, FieldValue::DateTime(36526.0 + i), text + std::string(40, '.'), 1.5 * i});
}

struct Outcome {
  int64_t recordCount = 0;
  std::vector<int64_t> keys;             // Nr of every record returned, in order
  std::string structural;                // the error that ended the read
  std::vector<std::string> unreadable;   // value errors, the read going on
  std::string text, utf8, memoUtf8;      // of the first record
  std::vector<std::string> lossy;
};

Outcome ReadAll(const fs::path& dir, bool readAhead) {
  Outcome o;
  try {
    Table t(dir, "Probe.db");
    t.SetReadAhead(readAhead);
    o.recordCount = t.RecordCount();
    for (t.First(); !t.Eof(); t.Next()) {
      o.keys.push_back(t.FieldByName("Nr").AsInteger());
      for (int i = 0; i < t.FieldCount(); ++i) {
        try {
          (void)t.FieldAt(i).Value();
        } catch (const ParadoxValueError& e) {
          o.unreadable.push_back(e.what());
        }
      }
      if (o.keys.size() == 1) {
        o.text = t.FieldByName("Text").AsString();
        o.utf8 = t.FieldByName("Text").AsUtf8();
        try {
          o.memoUtf8 = t.FieldByName("Memo").AsUtf8();
        } catch (const ParadoxValueError&) {
        }
      }
    }
    o.lossy = t.LossyFields();
  } catch (const ParadoxValueError& e) {
    o.structural = std::string("value error escaped: ") + e.what();
  } catch (const ParadoxError& e) {
    o.structural = e.what();
  }
  return o;
}

std::vector<int64_t> Range(int64_t from, int64_t to) {
  std::vector<int64_t> v;
  for (int64_t i = from; i <= to; ++i) v.push_back(i);
  return v;
}

TEST(FaultTable, DamagedTablesAndCodePages) {
  struct Case {
    const char* what;
    std::string text = "Probe";              // raw bytes written to "Text" and "Memo"
    std::string sortOrder = "ANSIINTL";
    std::function<void(const fs::path&)> damage;
    // expected
    std::vector<int64_t> keys = Range(1, 40);
    std::string structural;                  // part of the message, "" = none
    std::string unreadable;                  // part of every value error, "" = none
    std::string text1252 = "Probe", utf8 = "Probe";
    std::vector<std::string> lossy = {};
  };
  auto codePage = [](int cp) { return [cp](const fs::path& d) { Patch(d / "Probe.db", hdr::kCodePage, Le16(cp)); }; };
  auto date = [](int32_t day) {
    return [day](const fs::path& d) {
      unsigned char b[4];
      EncodeInteger(b, 4, day);
      Patch(d / "Probe.db", FieldOffset(d / "Probe.db", 1, 0, 20), std::string(reinterpret_cast<char*>(b), 4));
    };
  };
  auto number = [](double v) {
    return [v](const fs::path& d) {
      unsigned char b[8];
      EncodeDouble(b, v);
      Patch(d / "Probe.db", FieldOffset(d / "Probe.db", 1, 0, 35), std::string(reinterpret_cast<char*>(b), 8));
    };
  };
  const std::vector<Case> cases = {
      {.what = "record count 0xFFFFFFFF",
       .damage = [](const fs::path& d) { Patch(d / "Probe.db", hdr::kRecordCount, std::string(4, '\xFF')); }},
      {.what = "record count 20 million",
       .damage = [](const fs::path& d) { Patch(d / "Probe.db", hdr::kRecordCount, std::string("\x00\x2D\x31\x01", 4)); }},
      {.what = "chain: second block leads back to the first",
       .damage = [](const fs::path& d) { Patch(d / "Probe.db", HeaderSize(d / "Probe.db") + kBlock, Le16(1)); },
       .keys = Range(1, 40), .structural = "Schleife"},
      {.what = "chain: first block leads to itself",
       .damage = [](const fs::path& d) { Patch(d / "Probe.db", HeaderSize(d / "Probe.db"), Le16(1)); },
       .keys = Range(1, kPerBlock), .structural = "Schleife"},
      {.what = "chain: second block lies outside the file",
       .damage = [](const fs::path& d) { Patch(d / "Probe.db", HeaderSize(d / "Probe.db"), Le16(9)); },
       .keys = Range(1, kPerBlock), .structural = "außerhalb der Datei"},
      {.what = "second block counts more records than it holds",
       .damage = [](const fs::path& d) { Patch(d / "Probe.db", HeaderSize(d / "Probe.db") + kBlock + 4, Le16(30000)); },
       .keys = Range(1, kPerBlock), .structural = "ungültige Satzanzahl"},
      {.what = "negative day number", .damage = date(-5), .unreadable = "Datum"},
      {.what = "day number after the year 9999", .damage = date(3652060), .unreadable = "Datum"},
      {.what = "number that is no number", .damage = number(std::numeric_limits<double>::quiet_NaN()),
       .unreadable = "Betrag"},
      {.what = "infinite number", .damage = number(-std::numeric_limits<double>::infinity()), .unreadable = "Betrag"},
      {.what = "missing blob file", .damage = [](const fs::path& d) { fs::remove(d / "Probe.MB"); },
       .unreadable = "Memo"},
      {.what = "cut blob file", .damage = [](const fs::path& d) { fs::resize_file(d / "Probe.MB", 4096); },
       .unreadable = "Memo"},
      {.what = "blob block of the wrong type", .damage = [](const fs::path& d) { Patch(d / "Probe.MB", 4096, "\x07"); },
       .unreadable = "Memo"},
      {.what = "code page 437", .text = "M\x81ller \x84\xE1", .damage = codePage(437),
       .text1252 = "M\xFCller \xE4\xDF", .utf8 = "Müller äß"},
      {.what = "code page 850", .text = "\x9B\x9D \xE1 \xB8", .damage = codePage(850),
       .text1252 = "\xF8\xD8 \xDF \xA9", .utf8 = "øØ ß ©"},
      {.what = "code page 866", .text = "\x8F\xE0\xA8\xA2\xA5\xE2 \xFC", .damage = codePage(866),
       .text1252 = "?????? ?", .utf8 = "Привет №", .lossy = {"Text", "Memo"}},
      {.what = "code page 1252", .text = "M\xFCller \x80", .damage = codePage(1252),
       .text1252 = "M\xFCller \x80", .utf8 = "Müller €"},
      {.what = "Roman-8 sort order with code page 0", .text = "\xEB\xF8\xBE\xF4", .sortOrder = "BLROM800",
       .damage = codePage(0), .text1252 = "\x8A\xBD\x83\xB6", .utf8 = "Š½ƒ¶"},
      {.what = "code page 0 with a Windows sort order", .text = "M\xFCller \x80", .damage = codePage(0),
       .text1252 = "M\xFCller \x80", .utf8 = "Müller €"},
      {.what = "code page 1251", .text = "\xCF\xF0\xE8 \x80", .damage = codePage(1251),
       .text1252 = "??? ?", .utf8 = "При Ђ", .lossy = {"Text", "Memo"}},
      {.what = "a code page the format does not know", .text = "A\xE4", .damage = codePage(4711),
       .text1252 = "A?", .utf8 = "A\xEF\xBF\xBD", .lossy = {"Text", "Memo"}},
  };
  // Reading ahead on a thread of its own meets every damage at the same
  // record, with the same message.
  for (const auto& [c, readAhead] : [&] {
         std::vector<std::pair<Case, bool>> both;
         for (const auto& c : cases) both.insert(both.end(), {{c, false}, {c, true}});
         return both;
       }()) {
    SCOPED_TRACE(std::string(c.what) + (readAhead ? ", read ahead" : ""));
    TempDir dir;
    WriteSample(dir.path(), c.text, c.sortOrder);
    c.damage(dir.path());
    const Outcome o = ReadAll(dir.path(), readAhead);
    EXPECT_EQ(o.keys, c.keys);
    if (c.structural.empty()) {
      EXPECT_EQ(o.structural, "");
      EXPECT_LE(o.recordCount, 2 * kPerBlock);  // never more than the file's blocks hold
    } else {
      EXPECT_NE(o.structural.find(c.structural), std::string::npos) << o.structural;
      EXPECT_NE(o.structural.find("Probe.db"), std::string::npos) << o.structural;
    }
    if (c.unreadable.empty()) {
      EXPECT_TRUE(o.unreadable.empty()) << o.unreadable.front();
    } else {
      ASSERT_FALSE(o.unreadable.empty());
      for (const auto& m : o.unreadable) {
        EXPECT_NE(m.find(c.unreadable), std::string::npos) << m;
        EXPECT_NE(m.find("Probe"), std::string::npos) << m;
      }
    }
    if (!c.keys.empty()) {
      EXPECT_EQ(o.text, c.text1252);
      EXPECT_EQ(o.utf8, c.utf8);
      if (c.unreadable.empty()) {
        EXPECT_EQ(o.memoUtf8, c.utf8 + std::string(40, '.'));
      }
    }
    EXPECT_EQ(o.lossy, c.lossy);
  }
}

// Searching and ordering read the chain too: a loop there ends with the
// file's error, and a lying record count costs no memory.
TEST(FaultTable, OrderedAccessOverDamagedChains) {
  TempDir dir;
  WriteSample(dir.path(), "Probe");
  Patch(dir.path() / "Probe.db", hdr::kRecordCount, std::string(4, '\xFF'));
  {
    Table t(dir.path(), "Probe.db");
    ASSERT_TRUE(t.FindKey({FieldValue(int64_t{33})}));
    EXPECT_EQ(t.FieldByName("Nr").AsInteger(), 33);
    t.SetRange({FieldValue(int64_t{7})});
    EXPECT_EQ(t.RecordCount(), 1);
  }
  Patch(dir.path() / "Probe.db", HeaderSize(dir.path() / "Probe.db") + kBlock, Le16(1));
  Table t(dir.path(), "Probe.db");
  try {
    t.FindKey({FieldValue(int64_t{3})});
    ADD_FAILURE() << "a looping chain was searched";
  } catch (const ParadoxError& e) {
    EXPECT_NE(std::string(e.what()).find("Schleife"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace nv::paradox
