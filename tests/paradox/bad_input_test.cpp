// Damaged and missing files end in an error that names the file and says
// what is wrong, never in a crash or an endless loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void Patch(const fs::path& file, std::streamoff offset, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAllError(const fs::path& dir, const std::string& name) {
  try {
    Table t(dir, name);
    for (t.First(); !t.Eof(); t.Next())
      for (int i = 0; i < t.FieldCount(); ++i) (void)t.FieldAt(i).AsBytes();
  } catch (const ParadoxError& e) {
    return e.what();
  }
  return "";
}

// Two 1 KiB blocks of 40-byte records and a memo in the .MB file.
void WriteSample(const fs::path& dir) {
  TableWriter w(dir, "Probe.db", {{"Nr", FieldType::Long}, {"Text", FieldType::Alpha, 30}, {"Memo", FieldType::Memo, 1}},
                {.primaryKeyFields = 1, .blockSizeKb = 1});
  for (int i = 1; i <= 40; ++i) w.Append({i, "Zeile", i == 1 ? std::string(500, 'm') : std::string()});
}

TEST(BadInput, DamagedFilesGiveClearErrors) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing table", [](const fs::path& d) { fs::remove(d / "Probe.db"); }, "existiert nicht"},
      {"empty file", [](const fs::path& d) { fs::resize_file(d / "Probe.db", 0); }, "beschädigt"},
      {"truncated header", [](const fs::path& d) { fs::resize_file(d / "Probe.db", 100); }, "beschädigt"},
      {"unknown field type", [](const fs::path& d) { Patch(d / "Probe.db", 0x78, "\x7F"); }, "unbekannten Typ"},
      {"record size", [](const fs::path& d) { Patch(d / "Probe.db", 0, std::string("\x05\x00", 2)); }, "Satzlänge"},
      {"truncated data", [](const fs::path& d) { fs::resize_file(d / "Probe.db", fs::file_size(d / "Probe.db") - 1000); }, "beschädigt"},
      {"chain loops", [](const fs::path& d) {
         const auto header = fs::file_size(d / "Probe.db") - 2 * 1024;
         Patch(d / "Probe.db", static_cast<std::streamoff>(header + 1024), std::string("\x01\x00", 2));  // block 2 -> block 1
       }, "Schleife"},
      {"chain leaves the file", [](const fs::path& d) {
         const auto header = fs::file_size(d / "Probe.db") - 2 * 1024;
         Patch(d / "Probe.db", static_cast<std::streamoff>(header), std::string("\x00\x70", 2));
       }, "außerhalb der Datei"},
      {"record count of a block", [](const fs::path& d) {
         const auto header = fs::file_size(d / "Probe.db") - 2 * 1024;
         Patch(d / "Probe.db", static_cast<std::streamoff>(header + 4), std::string("\xF0\x7F", 2));
       }, "Satzanzahl"},
      {"missing blob file", [](const fs::path& d) { fs::remove(d / "Probe.MB"); }, "Blob-Datei"},
      {"blob pointer outside the .MB", [](const fs::path& d) { fs::resize_file(d / "Probe.MB", 4096); }, "außerhalb"},
      {"blob block of the wrong type", [](const fs::path& d) { Patch(d / "Probe.MB", 4096, "\x07"); }, "Einzel-Blob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteSample(dir.path());
    c.damage(dir.path());
    const std::string error = ReadAllError(dir.path(), "Probe.db");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find("Probe"), std::string::npos) << error;
  }
}

TEST(BadInput, MissingFieldsAndWrongConversions) {
  TempDir dir;
  WriteSample(dir.path());
  Table t(dir.path(), "Probe.db");
  EXPECT_EQ(t.FindField("gibtsnicht"), nullptr);
  EXPECT_NE(t.FindField("TEXT"), nullptr);
  try {
    t.FieldByName("Gibtsnicht");
    FAIL();
  } catch (const ParadoxError& e) {
    EXPECT_NE(std::string(e.what()).find("Gibtsnicht"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Probe.db"), std::string::npos);
  }
  EXPECT_THROW(t.FieldByName("Text").AsInteger(), ParadoxError);
  EXPECT_THROW(t.FieldByName("Nr").AsDateTime(), ParadoxError);
  EXPECT_THROW(t.SetIndexName("Kein"), ParadoxError);
}

TEST(BadInput, FilesAreOnlyRead) {
  TempDir dir;
  WriteSample(dir.path());
  for (const auto& e : fs::directory_iterator(dir.path()))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = fs::last_write_time(dir.path() / "Probe.db");
  EXPECT_EQ(ReadAllError(dir.path(), "Probe.db"), "");
  EXPECT_EQ(fs::last_write_time(dir.path() / "Probe.db"), before);
}

}  // namespace
}  // namespace nv::paradox
