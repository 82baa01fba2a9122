// Lookups opened as one execution that brings the row: every column type
// arrives as the cursor brings it, NULLs stay NULL, no row is the end, and a
// text that finds more rows answers with its first row as before.
#include <gtest/gtest.h>

#include "db/fb_client.h"
#include "db/query.h"
#include "temp_database.h"

namespace nv {
namespace {

const char* const kSchema = R"(
CREATE TABLE ALLE (ID INTEGER NOT NULL PRIMARY KEY, GRP INTEGER, T VARCHAR(40), C CHAR(6),
                   W VARCHAR(20) CHARACTER SET WIN1252, N2 NUMERIC(15,2), N4 NUMERIC(18,4), S SMALLINT, B BIGINT,
                   F DOUBLE PRECISION, FL FLOAT, DT DATE, TM TIME, TS TIMESTAMP, BO BOOLEAN,
                   M BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0);
INSERT INTO ALLE VALUES (1, 7, 'Stra' || ASCII_CHAR(223) || 'e', 'ab', 'x' || ASCII_CHAR(228), 1234.56, -0.0001,
                         -32768, 9007199254740993, 1.0E-300, 2.5, '2020-02-29', '23:59:59.9999',
                         '1899-12-30 12:00:00', TRUE, 'memo', X'00FF01');
INSERT INTO ALLE (ID, GRP) VALUES (2, 7);
)";

class SingleRowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new testing::TempDatabase(kSchema); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override { provider_ = db_->MakeDbxProvider(); }

  // The row of `id` as the cursor and as the single execution bring it.
  std::pair<std::vector<Value>, std::vector<Value>> BothWays(int id) {
    std::pair<std::vector<Value>, std::vector<Value>> rows;
    for (const bool single : {false, true}) {
      auto q = provider_->CreateQuery("SELECT * FROM ALLE WHERE ID = :ID");
      q->SetSingleRow(single);
      q->Params().ParamByName("ID").SetAsInteger(id);
      q->Open();
      DataSet& ds = q->GetDataSet();
      std::vector<Value>& row = single ? rows.second : rows.first;
      if (!ds.Eof())
        for (int i = 0; i < ds.FieldCount(); ++i) row.push_back(ds.Field(i).AsValue());
      ds.Next();
      EXPECT_TRUE(ds.Eof());
    }
    return rows;
  }

  static testing::TempDatabase* db_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
};
testing::TempDatabase* SingleRowTest::db_ = nullptr;

TEST_F(SingleRowTest, EveryColumnTypeAndNullArriveAsTheCursorBringsThem) {
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    const auto [cursor, single] = BothWays(id);
    ASSERT_EQ(cursor.size(), 17u);
    ASSERT_EQ(single.size(), cursor.size());
    for (size_t i = 0; i < cursor.size(); ++i) {
      EXPECT_EQ(single[i].IsNull(), cursor[i].IsNull()) << i;
      EXPECT_EQ(single[i].kind(), cursor[i].kind()) << i;
      if (!cursor[i].IsNull()) {
        EXPECT_EQ(single[i].AsString(), cursor[i].AsString()) << i;
      }
    }
    // Row 2 holds only its key and group.
    for (size_t i = 2; i < cursor.size(); ++i) EXPECT_EQ(single[i].IsNull(), id == 2) << i;
  }
  const auto [cursor, single] = BothWays(1);
  EXPECT_EQ(single[2].AsString(), "Stra\xDF" "e");
  EXPECT_EQ(single[4].AsString(), "x\xE4");
  EXPECT_EQ(single[8].AsInteger(), 9007199254740993LL);
  EXPECT_EQ(single[16].RawText(), std::string("\x00\xFF\x01", 3));
}

TEST_F(SingleRowTest, NoRowIsTheEndAndTheLookupCostsOneCall) {
  auto q = provider_->CreateQuery("SELECT T FROM ALLE WHERE ID = :ID");
  q->SetSingleRow(true);
  q->SetPrepared(true);
  DataSet& ds = q->GetDataSet();
  q->Params().ParamByName("ID").SetAsInteger(1);
  q->Open();
  ds.Close();
  for (const int id : {99, 1, 98}) {
    q->Params().ParamByName("ID").SetAsInteger(id);
    const uint64_t before = fb::ServerCalls();
    q->Open();
    EXPECT_EQ(fb::ServerCalls() - before, 1u) << "one execution, no cursor and fetch";
    EXPECT_EQ(ds.Eof(), id != 1);
    EXPECT_EQ(ds.Field(0).IsNull(), id != 1);
    ds.Close();
  }
}

TEST_F(SingleRowTest, MoreRowsThanOneAnswerWithTheFirstAsBefore) {
  auto q = provider_->CreateQuery("SELECT ID FROM ALLE WHERE GRP = 7 ORDER BY ID DESC");
  q->SetSingleRow(true);
  q->Open();
  DataSet& ds = q->GetDataSet();
  ASSERT_FALSE(ds.Eof());
  EXPECT_EQ(ds.Field(0).AsInteger(), 2);
  ds.Next();
  ASSERT_FALSE(ds.Eof());
  EXPECT_EQ(ds.Field(0).AsInteger(), 1);
  ds.Next();
  EXPECT_TRUE(ds.Eof());
}

}  // namespace
}  // namespace nv
