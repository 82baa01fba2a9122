// Tables written by the engine's writer read back with the same values: every
// field type, NULLs, blobs in the leader and in the .MB file, several blocks,
// encryption.
#include <gtest/gtest.h>

#include <fstream>

#include "paradox/password.h"
#include "paradox/table.h"
#include "paradox/table_writer.h"
#include "platform/tdatetime.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

using testing::TempDir;

std::vector<FieldDef> AllTypes() {
  return {{"Id", FieldType::AutoInc},     {"Name", FieldType::Alpha, 20},   {"Klein", FieldType::Short},
          {"Gross", FieldType::Long},     {"Zahl", FieldType::Number},      {"Betrag", FieldType::Money},
          {"Genau", FieldType::Bcd, 2},   {"Datum", FieldType::Date},       {"Zeit", FieldType::Time},
          {"Stempel", FieldType::Timestamp}, {"Ja", FieldType::Logical},    {"Notiz", FieldType::Memo, 10},
          {"Format", FieldType::FmtMemo, 5}, {"Daten", FieldType::Blob, 0}, {"Ole", FieldType::Ole, 0},
          {"Bild", FieldType::Graphic, 0}, {"Roh", FieldType::Bytes, 6}};
}

TEST(RoundTrip, EveryFieldTypeAndNulls) {
  TempDir dir;
  const std::string longMemo = std::string(5000, 'x') + "\x80 \xE4\xF6\xFC\xDF\r\nEnde";
  const std::string blob(9000, '\x01');
  const TDateTime stamp = EncodeDateTime({2009, 12, 9, 13, 45, 30, 0});
  {
    TableWriter w(dir.path(), "ALLES.DB", AllTypes(), {.primaryKeyFields = 1});
    w.Append({FieldValue::Null(), "M\xFCller \x80", 12, 123456, 3.25, 19.99, "1234.56", FieldValue::DateTime(EncodeDate(1999, 12, 31)),
              FieldValue::DateTime(0.5), FieldValue::DateTime(stamp), true, "kurz", "fmt", FieldValue::Bytes(blob),
              FieldValue::Bytes("ole"), FieldValue::Bytes("GIF89a"), FieldValue::Bytes(std::string("\0\1\2", 3))});
    w.Append({FieldValue::Null(), FieldValue::Null(), FieldValue::Null(), FieldValue::Null(), FieldValue::Null(),
              FieldValue::Null(), FieldValue::Null(), FieldValue::Null(), FieldValue::Null(), FieldValue::Null(),
              FieldValue::Null(), FieldValue::Null(), FieldValue::Null(), FieldValue::Null(), FieldValue::Null(),
              FieldValue::Null(), FieldValue::Null()});
    w.Append({FieldValue::Null(), "", -7, -1, -0.001, 0.0, "-0.5", FieldValue::DateTime(EncodeDate(1850, 1, 2)),
              FieldValue::DateTime(0), FieldValue::DateTime(EncodeDate(2500, 12, 31)), false, longMemo, "", "", "", "", ""});
    w.Close();
  }
  Table t(dir.path(), "alles.db");  // the name is found without regard to case
  ASSERT_EQ(t.RecordCount(), 3);
  ASSERT_EQ(t.FieldCount(), 17);

  t.First();
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 1);
  EXPECT_EQ(t.FieldByName("Name").AsString(), "M\xFCller \x80");
  EXPECT_EQ(t.FieldByName("Klein").AsInteger(), 12);
  EXPECT_EQ(t.FieldByName("Gross").AsInteger(), 123456);
  EXPECT_DOUBLE_EQ(t.FieldByName("Zahl").AsFloat(), 3.25);
  EXPECT_EQ(t.FieldByName("Zahl").AsString(), "3,25");
  EXPECT_DOUBLE_EQ(t.FieldByName("Betrag").AsFloat(), 19.99);
  EXPECT_EQ(t.FieldByName("Genau").AsString(), "1234,56");
  EXPECT_EQ(t.FieldByName("Datum").AsString(), "31.12.1999");
  EXPECT_DOUBLE_EQ(t.FieldByName("Datum").AsDateTime(), EncodeDate(1999, 12, 31));
  EXPECT_EQ(t.FieldByName("Zeit").AsString(), "12:00:00");
  EXPECT_EQ(t.FieldByName("Stempel").AsString(), "09.12.2009 13:45:30");
  EXPECT_TRUE(t.FieldByName("Ja").AsBoolean());
  EXPECT_EQ(t.FieldByName("Ja").AsString(), "True");
  EXPECT_EQ(t.FieldByName("Notiz").AsString(), "kurz");
  EXPECT_EQ(t.FieldByName("Format").AsBytes(), "fmt");
  EXPECT_EQ(t.FieldByName("Daten").AsBytes(), blob);
  EXPECT_EQ(t.FieldByName("Ole").AsBytes(), "ole");
  EXPECT_EQ(t.FieldByName("Bild").AsBytes(), "GIF89a");
  EXPECT_EQ(t.FieldByName("Roh").AsBytes(), std::string("\0\1\2\0\0\0", 6));
  EXPECT_TRUE(t.FieldByName("Stempel").Value() == FieldValue::DateTime(stamp));

  t.Next();
  EXPECT_EQ(t.FieldByName("Id").AsInteger(), 2);  // auto-increment filled in
  for (int i = 1; i < t.FieldCount(); ++i) {
    SCOPED_TRACE(t.FieldAt(i).Name());
    EXPECT_TRUE(t.FieldAt(i).IsNull());
    EXPECT_EQ(t.FieldAt(i).AsString(), "");
    EXPECT_TRUE(t.FieldAt(i).Value().IsNull());
  }
  EXPECT_EQ(t.FieldByName("Zahl").AsFloat(), 0.0);
  EXPECT_EQ(t.FieldByName("Datum").AsDateTime(), 0.0);

  t.Next();
  // Zero, false, negative values and the empty text are no NULLs (but an
  // empty alpha or blob is, as in Paradox).
  EXPECT_EQ(t.FieldByName("Klein").AsInteger(), -7);
  EXPECT_EQ(t.FieldByName("Gross").AsInteger(), -1);
  EXPECT_FALSE(t.FieldByName("Betrag").IsNull());
  EXPECT_EQ(t.FieldByName("Betrag").AsFloat(), 0.0);
  EXPECT_DOUBLE_EQ(t.FieldByName("Zahl").AsFloat(), -0.001);
  EXPECT_EQ(t.FieldByName("Genau").AsString(), "-0,5");
  EXPECT_EQ(t.FieldByName("Datum").AsString(), "02.01.1850");
  EXPECT_FALSE(t.FieldByName("Zeit").IsNull());
  EXPECT_EQ(t.FieldByName("Zeit").AsString(), "00:00:00");
  EXPECT_EQ(t.FieldByName("Stempel").AsString(), "31.12.2500");
  EXPECT_FALSE(t.FieldByName("Ja").IsNull());
  EXPECT_FALSE(t.FieldByName("Ja").AsBoolean());
  EXPECT_EQ(t.FieldByName("Notiz").AsString(), longMemo);
  EXPECT_TRUE(t.FieldByName("Name").IsNull());
  t.Next();
  EXPECT_TRUE(t.Eof());
}

