#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "db/diagnosys.h"
#include "db/fb_client.h"
#include "db/query.h"
#include "db/db_error.h"
#include "db/reject_log.h"
#include "db/target_tables.h"
#include "temp_database.h"

namespace nv {
namespace {

const char* const kSchema = R"(
CREATE TABLE ADR (LFDNR INTEGER NOT NULL PRIMARY KEY, NR VARCHAR(8), NAME VARCHAR(30) NOT NULL,
                  KZ VARCHAR(1) DEFAULT 'N', BETRAG NUMERIC(15,2), SEIT DATE, STAMP TIMESTAMP, MEMO BLOB SUB_TYPE TEXT);
)";

class PendingRowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new testing::TempDatabase(kSchema); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    provider_ = db_->MakeDbxProvider();
    provider_->ExecSQL("DELETE FROM ADR");
    log_ = std::make_unique<RejectLogFile>((db_->folder() / "reject.log").string());
    std::filesystem::remove(log_->path());
    provider_->SetRejectSink(log_.get());
  }

  static testing::TempDatabase* db_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
  std::unique_ptr<RejectLogFile> log_;
};
testing::TempDatabase* PendingRowsTest::db_ = nullptr;

TEST_F(PendingRowsTest, AppendTableHasLayoutAndDeclaredSizesButNoRows) {
  provider_->ExecSQL("INSERT INTO ADR (LFDNR, NAME) VALUES (1, 'x')");
  auto ds = OpenAppendTable(*provider_, "ADR");
  EXPECT_EQ(ds->RecordCount(), 0);
  EXPECT_EQ(ds->FieldByName("nr").Size(), 8);
  EXPECT_EQ(ds->FieldByName("NAME").Size(), 30);
  EXPECT_EQ(ds->FieldByName("MEMO").Type(), FieldType::Memo);
  EXPECT_EQ(ds->FindField("MISSING"), nullptr);
  EXPECT_THROW(OpenAppendTable(*provider_, "ADR; DROP TABLE ADR"), Error);

  auto all = OpenTargetTable(*provider_, "ADR");
  EXPECT_EQ(all->RecordCount(), 1);
}

