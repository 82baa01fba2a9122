// Pending rows and statement batches sent several rows at a time: refusals
// stay one row's, values arrive as one execution per row would bring them,
// and the server sees far fewer calls than rows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "db/fb_client.h"
#include "db/query.h"
#include "db/reject_log.h"
#include "db/statement_batch.h"
#include "db/target_tables.h"
#include "temp_database.h"

namespace nv {
namespace {

const char* const kSchema = R"(
CREATE EXCEPTION GESPERRT 'Nummer gesperrt';
CREATE TABLE KUNDE (LFDNR INTEGER NOT NULL PRIMARY KEY, NR VARCHAR(8), NAME VARCHAR(30) NOT NULL,
                    KZ VARCHAR(1) DEFAULT 'N', BETRAG NUMERIC(15,2) CHECK (BETRAG IS NULL OR BETRAG >= 0),
                    SEIT DATE, MEMO BLOB SUB_TYPE TEXT);
SET TERM ^;
CREATE TRIGGER KUNDE_SPERRE FOR KUNDE BEFORE INSERT AS
BEGIN
  IF (NEW.NR = 'GESPERRT') THEN EXCEPTION GESPERRT;
END^
SET TERM ;^
CREATE TABLE WERTE (ID INTEGER NOT NULL PRIMARY KEY, T VARCHAR(40), C CHAR(6), W VARCHAR(20) CHARACTER SET WIN1252,
                    N2 NUMERIC(15,2), N4 NUMERIC(18,4), D3 DECIMAL(9,3), S SMALLINT, I INTEGER, B BIGINT,
                    F DOUBLE PRECISION, DT DATE, TM TIME, TS TIMESTAMP, M BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0);
CREATE TABLE WERTE_EINZELN (ID INTEGER NOT NULL PRIMARY KEY, T VARCHAR(40), C CHAR(6),
                    W VARCHAR(20) CHARACTER SET WIN1252, N2 NUMERIC(15,2), N4 NUMERIC(18,4), D3 DECIMAL(9,3),
                    S SMALLINT, I INTEGER, B BIGINT, F DOUBLE PRECISION, DT DATE, TM TIME, TS TIMESTAMP,
                    M BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0);
)";

class BatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new testing::TempDatabase(kSchema); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    provider_ = db_->MakeDbxProvider();
    // The block paths, exercised in-process; one test runs without them.
    provider_->Attachment().SetBlocksInProcess(true);
    provider_->ExecSQL("DELETE FROM KUNDE");
    provider_->ExecSQL("DELETE FROM WERTE");
    provider_->ExecSQL("DELETE FROM WERTE_EINZELN");
    log_ = std::make_unique<RejectLogFile>((db_->folder() / "reject.log").string());
    std::filesystem::remove(log_->path());
    provider_->SetRejectSink(log_.get());
  }

  std::string LogText() const {
    std::ifstream in(log_->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    auto q = provider_->CreateQuery(sql);
    q->Open();
    std::vector<std::vector<std::string>> rows;
    for (DataSet& r = q->GetDataSet(); !r.Eof(); r.Next()) {
      rows.emplace_back();
      for (int i = 0; i < r.FieldCount(); ++i)
        rows.back().push_back(r.Field(i).IsNull() ? "<NULL>" : r.Field(i).AsString());
    }
    return rows;
  }

  void RefusedRows(bool blocks);

  static testing::TempDatabase* db_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
  std::unique_ptr<RejectLogFile> log_;
};
testing::TempDatabase* BatchTest::db_ = nullptr;

bool HasNr(int i) { return i <= 100 || (i > 180 && i <= 200 && i % 2) || (i > 200 && (i / 10) % 2 == 0); }
bool HasBetrag(int i) { return (i / 25) % 3 != 0; }

// 400 pending rows in runs of different column sets, with refusals of every
// kind inside blocks: each refused row is logged alone with its values, every
// other row arrives with its values, and the calls stay far below one per row.
// Sent one at a time (in-process without blocks) the same rows arrive and the
// same refusals are logged.
TEST_F(BatchTest, RefusedRowsInsideBlocksAreLoggedAloneAndTheOthersArrive) {
  RefusedRows(true);
}

TEST_F(BatchTest, RefusedRowsSentOneAtATimeAreLoggedAloneAndTheOthersArrive) {
  provider_->Attachment().SetBlocksInProcess(false);
  RefusedRows(false);
}

