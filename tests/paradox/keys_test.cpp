// Key search, ranges and secondary indexes as the import steps use them:
// (Art, Nr) ranges on contact persons, the article index of customer prices,
// the case-insensitive folder index of the mail tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "paradox/paradox_error.h"
#include "paradox/table.h"
#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

using testing::TempDir;

std::vector<std::string> Column(Table& t, const std::string& field) {
  std::vector<std::string> out;
  for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field).AsString());
  return out;
}

void WriteContacts(const std::filesystem::path& dir) {
  TableWriter w(dir, "Ansprech.db",
                {{"Art", FieldType::Alpha, 1}, {"Nr", FieldType::Alpha, 8}, {"Lfd", FieldType::Short},
                 {"Name", FieldType::Alpha, 30}},
                {.primaryKeyFields = 3, .blockSizeKb = 1});
  w.Append({"L", "       7", 1, "Lieferant"});
  w.Append({"K", "     123", 2, "Zweiter"});
  w.Append({"K", "     123", 1, "Erster"});
  w.Append({"K", "      12", 1, "Andere Nummer"});
  w.Append({"M", "     123", 1, "Mitarbeiter"});
  for (int i = 0; i < 300; ++i) w.Append({"K", "     500", i + 1, "Fueller"});
}

TEST(Keys, RangeOnLeadingFieldsOfAMultiFieldKey) {
  TempDir dir;
  WriteContacts(dir.path());
  Table t(dir.path(), "ANSPRECH.DB");
  t.SetRange({"K", "     123"});
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(Column(t, "Name"), (std::vector<std::string>{"Erster", "Zweiter"}));
  t.SetRange({"K", "123"});  // exact match: the unaligned number finds nothing
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecordCount(), 0);
  t.SetRange({"K"});
  EXPECT_EQ(t.RecordCount(), 303);
  t.SetRange({"k"});  // the primary index compares case-sensitively
  EXPECT_EQ(t.RecordCount(), 0);
  t.CancelRange();
  EXPECT_EQ(t.RecordCount(), 305);
  EXPECT_EQ(Column(t, "Name").size(), 305u);
}

TEST(Keys, FindKeyOnFullAndPartialKeys) {
  TempDir dir;
  WriteContacts(dir.path());
  Table t(dir.path(), "Ansprech.db");
  ASSERT_TRUE(t.FindKey({"L", "       7", 1}));
  EXPECT_EQ(t.FieldByName("Name").AsString(), "Lieferant");
  ASSERT_TRUE(t.FindKey({"K", "     123"}));
  EXPECT_EQ(t.FieldByName("Name").AsString(), "Erster");
  ASSERT_TRUE(t.FindKey({"K", "     500", 300}));
  t.Next();
  EXPECT_EQ(t.FieldByName("Art").AsString(), "L");  // iteration continues in key order
  EXPECT_FALSE(t.FindKey({"X"}));
  EXPECT_FALSE(t.FindKey({"K", "viel zu lange Nummer"}));
  EXPECT_THROW(t.FindKey({"K", "1", 1, "zu viele Werte"}), ParadoxError);
}

TEST(Keys, SecondaryIndexesCaseSensitiveAndNot) {
  TempDir dir;
  {
    TableWriter w(dir.path(), "MailEingang.DB",
                  {{"LfdNr", FieldType::Long}, {"Ordner", FieldType::Alpha, 80}, {"Benutzer", FieldType::Short},
                   {"Von", FieldType::Alpha, 40}, {"Artikelnr", FieldType::Alpha, 20}},
                  {.primaryKeyFields = 1});
    w.AddSecondaryIndex("SORTVON", {"Ordner", "Benutzer", "Von"}, true);
    w.AddSecondaryIndex("Artikelnr", {"Artikelnr"}, false);
    w.AddSecondaryIndex("KunPreisArt", {"Artikelnr"}, false);
    w.Append({1, "Posteingang", 1, "b@x", "A1"});
    w.Append({2, "POSTEINGANG\\Kunden", 1, "a@x", "a1"});
    w.Append({3, "posteingang", 2, "a@x", "A1"});
    w.Append({4, "Gesendet", 1, "c@x", "B7"});
    w.Append({5, "\\hidden", 1, "d@x", "A1"});
    w.Append({6, "PostEingang", 1, "a@x", "A10"});
  }
  Table t(dir.path(), "maileingang.db");
  const auto indexes = t.SecondaryIndexes();
  ASSERT_EQ(indexes.size(), 3u);

  t.SetIndexName("sortvon");  // index names compare without regard to case
  EXPECT_EQ(t.IndexName(), "SORTVON");
  EXPECT_EQ(t.RecordCount(), 6);
  t.SetRange({"POSTEINGANG"});
  EXPECT_EQ(Column(t, "LfdNr"), (std::vector<std::string>{"6", "1", "3"}));  // ordered by Benutzer, Von
  t.SetRange({"posteingang", 1});
  EXPECT_EQ(t.RecordCount(), 2);
  t.SetRange({"\\HIDDEN"});
  EXPECT_EQ(Column(t, "LfdNr"), (std::vector<std::string>{"5"}));

  t.SetIndexName("Artikelnr");
  t.SetRange({"A1"});
  EXPECT_EQ(Column(t, "LfdNr"), (std::vector<std::string>{"1", "3", "5"}));
  t.SetRange({"a1"});
  EXPECT_EQ(Column(t, "LfdNr"), (std::vector<std::string>{"2"}));
  t.SetIndexName("KunPreisArt");  // a case-sensitive index named apart from its field
  t.SetRange({"a1"});
  EXPECT_EQ(Column(t, "LfdNr"), (std::vector<std::string>{"2"}));
  t.SetRange({"A10"});
  EXPECT_EQ(Column(t, "LfdNr"), (std::vector<std::string>{"6"}));

  t.SetIndexName("");
  ASSERT_TRUE(t.FindKey({4}));
  EXPECT_EQ(t.FieldByName("Ordner").AsString(), "Gesendet");
  EXPECT_EQ(Column(t, "LfdNr").size(), 6u);

  EXPECT_THROW(t.SetIndexName("GibtEsNicht"), ParadoxError);
  // Without its index files the index cannot be named any more, but the
  // table itself still reads.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().extension().string().rfind(".XG", 0) == 0 || e.path().extension().string().rfind(".YG", 0) == 0)
      std::filesystem::remove(e.path());
  Table again(dir.path(), "MailEingang.DB");
  EXPECT_THROW(again.SetIndexName("SORTVON"), ParadoxError);
  EXPECT_EQ(again.RecordCount(), 6);
}

