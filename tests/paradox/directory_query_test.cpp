// The grouped folder query over a mail table: filter by user, leave out the
// counter row, distinct folder names.
#include <gtest/gtest.h>

#include "paradox/directory_query.h"
#include "paradox/paradox_error.h"
#include "paradox/table_writer.h"
#include "test_dir.h"

namespace nv::paradox {
namespace {

TEST(DirectoryQuery, DistinctFoldersOfOneUserWithoutTheCounterRow) {
  testing::TempDir dir;
  const std::string counter = "Neue DS-Nr - Dieser Datensatz darf nicht gel\xF6scht werden!";
  {
    TableWriter w(dir.path(), "MailEingang.DB",
                  {{"LfdNr", FieldType::Long}, {"Ordner", FieldType::Alpha, 80}, {"Benutzer", FieldType::Short}},
                  {.primaryKeyFields = 1});
    w.AddSecondaryIndex("SORTVON", {"Ordner", "Benutzer"}, true);
    w.Append({1, "Posteingang", 12});
    w.Append({2, "Posteingang\\Kunden", 12});
    w.Append({3, "Posteingang", 12});
    w.Append({4, counter, 12});
    w.Append({5, "Gesendet", 13});
    w.Append({6, "posteingang", 12});
    w.Append({7, FieldValue::Null(), 12});
    w.Append({8, "Archiv", FieldValue::Null()});
  }
  const std::vector<QueryCondition> where = {{"Benutzer", QueryCondition::Op::Equal, "12"},
                                             {"Ordner", QueryCondition::Op::NotEqual, counter}};
  EXPECT_EQ(GroupedValues(dir.path(), "maileingang.db", "ordner", where),
            (std::vector<std::string>{"Posteingang", "posteingang", "Posteingang\\Kunden"}));
  EXPECT_EQ(GroupedValues(dir.path(), "MailEingang.DB", "Ordner", {{"Benutzer", QueryCondition::Op::Equal, 13}}),
            (std::vector<std::string>{"Gesendet"}));
  EXPECT_TRUE(GroupedValues(dir.path(), "MailEingang.DB", "Ordner", {{"Benutzer", QueryCondition::Op::Equal, 99}}).empty());
  EXPECT_THROW(GroupedValues(dir.path(), "MailEingang.DB", "Fehlt", {}), ParadoxError);
  EXPECT_THROW(GroupedValues(dir.path(), "MailAusgang.DB", "Ordner", {}), ParadoxError);
}

}  // namespace
}  // namespace nv::paradox