TEST_F(PendingRowsTest, AppliedBatchKeepsGoodRowsAndLogsTheRefusedOne) {
  auto ds = OpenAppendTable(*provider_, "ADR");
  for (int i = 1; i <= 5; ++i) {
    ds->Append();
    ds->FieldByName("LFDNR").SetAsInteger(i == 3 ? 1 : i);  // row 3 repeats key 1
    ds->FieldByName("NR").SetAsString("  " + std::to_string(1000 + i));
    ds->FieldByName("NAME").SetAsString("M\xFCller " + std::to_string(i));
    ds->FieldByName("BETRAG").SetAsFloat(12.35);
    ds->FieldByName("SEIT").SetAsDateTime(EncodeDate(2021, 1, 1));
    ds->Post();
  }
  EXPECT_EQ(ds->ChangeCount(), 5);
  EXPECT_EQ(ds->ApplyUpdates(), 1);
  EXPECT_EQ(ds->ChangeCount(), 0);
  EXPECT_EQ(ds->RejectedCount(), 1);
  EXPECT_EQ(log_->Total(), 1);
  EXPECT_EQ(log_->PerTable().at("ADR"), 1);

  auto q = provider_->CreateQuery("SELECT LFDNR, KZ, BETRAG, SEIT FROM ADR ORDER BY LFDNR");
  q->Open();
  std::vector<int64_t> keys;
  for (DataSet& r = q->GetDataSet(); !r.Eof(); r.Next()) {
    keys.push_back(r.Field(0).AsInteger());
    EXPECT_EQ(r.Field(1).AsString(), "N") << "unassigned columns keep the table's default";
    EXPECT_DOUBLE_EQ(r.Field(2).AsFloat(), 12.35);
    EXPECT_EQ(r.Field(3).AsDateTime(), EncodeDate(2021, 1, 1));
  }
  EXPECT_EQ(keys, (std::vector<int64_t>{1, 2, 4, 5}));

  std::ifstream in(log_->path(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string logged = text.str();
  EXPECT_NE(logged.find("Abgewiesen: ADR (LFDNR=1, NR=  1003)"), std::string::npos) << logged;
  EXPECT_NE(logged.find("violation of PRIMARY or UNIQUE KEY"), std::string::npos);
  EXPECT_NE(logged.find("NAME = M\xFCller 3\r\n"), std::string::npos) << "values stay windows-1252";
}

// Rows that assign different columns still go out in blocks of one
// statement: a column without default is named with NULL where a row leaves
// it unassigned, while a column with a default is only named where assigned,
// so its default still applies; a NOT NULL column left unassigned refuses
// its row alone.
TEST_F(PendingRowsTest, RowsAssigningDifferentColumnsShareBlocksAndKeepDefaults) {
  provider_->Attachment().SetBlocksInProcess(true);
  auto ds = OpenAppendTable(*provider_, "ADR");
  const int kRows = 60;
  for (int i = 1; i <= kRows; ++i) {
    ds->Append();
    ds->FieldByName("LFDNR").SetAsInteger(i);
    if (i != 17) ds->FieldByName("NAME").SetAsString("N" + std::to_string(i));
    if (i % 2) ds->FieldByName("NR").SetAsString(std::to_string(i));
    if (i % 3 == 0) ds->FieldByName("BETRAG").SetAsFloat(i / 4.0);
    if (i % 5 == 0) ds->FieldByName("SEIT").SetAsDateTime(EncodeDate(2020, 1, 1) + i);
    if (i % 7 == 0) ds->FieldByName("MEMO").SetAsString("memo " + std::to_string(i));
    if (i == 30) ds->FieldByName("KZ").SetAsString("J");
    ds->Post();
  }
  const uint64_t before = fb::ServerCalls();
  EXPECT_EQ(ds->ApplyUpdates(), 1);
  // A statement per assigned-column set would be a preparation and an
  // execution for nearly every row (over 100 calls); blocks take about 25,
  // and the memos (blobs of their own in-process) two calls each.
  EXPECT_LT(fb::ServerCalls() - before, 50u);

  auto q = provider_->CreateQuery("SELECT LFDNR, NR, KZ, BETRAG, SEIT, MEMO FROM ADR ORDER BY LFDNR");
  int n = 0;
  for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next(), ++n) {
    DataSet& r = q->GetDataSet();
    const int i = static_cast<int>(r.Field(0).AsInteger());
    SCOPED_TRACE(i);
    EXPECT_NE(i, 17);
    EXPECT_EQ(r.Field(1).IsNull(), i % 2 == 0);
    EXPECT_EQ(r.Field(2).AsString(), i == 30 ? "J" : "N");
    EXPECT_EQ(r.Field(3).IsNull(), i % 3 != 0);
    EXPECT_EQ(r.Field(4).IsNull(), i % 5 != 0);
    EXPECT_EQ(r.Field(5).IsNull(), i % 7 != 0);
    if (i % 7 == 0) {
      EXPECT_EQ(r.Field(5).AsString(), "memo " + std::to_string(i));
    }
  }
  EXPECT_EQ(n, kRows - 1);
  EXPECT_EQ(log_->Total(), 1);
}

// Only the database's refusal of a row is a refusal: an error of the
// statement itself (here: a view that cannot take rows, as a lost connection
// would) ends the apply, and nothing is logged or counted as written.
TEST_F(PendingRowsTest, AnErrorThatIsNoRefusalEndsTheApply) {
  provider_->ExecSQL("RECREATE VIEW ADR_SUMME (ANZAHL) AS SELECT COUNT(*) FROM ADR");
  auto ds = OpenAppendTable(*provider_, "ADR_SUMME");
  ds->Append();
  ds->FieldByName("ANZAHL").SetAsInteger(1);
  ds->Post();
  EXPECT_THROW(ds->ApplyUpdates(), DbError);
  EXPECT_EQ(log_->Total(), 0) << "not a refused row";
  EXPECT_TRUE(log_->WrittenPerTable().empty());
}

TEST_F(PendingRowsTest, ApplyInsideCallersTransactionLeavesCommitToTheCaller) {
  auto ds = OpenAppendTable(*provider_, "ADR");
  provider_->StartTransaction();
  ds->Append();
  ds->FieldByName("LFDNR").SetAsInteger(1);
  ds->FieldByName("NAME").SetAsString("a");
  ds->Post();
  ds->ApplyUpdates();
  provider_->Rollback();
  auto q = provider_->CreateQuery("SELECT COUNT(*) FROM ADR");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsInteger(), 0);
}

TEST_F(PendingRowsTest, OverLongTextIsCutToTheColumnAndReported) {
  auto ds = OpenAppendTable(*provider_, "ADR");
  std::vector<std::string> cuts;
  ds->SetTruncationHandler([&](const std::string& col, const std::string& full, int width) {
    cuts.push_back(col + ":" + std::to_string(full.size()) + ">" + std::to_string(width));
  });
  ds->Append();
  ds->FieldByName("LFDNR").SetAsInteger(9);
  ds->FieldByName("NR").SetAsString("123456789");
  ds->FieldByName("NAME").SetAsString("n");
  EXPECT_EQ(ds->FieldByName("NR").AsString(), "12345678");
  ds->Post();
  EXPECT_EQ(ds->ApplyUpdates(), 0);
  EXPECT_EQ(cuts, (std::vector<std::string>{"NR:9>8"}));
}

TEST_F(PendingRowsTest, EmptyDataSetDropsAppliedRowsSoMemoryStaysFlat) {
  auto ds = OpenAppendTable(*provider_, "ADR");
  for (int i = 1; i <= 250; ++i) {
    ds->Append();
    ds->FieldByName("LFDNR").SetAsInteger(i);
    ds->FieldByName("NAME").SetAsString("n");
    ds->Post();
    if (i % 100 == 0) {
      ds->ApplyUpdates();
      ds->EmptyDataSet();
      EXPECT_EQ(ds->RecordCount(), 0);
    }
  }
  ds->ApplyUpdates();
  auto q = provider_->CreateQuery("SELECT COUNT(*) FROM ADR");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsInteger(), 250);
}

