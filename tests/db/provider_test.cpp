#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/db_error.h"
#include "db/embedded_engine.h"
#include "db/query.h"
#include "temp_database.h"

namespace nv {
namespace {

const char* const kSchema = R"(
CREATE TABLE T (LFDNR INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), KZ CHAR(5), MEMO BLOB SUB_TYPE TEXT);
)";

class ProviderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new testing::TempDatabase(kSchema); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    provider_ = db_->MakeDbxProvider();
    provider_->Open();
    provider_->ExecSQL("DELETE FROM T");
  }

  int64_t Count(const std::string& where = "1=1") {
    auto q = provider_->CreateQuery("SELECT COUNT(*) FROM T WHERE " + where);
    q->Open();
    return q->GetDataSet().Field(0).AsInteger();
  }

  static testing::TempDatabase* db_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
};
testing::TempDatabase* ProviderTest::db_ = nullptr;

TEST_F(ProviderTest, ExecSqlWithoutTransactionCommitsAtOnce) {
  provider_->ExecSQL("INSERT INTO T (LFDNR, NAME) VALUES (1, 'a')");
  EXPECT_FALSE(provider_->InTransaction());
  // A second connection sees the row, so it was committed.
  auto other = db_->MakeDbxProvider();
  auto q = other->CreateQuery("SELECT NAME FROM T WHERE LFDNR = 1");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsString(), "a");
}

TEST_F(ProviderTest, ExecSqlErrorRollsBackWhatItStartedAndPassesTheMessage) {
  provider_->ExecSQL("INSERT INTO T (LFDNR) VALUES (1)");
  try {
    provider_->ExecSQL("INSERT INTO T (LFDNR) VALUES (1)");
    FAIL() << "duplicate key accepted";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(provider_->InTransaction());
  EXPECT_EQ(Count(), 1);
}

TEST_F(ProviderTest, ExecSqlInsideCallersTransactionLeavesItRunning) {
  int started = 0, committed = 0, rolledBack = 0;
  provider_->OnStartTransaction = [&](TRQDBProvider&) { ++started; };
  provider_->OnCommit = [&](TRQDBProvider&) { ++committed; };
  provider_->OnRollback = [&](TRQDBProvider&) { ++rolledBack; };

  provider_->StartTransaction();
  provider_->ExecSQL("INSERT INTO T (LFDNR) VALUES (1)");
  EXPECT_TRUE(provider_->InTransaction());
  EXPECT_THROW(provider_->ExecSQL("INSERT INTO T (LFDNR) VALUES (1)"), DbError);
  EXPECT_TRUE(provider_->InTransaction()) << "the caller's transaction stays for the caller";
  provider_->Rollback();
  EXPECT_EQ(Count(), 0);

  provider_->StartTransaction();
  provider_->ExecSQL("INSERT INTO T (LFDNR) VALUES (2)");
  provider_->Commit();
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(committed, 1);
  EXPECT_EQ(rolledBack, 1);
}

TEST_F(ProviderTest, Windows1252TextRoundTripsByteForByte) {
  const std::string text = "\xE4\xF6\xFC\xDF\x80 \xC4\xD6\xDC";  // äöüß€ ÄÖÜ
  // as a literal
  provider_->ExecSQL("INSERT INTO T (LFDNR, NAME, MEMO) VALUES (1, '" + text + "', '" + text + "')");
  // as parameters, into VARCHAR, CHAR and a text blob
  auto ins = provider_->CreateQuery("INSERT INTO T (LFDNR, NAME, KZ, MEMO) VALUES (:LFDNR, :NAME, :KZ, :MEMO)");
  ins->Params().ParamByName("LFDNR").SetAsInteger(2);
  ins->Params().ParamByName("NAME").SetAsString(text);
  ins->Params().ParamByName("KZ").SetAsString("\x80\xDF");
  ins->Params().ParamByName("MEMO").SetAsString(text + std::string(70000, '\xFC'));
  EXPECT_EQ(ins->ExecSQL(), 1);

  auto q = provider_->CreateQuery("SELECT NAME, KZ, MEMO, OCTET_LENGTH(NAME) FROM T ORDER BY LFDNR");
  q->Open();
  DataSet& ds = q->GetDataSet();
  EXPECT_EQ(ds.FieldByName("NAME").AsString(), text);
  EXPECT_EQ(ds.FieldByName("MEMO").AsString(), text);
  EXPECT_EQ(ds.Field(3).AsInteger(), 9);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("NAME").AsString(), text);
  EXPECT_EQ(ds.FieldByName("KZ").AsString(), "\x80\xDF") << "CHAR values come back right-trimmed";
  EXPECT_EQ(ds.FieldByName("MEMO").AsString(), text + std::string(70000, '\xFC'));
  ds.Next();
  EXPECT_TRUE(ds.Eof());
}

