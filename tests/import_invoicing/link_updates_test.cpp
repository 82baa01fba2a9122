// Link columns set on rows written before, several rows at a time, on a real
// embedded database: what changes, what counts, what is refused and logged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "db/fb_client.h"
#include "db/query.h"
#include "import_common/run_logs.h"
#include "import_invoicing/link_updates.h"
#include "temp_database.h"

namespace nv {
namespace {

// DOCS.ORIGIN must name a row of DOCS; NEXT_ID has no such rule.
const char* const kSchema =
    "CREATE TABLE DOCS (LFDNR INTEGER NOT NULL PRIMARY KEY, NR VARCHAR(10), "
    "ORIGIN INTEGER REFERENCES DOCS (LFDNR), NEXT_ID INTEGER);";

class LinkUpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider_ = db_.MakeDbxProvider();
    provider_->ExecSQL("INSERT INTO DOCS (LFDNR, NR, ORIGIN) VALUES (1, '1', NULL)");
    provider_->ExecSQL("INSERT INTO DOCS (LFDNR, NR, ORIGIN, NEXT_ID) VALUES (2, '2', 1, 7)");
    provider_->ExecSQL("INSERT INTO DOCS (LFDNR, NR) VALUES (3, '3')");
    logs_ = std::make_unique<RunLogs>(db_.folder() / "logs", RunLogHeader{"1", "alt", "ziel"});
    provider_->SetRejectSink(logs_.get());
  }

  std::string Links() {
    auto q = provider_->CreateQuery("SELECT LFDNR, ORIGIN, NEXT_ID FROM DOCS ORDER BY LFDNR");
    std::string out;
    for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next()) {
      DataSet& ds = q->GetDataSet();
      for (int i = 0; i < 3; ++i) out += (ds.Field(i).IsNull() ? "-" : ds.Field(i).AsString()) + (i < 2 ? "," : ";");
    }
    return out;
  }

  testing::TempDatabase db_{kSchema};
  std::unique_ptr<TRQDBProvider> provider_;
  std::unique_ptr<RunLogs> logs_;
};

TEST_F(LinkUpdatesTest, OnlyFoundColumnsChangeAndOnlyChangedRowsCount) {
  LinkUpdates links(*provider_, "DOCS", {"ORIGIN", "NEXT_ID"});
  links.Add(1, {std::nullopt, 3});     // one column of two
  links.Add(2, {1, 7});                // holds these values already: not changed, not counted
  links.Add(3, {2, std::nullopt});     // the other column
  links.Add(99, {1, 1});               // no such row: nothing
  links.Add(3, {std::nullopt, std::nullopt});  // nothing found: left out
  EXPECT_EQ(links.Pending(), 4u);
  EXPECT_EQ(links.Flush(), 2);
  EXPECT_EQ(links.Pending(), 0u);
  EXPECT_EQ(Links(), "1,-,3;2,1,7;3,2,-;");
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Updated), 2) << "no transaction ran: committed at once";
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Refused), 0);
  EXPECT_EQ(links.Flush(), 0) << "nothing collected since";
}

TEST_F(LinkUpdatesTest, RefusedRowIsLoggedByItselfAndTheOthersAreWritten) {
  LinkUpdates links(*provider_, "DOCS", {"ORIGIN", "NEXT_ID"});
  links.Add(1, {2, std::nullopt});
  links.Add(3, {42, 5}, {{"NR", "3"}});  // no document 42: the row is refused, with both columns
  links.Add(2, {3, std::nullopt});
  EXPECT_EQ(links.Flush(), 2);
  EXPECT_EQ(Links(), "1,2,-;2,3,7;3,-,-;");
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Refused), 1);
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Updated), 2);
  logs_.reset();  // closes the files
  std::ifstream in(db_.folder() / "logs" / RunLogs::FileName(RunLogKind::Refused));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Abgewiesen: DOCS (LFDNR=3, NR=3)"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("ORIGIN = 42"), std::string::npos);
  EXPECT_NE(text.str().find("NEXT_ID = 5"), std::string::npos);
}

TEST_F(LinkUpdatesTest, ManyRowsGoInBlocksWithTheSameResultsAsOneByOne) {
  for (int i = 4; i <= 200; ++i)
    provider_->ExecSQL("INSERT INTO DOCS (LFDNR, NR, NEXT_ID) VALUES (" + std::to_string(i) + ", 'n', 0)");
  LinkUpdates links(*provider_, "DOCS", {"ORIGIN", "NEXT_ID"});
  int expected = 0;
  for (int i = 4; i <= 200; ++i) {
    if (i == 70 || i == 133) {
      links.Add(i, {4242, 1});  // no such document: refused, the row stays as it was
    } else if (i % 10 == 0) {
      links.Add(i, {std::nullopt, 0});  // holds the value already
    } else if (i % 7 == 0) {
      links.Add(i, {i - 1, std::nullopt});
      ++expected;
    } else {
      links.Add(i, {std::nullopt, i});
      ++expected;
    }
  }
  links.Add(4, {std::nullopt, 99});  // the same row again: sees the change before it
  ++expected;
  links.Add(500, {1, 1});             // no such row
  const uint64_t calls = fb::ServerCalls();
  EXPECT_EQ(links.Flush(), expected);
  EXPECT_LT(fb::ServerCalls() - calls, 30u) << "about 200 rows in a few blocks, the refused ones alone";
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Refused), 2);
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Updated), expected);

  auto q = provider_->CreateQuery("SELECT LFDNR, ORIGIN, NEXT_ID FROM DOCS WHERE LFDNR >= 4 ORDER BY LFDNR");
  q->Open();
  for (int i = 4; i <= 200; ++i, q->GetDataSet().Next()) {
    ASSERT_FALSE(q->GetDataSet().Eof());
    DataSet& ds = q->GetDataSet();
    const bool refused = i == 70 || i == 133, origin = !refused && i % 10 != 0 && i % 7 == 0;
    EXPECT_EQ(ds.Field(1).IsNull() ? -1 : ds.Field(1).AsInteger(), origin ? i - 1 : -1) << i;
    const int next = i == 4 ? 99 : refused || i % 10 == 0 || origin ? 0 : i;
    EXPECT_EQ(ds.Field(2).AsInteger(), next) << i;
  }
}

TEST_F(LinkUpdatesTest, InTheRunningTransactionRowsCountWhenItIsCommitted) {
  provider_->StartTransaction();
  LinkUpdates links(*provider_, "DOCS", {"ORIGIN", "NEXT_ID"});
  links.Add(3, {1, std::nullopt});
  EXPECT_EQ(links.Flush(), 1);
  EXPECT_TRUE(provider_->WroteInTransaction());
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Updated), 0);
  EXPECT_EQ(logs_->Pending(), 1);
  provider_->Commit();
  logs_->Committed();
  EXPECT_EQ(logs_->CountOf("DOCS", RunCount::Updated), 1);
  EXPECT_EQ(Links(), "1,-,-;2,1,7;3,1,-;");
}

TEST_F(LinkUpdatesTest, WrittenKeysKnowsTheRowsOfATable) {
  const WrittenKeys all(*provider_, "DOCS");
  EXPECT_EQ(all.Size(), 3u);
  EXPECT_TRUE(all.Contains(1));
  EXPECT_TRUE(all.Contains(3));
  EXPECT_FALSE(all.Contains(4));
  const WrittenKeys some(*provider_, "DOCS", "NEXT_ID IS NOT NULL");
  EXPECT_TRUE(some.Contains(2));
  EXPECT_FALSE(some.Contains(1));
}

}  // namespace
}  // namespace nv