void BatchTest::RefusedRows(bool blocks) {
  auto ds = OpenAppendTable(*provider_, "KUNDE");
  ds->SetWholeColumns({"NR"});
  // Row number -> why the database (or the column) refuses it.
  const std::map<int, std::string> refusals = {
      {5, "violation of PRIMARY or UNIQUE KEY"},       // key of row 1 again
      {70, "validation error for column \"KUNDE\".\"NAME\""},  // NULL into NOT NULL
      {71, "CHECK"},                                    // negative amount
      {130, "Nummer gesperrt"},                         // the trigger's exception
      {131, "ist l\xE4nger als die Spalte NR"},         // too long for its column
      {399, "violation of PRIMARY or UNIQUE KEY"},      // last row, in a block's tail
  };
  for (int i = 1; i <= 400; ++i) {
    ds->Append();
    ds->FieldByName("LFDNR").SetAsInteger(i == 5 ? 1 : i == 399 ? 398 : i);
    if (i != 70) ds->FieldByName("NAME").SetAsString("M\xFCller \x80 " + std::to_string(i));
    else ds->FieldByName("NAME").Clear();
    // Runs of rows with the same columns, and a stretch that changes every row.
    if (HasNr(i)) ds->FieldByName("NR").SetAsString(std::to_string(i));
    if (i == 130) ds->FieldByName("NR").SetAsString("GESPERRT");
    if (i == 131) ds->FieldByName("NR").SetAsString("123456789");
    if (HasBetrag(i)) ds->FieldByName("BETRAG").SetAsFloat(i == 71 ? -1.0 : i * 0.25);
    if (i > 300) ds->FieldByName("MEMO").SetAsString(std::string(static_cast<size_t>(i), 'm'));
    ds->Post();
  }
  const uint64_t callsBefore = fb::ServerCalls();
  EXPECT_EQ(ds->ApplyUpdates(), static_cast<int>(refusals.size()));
  const uint64_t calls = fb::ServerCalls() - callsBefore;
  // In-process the hundred memos are made as blobs of their own (three calls
  // each); one call per row on top would be 700.
  if (blocks) EXPECT_LT(calls, 400u) << "one call per row would be 400, and three more per blob";
  else EXPECT_GE(calls, 400u) << "one execution per row";

  EXPECT_EQ(log_->Total(), static_cast<int>(refusals.size()));
  EXPECT_EQ(log_->WrittenPerTable().at("KUNDE"), 400 - static_cast<int>(refusals.size()));
  const std::string logged = LogText();
  size_t at = 0;
  for (const auto& [row, why] : refusals) {
    // In row order, each with its own values and the reason.
    const std::string name = "NAME = " + (row == 70 ? std::string("NULL") : "M\xFCller \x80 " + std::to_string(row));
    const size_t found = logged.find(name, at);
    ASSERT_NE(found, std::string::npos) << "row " << row << "\n" << logged;
    at = found;
    EXPECT_NE(logged.find(why), std::string::npos) << why;
  }

  const auto rows = Rows("SELECT LFDNR, NR, NAME, KZ, BETRAG, CHAR_LENGTH(MEMO) FROM KUNDE ORDER BY LFDNR");
  ASSERT_EQ(rows.size(), 400 - refusals.size());
  std::set<int> expectedKeys;
  for (int i = 1; i <= 400; ++i)
    if (!refusals.count(i)) expectedKeys.insert(i == 399 ? 398 : i);
  size_t n = 0;
  for (int key : expectedKeys) {
    const auto& r = rows[n++];
    ASSERT_EQ(r[0], std::to_string(key));
    EXPECT_EQ(r[1], HasNr(key) ? std::to_string(key) : "<NULL>") << key;
    EXPECT_EQ(r[2], "M\xFCller \x80 " + std::to_string(key));
    EXPECT_EQ(r[3], "N") << "an unassigned column keeps the table's default";
    EXPECT_EQ(r[4], HasBetrag(key) ? Value::Float(key * 0.25).AsString() : "<NULL>") << key;
    EXPECT_EQ(r[5], key > 300 ? std::to_string(key) : "<NULL>") << key;
  }
}