// A searched number the key field cannot hold finds nothing: cut to the
// field's bytes it would find another record (70000 in a small integer reads
// as 4464), and a conversion out of range would be undefined.
TEST(Keys, NumbersBeyondTheKeyFieldFindNothing) {
  TempDir dir;
  {
    TableWriter w(dir.path(), "Zahlen.db",
                  {{"Klein", FieldType::Short}, {"Gross", FieldType::Long}, {"Tag", FieldType::Date}},
                  {.primaryKeyFields = 3});
    w.Append({4464, 5, FieldValue::DateTime(36526)});
    w.Append({1, 0, FieldValue::DateTime(36526)});
    w.Close();
  }
  Table t(dir.path(), "Zahlen.db");
  ASSERT_TRUE(t.FindKey({4464}));
  ASSERT_TRUE(t.FindKey({1, 0}));
  const struct {
    std::vector<FieldValue> key;
    const char* what;
  } cases[] = {
      {{70000}, "small integer beyond 16 bits"},
      {{int64_t{65537}}, "small integer 65537"},
      {{-32768}, "small integer below its range"},
      {{1, int64_t{1} << 32}, "integer of 2^32"},
      {{1, int64_t{1} << 40}, "integer of 2^40"},
      {{1, 1e300}, "integer of 1e300"},
      {{1, 0, FieldValue::DateTime(1e15)}, "date far beyond any day"},
      {{1, 0, FieldValue::DateTime(-1e15)}, "date far before any day"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(t.FindKey(c.key)) << c.what;
    t.SetRange(c.key);
    EXPECT_TRUE(t.Eof()) << c.what;
    t.CancelRange();
  }
}

TEST(Keys, PrimaryKeySearchWithoutTheIndexFile) {
  TempDir dir;
  WriteContacts(dir.path());
  std::filesystem::remove(dir.path() / "Ansprech.PX");
  Table t(dir.path(), "Ansprech.db");
  t.SetRange({"M"});
  EXPECT_EQ(Column(t, "Name"), (std::vector<std::string>{"Mitarbeiter"}));
}

TEST(Keys, RealSecondaryIndexOfTheCorpus) {
  const std::filesystem::path dir = std::filesystem::path(NV_CORPUS_DIR) / "tables" / "db";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "paradox corpus not found";
  Table t(dir, "customer.db");
  t.SetIndexName("City");
  std::string previous;
  int rows = 0;
  for (t.First(); !t.Eof(); t.Next(), ++rows) {
    const std::string city = t.FieldByName("City").AsString();
    EXPECT_LE(previous, city);
    previous = city;
  }
  EXPECT_EQ(rows, 20);
  t.SetRange({"Los Gatos"});
  EXPECT_GE(t.RecordCount(), 1);
  for (t.First(); !t.Eof(); t.Next()) EXPECT_EQ(t.FieldByName("City").AsString(), "Los Gatos");
  t.SetIndexName("");
  ASSERT_TRUE(t.FindKey({7}));
  EXPECT_EQ(t.FieldByName("CustNo").AsInteger(), 7);
}

TEST(Keys, UnkeyedTableHasNoKeySearch) {
  TempDir dir;
  { TableWriter w(dir.path(), "Lose.db", {{"A", FieldType::Alpha, 3}}); w.Append({"x"}); }
  Table t(dir.path(), "Lose.db");
  EXPECT_THROW(t.FindKey({"x"}), ParadoxError);
  EXPECT_THROW(t.SetRange({"x"}), ParadoxError);
}

}  // namespace
}  // namespace nv::paradox
