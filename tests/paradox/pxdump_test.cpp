// The pxdump tool prints a table as CSV (UTF-8) or its structure and count.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

TEST(Pxdump, PrintsCsvAndStructure) {
  testing::TempDir dir;
  {
    TableWriter w(dir.path(), "KUNDEN.DB",
                  {{"Nr", FieldType::Alpha, 8}, {"Name", FieldType::Alpha, 30}, {"Umsatz", FieldType::Money}},
                  {.primaryKeyFields = 1});
    w.AddSecondaryIndex("NameIdx", {"Name"}, true);
    w.Append({"       2", "M\xFCller; \"Gro\xDF\"", 1.5});
    w.Append({"       1", "Meier", FieldValue::Null()});
  }
  const std::string table = (dir.path() / "Kunden.db").string();  // found without regard to case
  EXPECT_EQ(Capture(std::string(PXDUMP) + " '" + table + "'"),
            "Nr;Name;Umsatz\n       1;Meier;\n       2;\"Müller; \"\"Groß\"\"\";1,5\n");
  const std::string structure = Capture(std::string(PXDUMP) + " --structure '" + table + "'");
  EXPECT_NE(structure.find("3\tUmsatz\t$\t8"), std::string::npos) << structure;
  EXPECT_NE(structure.find("Index NameIdx: Name (ohne Groß-/Kleinschreibung)"), std::string::npos) << structure;
  EXPECT_NE(structure.find("Datensätze: 2"), std::string::npos) << structure;
  EXPECT_NE(Capture(std::string(PXDUMP) + " /nicht/da.db 2>&1").find("existiert nicht"), std::string::npos);
}

// A DOS table in code page 866: the dump shows its own letters, which
// windows-1252 lacks, and the structure names the format's product version.
TEST(Pxdump, ShowsTheTablesOwnCharactersAndProductVersion) {
  testing::TempDir dir;
  {
    TableWriter w(dir.path(), "Kyr.db", {{"Name", FieldType::Alpha, 20}}, {.codePage = 1252});
    w.Append({"\x8F\xE0\xA8\xA2\xA5\xE2"});
  }
  {
    std::fstream f(dir.path() / "Kyr.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0x6A);
    f.write("\x62\x03", 2);  // code page 866
  }
  const std::string table = (dir.path() / "Kyr.db").string();
  EXPECT_EQ(Capture(std::string(PXDUMP) + " '" + table + "'"), "Name\nПривет\n");
  const std::string structure = Capture(std::string(PXDUMP) + " --structure '" + table + "'");
  EXPECT_NE(structure.find("Version: 7.0, Codepage: 866 (CP866)"), std::string::npos) << structure;
}

}  // namespace
}  // namespace nv::paradox