// Rows that set the same columns cost a call per block, not per row.
TEST_F(BatchTest, ServerCallsStayFarBelowOnePerRow) {
  auto ds = OpenAppendTable(*provider_, "KUNDE");
  for (int i = 1; i <= 1000; ++i) {
    ds->Append();
    ds->FieldByName("LFDNR").SetAsInteger(i);
    ds->FieldByName("NAME").SetAsString("n" + std::to_string(i));
    ds->Post();
  }
  const uint64_t before = fb::ServerCalls();
  EXPECT_EQ(ds->ApplyUpdates(), 0);
  // Blocks of up to 64 rows; the tail in halves, quarters, ...; each shape
  // prepared once; the transaction's start and commit.
  EXPECT_LE(fb::ServerCalls() - before, 1000u / 64 + 2 * 7 + 2);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM KUNDE")[0][0], "1000");
}

// Every type arrives exactly as one prepared INSERT per row brings it.
TEST_F(BatchTest, ValuesOfEveryTypeArriveAsOneExecutionPerRowBringsThem) {
  const char* const columns = "ID, T, C, W, N2, N4, D3, S, I, B, F, DT, TM, TS, M, BIN";
  const int kRows = 150;
  auto valuesOf = [](int i) {
    std::vector<Value> v;
    const bool nulls = i % 7 == 0;
    auto orNull = [&](Value x) { return nulls ? Value() : x; };
    v.push_back(Value::Integer(i));
    v.push_back(orNull(Value::Text("\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80 \"'; -- " + std::to_string(i))));
    v.push_back(orNull(Value::Text(i % 2 ? "ab" : "\x80")));
    // A column of another character set: converted on the way in as one
    // execution per row converts it.
    v.push_back(orNull(Value::Text("Stra\xDF" "e \xE4\xF6 " + std::to_string(i))));
    v.push_back(orNull(Value::Float(i * 1.01 - 50)));
    v.push_back(orNull(Value::Float(i / 8.0 + 0.0001)));
    v.push_back(orNull(Value::Float(-i * 0.001)));
    v.push_back(orNull(Value::Integer(i - 32768 + 100)));
    v.push_back(orNull(Value::Integer(-2147483647 + i)));
    v.push_back(orNull(Value::Integer(9007199254740993LL + i)));
    v.push_back(orNull(Value::Float(1.0 / (i + 3))));
    v.push_back(orNull(Value::DateTime(EncodeDate(1999, 12, 31) + i)));
    v.push_back(orNull(Value::DateTime(0.5 + i / 1000.0)));
    v.push_back(orNull(Value::DateTime(EncodeDate(2020, 2, 29) + 0.75 + i)));
    // Blobs small enough to travel inside the block, and now and then one
    // too long for that, or just as long as a text parameter may be, or one
    // byte more.
    // Long texts travel in pieces of 32765 bytes inside the block: lengths
    // at the pieces' edges, and beyond the longest that travels inside.
    static const size_t kLong[] = {40000, 32765, 32766, 65530, 65531, 131060, 131061, 262120, 262121, 300000};
    const size_t length = i % 50 < 10 ? kLong[i % 50] : i * 40u;
    std::string memo;
    while (memo.size() < length) memo += "\xFC\x80\x9A";
    memo.resize(length);
    v.push_back(orNull(Value::Text(memo)));
    v.push_back(orNull(Value::Bytes(std::string("\0\x01\xFF", 3) + std::to_string(i))));
    return v;
  };

  // Short blobs inside the blocks (as over a network) and as blobs of their
  // own (as in-process): the same values arrive either way.
  for (const auto shortBlobs : {StatementBatch::ShortBlobs::Inside, StatementBatch::ShortBlobs::InsideWhenRemote}) {
    SCOPED_TRACE(shortBlobs == StatementBatch::ShortBlobs::Inside ? "inside" : "as blobs");
    provider_->ExecSQL("DELETE FROM WERTE");
    provider_->ExecSQL("DELETE FROM WERTE_EINZELN");
    provider_->InWriteTransaction([&](Firebird::ITransaction* tra) {
      StatementBatch batch(provider_->Attachment(),
                           std::string("INSERT INTO WERTE (") + columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           StatementBatch::Check::None, shortBlobs);
      fb::Statement single(provider_->Attachment(), tra,
                           std::string("INSERT INTO WERTE_EINZELN (") + columns +
                               ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      for (int i = 1; i <= kRows; ++i) {
        const auto v = valuesOf(i);
        batch.Add(v);
        for (unsigned k = 0; k < v.size(); ++k) single.input().Set(k, v[k], provider_->Attachment().get(), tra);
        single.Execute(tra, false);
      }
      const uint64_t before = fb::ServerCalls();
      for (const auto& o : batch.Flush(tra)) EXPECT_FALSE(o.refused) << o.message;
      // One execution per row would be 150 calls, and two more per blob: the
      // blocks were taken, and the blobs travelled inside them.
      if (shortBlobs == StatementBatch::ShortBlobs::Inside) {
        EXPECT_LT(fb::ServerCalls() - before, static_cast<uint64_t>(kRows));
      }
    });

    // Compared in the database, as stored: texts as their bytes.
    std::string differs;
    for (const char* c : {"T", "C", "W", "N2", "N4", "D3", "S", "I", "B", "F", "DT", "TM", "TS", "M", "BIN"}) {
      const std::string col(c);
      const bool text = col == "T" || col == "C" || col == "W" || col == "M" || col == "BIN";
      const std::string a = text ? "CAST(A." + col + " AS BLOB SUB_TYPE BINARY)" : "A." + col;
      const std::string b = text ? "CAST(B." + col + " AS BLOB SUB_TYPE BINARY)" : "B." + col;
      differs += (differs.empty() ? "" : " OR ") + a + " IS DISTINCT FROM " + b;
    }
    const auto counts = Rows("SELECT (SELECT COUNT(*) FROM WERTE), (SELECT COUNT(*) FROM WERTE A JOIN WERTE_EINZELN B "
                             "ON A.ID = B.ID WHERE " + differs + ") FROM RDB$DATABASE");
    EXPECT_EQ(counts[0][0], std::to_string(kRows));
    EXPECT_EQ(counts[0][1], "0") << "rows whose values differ";
    // The comparison sees a difference in a long blob.
    provider_->ExecSQL("UPDATE WERTE_EINZELN SET M = M || 'x' WHERE ID = 3");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM WERTE A JOIN WERTE_EINZELN B ON A.ID = B.ID WHERE " + differs)[0][0], "1");

    // And read back, the texts are the bytes that were sent.
    const auto rows = Rows("SELECT ID, T, M, B, BIN FROM WERTE WHERE ID IN (1, 3, 14, 149) ORDER BY ID");
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& r : rows) {
      const auto v = valuesOf(std::stoi(r[0]));
      EXPECT_EQ(r[1], v[1].IsNull() ? "<NULL>" : v[1].RawText());
      EXPECT_EQ(r[2], v[14].IsNull() ? "<NULL>" : v[14].RawText());
      EXPECT_EQ(r[3], v[9].IsNull() ? "<NULL>" : v[9].AsString());
      EXPECT_EQ(r[4], v[15].IsNull() ? "<NULL>" : v[15].RawText());
    }
  }
}