TEST_F(ProviderTest, ParametersByPositionAndRepeatedNames) {
  provider_->ExecSQL("INSERT INTO T (LFDNR, NAME) VALUES (7, 'x')");
  auto q = provider_->CreateQuery("SELECT LFDNR FROM T WHERE LFDNR = :K OR LFDNR = :K + 100 OR NAME = :N");
  q->SetPrepared(true);
  ASSERT_EQ(q->Params().Count(), 2);
  for (int round = 0; round < 2; ++round) {  // re-run with new values
    q->GetDataSet().Close();
    q->Params()[0].SetAsInteger(round == 0 ? 7 : 8);
    q->Params()[1].SetAsString("none");
    q->Open();
    EXPECT_EQ(q->GetDataSet().Eof(), round == 1);
  }
}

TEST_F(ProviderTest, OverLongTextParameterRaisesTruncation) {
  auto q = provider_->CreateQuery("SELECT LFDNR FROM T WHERE KZ = :KZ");
  q->Params()[0].SetAsString("123456");
  try {
    q->Open();
    FAIL();
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("string right truncation"), std::string::npos);
  }
}

TEST_F(ProviderTest, IboExecuteDirectTakesColonsInLiteralsAsText) {
  auto ibo = db_->MakeIboProvider();
  ibo->Open();
  ibo->ExecuteDirect("INSERT INTO T (LFDNR, NAME) VALUES (3, 'Zeit: 10:30 :NR')");
  auto q = ibo->CreateQuery("SELECT NAME FROM T WHERE LFDNR = 3");
  EXPECT_EQ(q->ExecSQL(), 1) << "the mail variant's ExecSQL answers 1";
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsString(), "Zeit: 10:30 :NR");
}

TEST_F(ProviderTest, DbxExecSqlReturnsAffectedRows) {
  provider_->ExecSQL("INSERT INTO T (LFDNR) VALUES (1)");
  provider_->ExecSQL("INSERT INTO T (LFDNR) VALUES (2)");
  auto q = provider_->CreateQuery("UPDATE T SET NAME = :N");
  q->Params()[0].SetAsString("b");
  EXPECT_EQ(q->ExecSQL(), 2);
}

TEST_F(ProviderTest, EditableQueryEditsPostsAndApplies) {
  provider_->ExecSQL("INSERT INTO T (LFDNR, NAME) VALUES (1, 'alt')");
  for (auto* p : {static_cast<TRQDBProvider*>(provider_.get()), static_cast<TRQDBProvider*>(nullptr)}) {
    std::unique_ptr<TRQDBIBOProvider> ibo;
    if (!p) {
      ibo = db_->MakeIboProvider();
      p = ibo.get();
    }
    auto q = p->CreateQuery("SELECT * FROM T WHERE LFDNR = :LFDNR", true);
    q->Params()[0].SetAsInteger(1);
    q->Open();
    DataSet& ds = q->GetDataSet();
    ASSERT_FALSE(ds.Eof());
    ds.Edit();
    ds.FieldByName("NAME").SetAsString(ibo ? "neu2" : "neu");
    ds.Post();
    q->ApplyUpdates();
    ds.Close();
    auto check = provider_->CreateQuery("SELECT NAME FROM T WHERE LFDNR = 1");
    check->Open();
    EXPECT_EQ(check->GetDataSet().Field(0).AsString(), ibo ? "neu2" : "neu");
  }
}

// Date-times before 30.12.1899 keep their time as a positive fraction: the
// server must receive and return the same calendar day and time.
TEST_F(ProviderTest, TimestampsBefore1900KeepTheirDayAndTime) {
  struct Case {
    int year, month, day, hour, minute;
  } cases[] = {{1899, 12, 29, 10, 0}, {1899, 12, 30, 10, 0}, {1850, 6, 15, 23, 30}, {1, 1, 1, 6, 0}, {2024, 3, 5, 14, 7}};
  for (const Case& c : cases) {
    const TDateTime when = EncodeDateTime(DateParts{c.year, c.month, c.day, c.hour, c.minute, 0, 0});
    auto q = provider_->CreateQuery(
        "SELECT EXTRACT(YEAR FROM CAST(:W AS TIMESTAMP)), EXTRACT(MONTH FROM CAST(:W AS TIMESTAMP)), "
        "EXTRACT(DAY FROM CAST(:W AS TIMESTAMP)), EXTRACT(HOUR FROM CAST(:W AS TIMESTAMP)), "
        "EXTRACT(MINUTE FROM CAST(:W AS TIMESTAMP)), CAST(:W AS TIMESTAMP), CAST(:W AS DATE) FROM RDB$DATABASE");
    q->Params().ParamByName("W").SetAsDateTime(when);
    q->Open();
    DataSet& ds = q->GetDataSet();
    const std::string label = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
    EXPECT_EQ(ds.Field(0).AsInteger(), c.year) << label;
    EXPECT_EQ(ds.Field(1).AsInteger(), c.month) << label;
    EXPECT_EQ(ds.Field(2).AsInteger(), c.day) << label;
    EXPECT_EQ(ds.Field(3).AsInteger(), c.hour) << label;
    EXPECT_EQ(ds.Field(4).AsInteger(), c.minute) << label;
    EXPECT_EQ(ds.Field(5).AsDateTime(), when) << label;
    EXPECT_EQ(ds.Field(6).AsDateTime(), EncodeDate(c.year, c.month, c.day)) << label;
  }
}

