// A protected table whose header is damaged: the cipher follows from the
// header's checksum, so a flipped byte there deciphers every block into
// noise. The table must refuse to open before a single record is shown.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "paradox/table_header.h"
#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

namespace fs = std::filesystem;

void WriteProtected(const fs::path& dir) {
  // Shaped like a users table: long records, few blocks.
  TableWriter w(dir, "Benutzer.db",
                {{"Nr", FieldType::Short}, {"Kuerzel", FieldType::Alpha, 3}, {"Name", FieldType::Alpha, 250}},
                {.primaryKeyFields = 1, .blockSizeKb = 2, .password = "geheim"});
  for (int i = 1; i <= 12; ++i) w.Append({i, "K" + std::to_string(i), "Benutzer " + std::to_string(i)});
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

// Every other value of the two checksum bytes the cipher takes, and a
// record count beyond the blocks: refused, never a record shown.
TEST(EncryptedStart, ADamagedChecksumOrRecordCountRefusesTheTableBeforeAnyRecord) {
  struct Case {
    int offset;  // -1: intact
    unsigned char mask;
  };
  std::vector<Case> cases = {{-1, 0}, {hdr::kRecordCount + 2, 0x10}};
  for (int mask = 1; mask < 256; ++mask) {
    cases.push_back({hdr::kEncryption2, static_cast<unsigned char>(mask)});
    cases.push_back({hdr::kEncryption2 + 1, static_cast<unsigned char>(mask)});
  }
  testing::TempDir dir;
  WriteProtected(dir.path());
  const fs::path file = dir.path() / "Benutzer.db";
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", mask " + std::to_string(c.mask));
    if (c.offset >= 0) XorByte(file, c.offset, c.mask);
    if (c.offset < 0) {
      Table t(dir.path(), "Benutzer.db");
      int n = 0;
      for (t.First(); !t.Eof(); t.Next()) EXPECT_EQ(t.FieldByName("Nr").AsInteger(), ++n);
      EXPECT_EQ(n, 12);
    } else {
      int64_t shown = 0;
      try {
        Table t(dir.path(), "Benutzer.db");
        for (t.First(); !t.Eof(); t.Next()) ++shown;
        ADD_FAILURE() << "read to its end, " << shown << " records";
      } catch (const ParadoxValueError& e) {
        ADD_FAILURE() << "a value error: " << e.what();
      } catch (const ParadoxError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("Die Datei " + file.string() + " ist beschädigt: ", 0), 0u) << m;
      }
      EXPECT_EQ(shown, 0) << "records of noise were shown";
      XorByte(file, c.offset, c.mask);  // intact again
    }
  }
}

}  // namespace
}  // namespace nv::paradox