// Text blobs up to eight times a text parameter's length travel inside the
// block in pieces (no blob of their own), and arrive byte for byte, windows-1252
// letters at the pieces' edges included; a longer one goes as a blob.
TEST_F(BatchTest, LongTextsTravelInPiecesInsideTheBlock) {
  const size_t lengths[] = {32766, 65530, 65531, 98297, 262120};
  std::vector<std::string> texts;
  for (size_t n : lengths) {
    std::string t;
    for (size_t k = 0; t.size() < n; ++k) t += static_cast<char>(k % 7 == 0 ? '\x80' : k % 5 == 0 ? '\xFC' : 'a' + k % 26);
    t.resize(n);
    texts.push_back(t);
  }
  provider_->InWriteTransaction([&](Firebird::ITransaction* tra) {
    StatementBatch batch(provider_->Attachment(), "INSERT INTO WERTE (ID, M) VALUES (?, ?)", StatementBatch::Check::None,
                         StatementBatch::ShortBlobs::Inside);
    for (size_t i = 0; i < texts.size(); ++i) batch.Add({Value::Integer(static_cast<int64_t>(i)), Value::Text(texts[i])});
    const uint64_t before = fb::ServerCalls();
    for (const auto& o : batch.Flush(tra)) EXPECT_FALSE(o.refused) << o.message;
    EXPECT_LE(fb::ServerCalls() - before, 2u * std::size(lengths)) << "a prepared block and its execution, no blobs";
    batch.Add({Value::Integer(99), Value::Text(std::string(262121, 'x'))});
    batch.Add({Value::Integer(98), Value()});
    for (const auto& o : batch.Flush(tra)) EXPECT_FALSE(o.refused) << o.message;
  });
  const auto rows = Rows("SELECT ID, M FROM WERTE ORDER BY ID");
  ASSERT_EQ(rows.size(), texts.size() + 2);
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_TRUE(rows[i][1] == texts[i]) << "length " << lengths[i];
  EXPECT_EQ(rows[texts.size()][1], "<NULL>");
  EXPECT_EQ(rows[texts.size() + 1][1], std::string(262121, 'x'));
}