TEST_F(ProviderTest, RefusedSecondTransactionKeepsTheRunningOnesStart) {
  provider_->StartTransaction();
  const auto started = provider_->TransactionStart();
  ASSERT_TRUE(started.has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a later clock reading
  EXPECT_ANY_THROW(provider_->StartTransaction());
  EXPECT_EQ(provider_->TransactionStart(), started);
  EXPECT_TRUE(provider_->InTransaction());
  provider_->Rollback();
  EXPECT_FALSE(provider_->TransactionStart().has_value());
}

TEST_F(ProviderTest, EngineInThisProcessKeepsToItsCacheSize) {
  auto q = provider_->CreateQuery("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsInteger(), fb::kEmbeddedCachePages);
}

TEST_F(ProviderTest, ServerAndDatabaseMakeTheConnectionString) {
  TRQDBDBXProvider dbx;
  dbx.SetDatabase("/data/x.fdb");
  EXPECT_EQ(dbx.SQLConnection().Params.Values("Database"), "/data/x.fdb");
  dbx.SetServer("127.0.0.1");
  EXPECT_EQ(dbx.SQLConnection().Params.Values("Database"), "127.0.0.1:/data/x.fdb");
  EXPECT_EQ(dbx.Server(), "127.0.0.1");

  TRQDBDBXProvider mysql;
  mysql.SetDBaseType(TDBaseType::dbtMySQL);
  mysql.SetServer("host");
  mysql.SetDatabase("db");
  EXPECT_EQ(mysql.SQLConnection().Params.Values("HostName"), "host");
  EXPECT_EQ(mysql.SQLConnection().Params.Values("Database"), "db");

  TRQDBIBOProvider ibo;
  ibo.SetDatabase("C:\\X.FDB");
  EXPECT_EQ(ibo.IBODatabase().DatabaseName, "C:\\X.FDB");
  ibo.SetServer("srv");
  EXPECT_EQ(ibo.IBODatabase().DatabaseName, "srv:C:\\X.FDB");
  EXPECT_EQ(ibo.IBODatabase().Server, "srv");

  auto clone = dbx.Clone();
  EXPECT_EQ(clone->Database(), "/data/x.fdb");
  EXPECT_EQ(clone->Server(), "127.0.0.1");
  EXPECT_NE(dynamic_cast<TRQDBDBXProvider*>(clone.get()), nullptr);
}

TEST(ProviderErrors, OpeningFailuresSayWhatWasOpenedBeforeTheDatabasesMessage) {
  struct Case {
    std::string server, database, context, original;
  };
  const std::vector<Case> cases = {
      {"", "/nonexistent/folder/none.fdb",
       "Die Datenbankdatei \"/nonexistent/folder/none.fdb\" kann nicht geöffnet werden:\n", "I/O error"},
      // Nothing listens on port 1 of the loopback address.
      {"127.0.0.1/1", "/data/x.fdb",
       "Die Datenbank \"/data/x.fdb\" auf dem Server \"127.0.0.1/1\" kann nicht geöffnet werden:\n",
       "Unable to complete network request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    TRQDBDBXProvider p;
    testing::ConfigureDbx(p, c.server, c.database, "Norvane03", "secret-pw");
    try {
      p.Open();
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind(c.context, 0), 0u) << msg;
      EXPECT_EQ(msg.find(c.original), c.context.size()) << msg;  // the database's own text follows whole
      EXPECT_EQ(msg.find("secret-pw"), std::string::npos);
      EXPECT_FALSE(e.codes().empty());
    }
    EXPECT_FALSE(p.Connected());
  }
}

}  // namespace
}  // namespace nv
