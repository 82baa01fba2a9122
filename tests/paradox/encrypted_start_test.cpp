// A protected table whose header is damaged: the cipher follows from the
// header's checksum, so a flipped byte there deciphers every block into
// noise. The table must refuse to open before a single record is shown.
#include <gtest/gtest.h>

#include <fstream>

#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "paradox/table_header.h"
#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

namespace fs = std::filesystem;

void WriteProtected(const fs::path& dir) {
  TableWriter w(dir, "Benutzer.db", {{"Nr", FieldType::Short}, {"Kuerzel", FieldType::Alpha, 3}, {"Name", FieldType::Alpha, 30}},
                {.primaryKeyFields = 1, .blockSizeKb = 1, .password = "geheim"});
  for (int i = 1; i <= 60; ++i) w.Append({i, "K" + std::to_string(i % 100), "Benutzer " + std::to_string(i)});
  w.Close();
}

void XorByte(const fs::path& file, int offset, unsigned char mask) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekg(offset);
  char b = 0;
  f.read(&b, 1);
  b = static_cast<char>(static_cast<unsigned char>(b) ^ mask);
  f.seekp(offset);
  f.write(&b, 1);
}

TEST(EncryptedStart, ADamagedChecksumOrRecordCountRefusesTheTableBeforeAnyRecord) {
  struct Case {
    const char* name;
    int offset;  // -1: intact
    unsigned char mask;
  };
  const Case cases[] = {
      {"intact", -1, 0},
      // The cipher takes the checksum's two low bytes.
      {"checksum, lowest bit", hdr::kEncryption2, 0x01},
      {"checksum, highest bit of the low byte", hdr::kEncryption2, 0x80},
      {"checksum, second byte", hdr::kEncryption2 + 1, 0x40},
      {"checksum, second byte, all bits", hdr::kEncryption2 + 1, 0xFF},
      {"record count beyond the blocks", hdr::kRecordCount + 2, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    WriteProtected(dir.path());
    const fs::path file = dir.path() / "Benutzer.db";
    if (c.offset >= 0) XorByte(file, c.offset, c.mask);
    if (c.offset < 0) {
      Table t(dir.path(), "Benutzer.db");
      int n = 0;
      for (t.First(); !t.Eof(); t.Next()) EXPECT_EQ(t.FieldByName("Nr").AsInteger(), ++n);
      EXPECT_EQ(n, 60);
      EXPECT_EQ(t.FieldByName("Name").AsString(), "");
      continue;
    }
    try {
      Table t(dir.path(), "Benutzer.db");
      ADD_FAILURE() << "opened; first record: " << t.FieldByName("Name").AsString();
    } catch (const ParadoxValueError& e) {
      ADD_FAILURE() << "a value error: " << e.what();
    } catch (const ParadoxError& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind("Die Datei " + file.string() + " ist beschädigt: ", 0), 0u) << m;
    }
  }
}

}  // namespace
}  // namespace nv::paradox