TEST(RoundTrip, ManyBlocksComeBackInKeyOrder) {
  TempDir dir;
  {
    TableWriter w(dir.path(), "Viele.db", {{"Nr", FieldType::Long}, {"Text", FieldType::Alpha, 100}},
                  {.primaryKeyFields = 1, .blockSizeKb = 1});
    for (int i = 2000; i >= 1; --i) w.Append({i, "Satz " + std::to_string(i)});
  }
  Table t(dir.path(), "Viele");
  EXPECT_EQ(t.RecordCount(), 2000);
  int expected = 1;
  for (t.First(); !t.Eof(); t.Next(), ++expected) {
    ASSERT_EQ(t.FieldAt(0).AsInteger(), expected);
    ASSERT_EQ(t.FieldAt(1).AsString(), "Satz " + std::to_string(expected));
  }
  EXPECT_EQ(expected, 2001);
  ASSERT_TRUE(t.FindKey({1500}));
  EXPECT_EQ(t.FieldAt(1).AsString(), "Satz 1500");
  t.Next();
  EXPECT_EQ(t.FieldAt(0).AsInteger(), 1501);
  EXPECT_FALSE(t.FindKey({5000}));
  EXPECT_EQ(t.FieldAt(0).AsInteger(), 1501);  // position unchanged
}

TEST(RoundTrip, EncryptedTableWithBlobReadsWithAndWithoutPassword) {
  TempDir dir;
  const std::string memo(3000, 'g');
  {
    TableWriter w(dir.path(), "Geheim.db", {{"Nr", FieldType::Short}, {"Text", FieldType::Memo, 5}},
                  {.primaryKeyFields = 1, .password = "Kennwort"});
    w.Append({2, memo});
    w.Append({1, "ab"});
  }
  for (bool registered : {false, true}) {
    ClearPasswords();
    if (registered) RegisterPassword("Kennwort");
    Table t(dir.path(), "Geheim.db");
    EXPECT_NE(t.Header().encryption, 0u);
    EXPECT_EQ(t.FieldAt(1).AsString(), "ab");
    t.Next();
    EXPECT_EQ(t.FieldAt(1).AsString(), memo);
  }
  ClearPasswords();
  // The data is really scrambled on disk.
  std::ifstream in(dir.path() / "Geheim.MB", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(raw.find(std::string(100, 'g')), std::string::npos);
}

TEST(RoundTrip, OemCodePageIsConvertedToWindows1252) {
  TempDir dir;
  {
    TableWriter w(dir.path(), "Dos.db", {{"Name", FieldType::Alpha, 20}, {"Memo", FieldType::Memo, 1}},
                  {.codePage = 850});
    w.Append({"Stra\xDF" "e \xC4\xD6\xDC", "\xE4\xF6\xFC \xDF"});
  }
  std::ifstream in(dir.path() / "Dos.db", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(raw.find("Stra\xE1" "e \x8E\x99\x9A"), std::string::npos);  // stored in code page 850
  Table t(dir.path(), "Dos.db");
  EXPECT_EQ(t.Header().codePage, 850);
  EXPECT_EQ(t.FieldAt(0).AsString(), "Stra\xDF" "e \xC4\xD6\xDC");
  EXPECT_EQ(t.FieldAt(1).AsString(), "\xE4\xF6\xFC \xDF");
}

}  // namespace
}  // namespace nv::paradox