// The piece other callers use: UPDATEs by key, each checked to change one
// row. A missing key and a refused value are one execution's outcome each;
// the others are written, with a call per block, not per row.
TEST_F(BatchTest, UpdatesByKeyReportEachExecutionsOutcome) {
  for (int i = 1; i <= 100; ++i)
    if (i != 50) provider_->ExecSQL("INSERT INTO KUNDE (LFDNR, NAME) VALUES (" + std::to_string(i) + ", 'x')");
  std::vector<StatementBatch::Outcome> outcomes;
  const uint64_t callsBefore = fb::ServerCalls();
  provider_->InWriteTransaction([&](Firebird::ITransaction* tra) {
    StatementBatch batch(provider_->Attachment(), "UPDATE KUNDE SET BETRAG = ?, NR = ? WHERE LFDNR = ?;",
                         StatementBatch::Check::OneRowEach);
    for (int i = 1; i <= 100; ++i) {
      batch.Add({Value::Float(i == 20 ? -5.0 : i * 2.5), Value::Text(i == 77 ? "zu lang f\xFCr NR" : "u"),
                 Value::Integer(i)});
      if (batch.Full())
        for (auto& o : batch.Flush(tra)) outcomes.push_back(std::move(o));
    }
    for (auto& o : batch.Flush(tra)) outcomes.push_back(std::move(o));
    EXPECT_EQ(batch.Pending(), 0u);
  });
  EXPECT_LT(fb::ServerCalls() - callsBefore, 50u) << "one call per row would be 100";
  ASSERT_EQ(outcomes.size(), 100u);
  for (int i = 1; i <= 100; ++i) {
    const auto& o = outcomes[static_cast<size_t>(i - 1)];
    EXPECT_EQ(o.refused, i == 20 || i == 77) << i << " " << o.message;
    EXPECT_EQ(o.affected, i == 50 || o.refused ? 0u : 1u) << i;
  }
  EXPECT_NE(outcomes[19].message.find("CHECK"), std::string::npos) << outcomes[19].message;
  EXPECT_NE(outcomes[76].message.find("string right truncation"), std::string::npos) << outcomes[76].message;
  const auto rows = Rows("SELECT COUNT(*), SUM(BETRAG) FROM KUNDE WHERE NR = 'u'");
  EXPECT_EQ(rows[0][0], "97");
  EXPECT_EQ(rows[0][1], Value::Float(2.5 * (5050 - 50 - 20 - 77)).AsString());
}

// Changed and deleted rows of a query go in batches too; a row that is gone
// meanwhile is refused by itself.
TEST_F(BatchTest, EditedAndDeletedRowsApplyWithAVanishedRowRefused) {
  for (int i = 1; i <= 120; ++i)
    provider_->ExecSQL("INSERT INTO KUNDE (LFDNR, NAME) VALUES (" + std::to_string(i) + ", 'alt')");
  auto ds = OpenTargetQuery(*provider_, "SELECT * FROM KUNDE ORDER BY LFDNR");
  provider_->ExecSQL("DELETE FROM KUNDE WHERE LFDNR = 60");
  for (ds->First(); !ds->Eof();) {
    const int64_t key = ds->FieldByName("LFDNR").AsInteger();
    if (key % 10 == 0 && key != 60) {
      ds->Delete();
      continue;
    }
    ds->Edit();
    ds->FieldByName("NAME").SetAsString("neu " + std::to_string(key));
    if (key <= 60) ds->FieldByName("NR").SetAsString("n");
    ds->Post();
    ds->Next();
  }
  EXPECT_EQ(ds->ApplyUpdates(), 1);
  EXPECT_NE(LogText().find("nicht gefunden"), std::string::npos) << LogText();
  EXPECT_EQ(log_->WrittenPerTable().at("KUNDE"), 108);
  const auto rows = Rows("SELECT COUNT(*), SUM(IIF(NAME = 'neu ' || LFDNR, 1, 0)), SUM(IIF(NR = 'n', 1, 0)) FROM KUNDE");
  EXPECT_EQ(rows[0], (std::vector<std::string>{"108", "108", "54"}));
}

}  // namespace
}  // namespace nv