TEST_F(PendingRowsTest, TargetQueryEditsAndDeletesByKey) {
  provider_->ExecSQL("INSERT INTO ADR (LFDNR, NAME) VALUES (1, 'a')");
  provider_->ExecSQL("INSERT INTO ADR (LFDNR, NAME) VALUES (2, 'b')");
  auto ds = OpenTargetQuery(*provider_, "SELECT * FROM ADR ORDER BY LFDNR");
  ASSERT_EQ(ds->RecordCount(), 2);
  ds->Edit();
  ds->FieldByName("NAME").SetAsString("A");
  ds->Post();
  ds->Next();
  ds->Delete();
  EXPECT_EQ(ds->ChangeCount(), 2);
  EXPECT_EQ(ds->ApplyUpdates(), 0);
  auto q = provider_->CreateQuery("SELECT LIST(NAME) FROM ADR");
  q->Open();
  EXPECT_EQ(q->GetDataSet().Field(0).AsString(), "A");
}

// A prepared query opened again with new parameter values keeps its column
// layout: the fields a caller holds stay the same objects, with the new row.
TEST_F(PendingRowsTest, PreparedQueryKeepsItsFieldsAcrossOpens) {
  provider_->ExecSQL("INSERT INTO ADR (LFDNR, NAME) VALUES (1, 'eins')");
  provider_->ExecSQL("INSERT INTO ADR (LFDNR, NAME) VALUES (2, 'zwei')");
  for (const bool editable : {false, true}) {
    auto q = provider_->CreateQuery("SELECT LFDNR, NAME FROM ADR WHERE LFDNR = :LFDNR", editable);
    q->SetPrepared(true);
    q->Params()[0].SetAsInteger(1);
    q->Open();
    DataField* name = &q->GetDataSet().FieldByName("NAME");
    EXPECT_EQ(name->AsString(), "eins");
    q->GetDataSet().Close();
    const uint64_t before = fb::ServerCalls();
    q->Params()[0].SetAsInteger(2);
    q->Open();
    EXPECT_EQ(&q->GetDataSet().FieldByName("NAME"), name) << editable;
    EXPECT_EQ(name->AsString(), "zwei");
    EXPECT_LE(fb::ServerCalls() - before, 2u) << "the cursor and its first fetch, no preparation";
    q->GetDataSet().Close();
    // Another text brings its own columns.
    q->SetSQL("SELECT NAME AS N2 FROM ADR WHERE LFDNR = :LFDNR");
    q->Params()[0].SetAsInteger(1);
    q->Open();
    EXPECT_EQ(q->GetDataSet().FieldCount(), 1);
    EXPECT_EQ(q->GetDataSet().FieldByName("N2").AsString(), "eins");
    EXPECT_EQ(q->GetDataSet().FindField("NAME"), nullptr);
    q->GetDataSet().Close();
  }
}

TEST_F(PendingRowsTest, FailedFillIsTracedAndRaisedAgain) {
  auto& trace = TDiagnosys::Instance();
  trace.SetLogFolder(db_->folder() / "Log");
  auto q = provider_->CreateQuery("SELECT 1 / (LFDNR - LFDNR) FROM ADR", true);
  provider_->ExecSQL("INSERT INTO ADR (LFDNR, NAME) VALUES (1, 'a')");
  EXPECT_THROW(q->Open(), DbError);
  const auto file = trace.FileName();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.filename().string().substr(0, 4), "DGS ");
  trace.Finish();
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>\r\n<Log Zeit=\"", 0), 0u)
      << xml;
  EXPECT_NE(xml.find("\r\n <DoGetRecordsException Zeit=\""), std::string::npos);
  EXPECT_NE(xml.find("<Classname Zeit=\""), std::string::npos);
  EXPECT_NE(xml.find("<CommandText"), std::string::npos);
  EXPECT_NE(xml.find("1 / (LFDNR - LFDNR)"), std::string::npos);
  EXPECT_NE(xml.find("</Log>\r\n"), std::string::npos);
}

TEST(Diagnosys, UnwritableFolderShowsTheMessageAndDropsTheEntry) {
  auto& trace = TDiagnosys::Instance();
  trace.Finish();
  trace.SetLogFolder("/proc/no-such-folder");
  std::string shown;
  trace.SetMessageHandler([&](const std::string& m) { shown = m; });
  trace.DoGetRecordsException(std::runtime_error("x"), 0, "SELECT 1");
  EXPECT_EQ(shown.rfind("Die Protokolldatei /proc/no-such-folder/DGS ", 0), 0u) << shown;
  EXPECT_NE(shown.find("kann nicht erstellt werden.\r\nEventuell fehlen die Benutzerrechte"), std::string::npos);
  EXPECT_TRUE(trace.FileName().empty());
  trace.SetMessageHandler(nullptr);
}

}  // namespace
}  // namespace nv
