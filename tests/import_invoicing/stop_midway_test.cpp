// A run that is stopped in the middle of a step: everything the steps wrote
// before the stop is in the target, seen from another connection, although
// the flush points commit only every few times; and the counts say what the
// target holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include "import_common/run_logs.h"
#include "import_invoicing/import_run.h"
#include "sample_install/sample_install.h"
#include "scripted_ui.h"
#include "temp_database.h"

namespace nv {
namespace {

// A generated installation (without mailbox) and an engine to migrate it
// into an empty target in the given mode.
struct Migration {
  Migration(sample::SampleOptions o, int mode)
      : logs{db.folder() / "logs", RunLogHeader{std::to_string(mode), "alt", "ziel"}} {
    o.EMails = 0;
    o.Tasks = 0;
    const sample::SampleReport report = sample::WriteSampleInstallation(db.folder() / "alt", o);
    settings.importMode = mode;
    settings.dataDir = report.DataDirectory;
    settings.mailDataDir = report.MailDataDirectory;
    // The engine takes its settings when it is made.
    engine = std::make_unique<InvoicingImport>(*provider, ui, settings);
    engine->SetLogs(logs);
  }
  // The first column of the first row `sql` gives, read over another
  // connection: what the target holds for everybody else.
  int64_t Count(const std::string& sql) {
    auto q = Other().CreateQuery(sql);
    q->Open();
    return q->GetDataSet().Field(0).AsInteger();
  }
  TRQDBDBXProvider& Other() {
    if (!other) other = db.MakeDbxProvider();
    return *other;
  }

  testing::TempDatabase db{testing::TempDatabase::TargetSchema()};
  std::unique_ptr<TRQDBDBXProvider> provider = db.MakeDbxProvider();
  testing::ScriptedUi ui;
  ImportSettings settings;
  RunLogs logs;
  std::unique_ptr<InvoicingImport> engine;
  std::unique_ptr<TRQDBDBXProvider> other;
};

TEST(StopMidway, WhatWasWrittenBeforeAStopIsCommittedAndCountedAsTheTargetHoldsIt) {
  sample::SampleOptions o;
  o.Customers = 250;
  o.Suppliers = 20;
  o.Articles = 120;
  o.SalesDocuments = 450;
  o.PurchaseDocuments = 20;
  o.PositionsPerDocument = 2;
  o.BookkeepingRecords = 50;
  o.ArchivedBookkeepingRecords = 10;
  Migration m(o, 1);
  testing::ScriptedUi& ui = m.ui;
  RunLogs& logs = m.logs;
  InvoicingImport& engine = *m.engine;
  // Stopped at the 350th sales document. What the logs count then is
  // committed; what is applied but waits for a commit is pending.
  auto counted = [&] { return logs.Total(RunCount::Inserted) + logs.Total(RunCount::Updated); };
  int64_t pendingAtStop = -1, countedAtStop = -1;
  engine.StopRequested = [&] {
    const std::string shown = ui.PanelText(Panel::panAtr);
    if (shown.empty() || std::stoi(shown) < 350) return false;
    if (pendingAtStop < 0) pendingAtStop = logs.Pending(), countedAtStop = counted();
    return true;
  };
  ImportRun run(engine, ui);
  std::string reported;
  run.ReportError = [&](const std::string& m) { reported = m; };
  ASSERT_EQ(run.RunFull(), ImportRun::Outcome::Failed);
  EXPECT_EQ(reported.rfind("Der Import wurde abgebrochen.", 0), 0u) << reported;

  // Rows were applied since the last flush point's commit; the stop's way
  // out committed every one of them.
  EXPECT_GT(pendingAtStop, 0);
  EXPECT_EQ(logs.Pending(), 0);
  EXPECT_EQ(counted(), countedAtStop + pendingAtStop);
  auto count = [&](const std::string& table) { return m.Count("SELECT COUNT(*) FROM " + table); };
  for (const auto& [table, counts] : logs.PerTable())
    EXPECT_EQ(count(table), counts[static_cast<size_t>(RunCount::Inserted)]) << table;
  // The earlier steps are complete, the sales documents stop midway.
  EXPECT_EQ(count("ARTIKEL"), 120);
  EXPECT_GE(count("AUFTRAG"), 250);
  EXPECT_LT(count("AUFTRAG"), 350);
}

// Stopped among the articles and among the customers: the prices, stock
// bookings and group assignments of what was written wait for a flush point,
// and reach the target on the way out all the same.
TEST(StopMidway, RowsWaitingForAFlushPointAreWrittenWhenAStepStops) {
  struct Case {
    Panel panel;
    int at;
  };
  for (const Case c : {Case{Panel::panArt, 150}, Case{Panel::panKun, 130}}) {
    SCOPED_TRACE(c.panel == Panel::panArt ? "articles" : "customers");
    sample::SampleOptions o;
    o.Customers = 200;
    o.Articles = 200;
    o.SalesDocuments = 10;
    o.PurchaseDocuments = 2;
    Migration m(o, 17);
    testing::ScriptedUi& ui = m.ui;
    InvoicingImport& engine = *m.engine;
    engine.StopRequested = [&] {
      const std::string shown = ui.PanelText(c.panel);
      return !shown.empty() && std::stoi(shown) >= c.at;
    };
    ImportRun run(engine, ui);
    run.ReportError = [](const std::string&) {};
    ASSERT_EQ(run.RunFull(), ImportRun::Outcome::Failed);

    auto count = [&](const std::string& sql) { return m.Count(sql); };
    for (const auto& [table, counts] : m.logs.PerTable())
      EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), counts[static_cast<size_t>(RunCount::Inserted)]) << table;
    if (c.panel == Panel::panArt) {
      const int64_t articles = count("SELECT COUNT(*) FROM ARTIKEL");
      EXPECT_GT(articles, 100);
      EXPECT_LT(articles, 200);
      // Every written article with a supplier has its supplier price.
      EXPECT_EQ(count("SELECT COUNT(*) FROM ARTIKEL A WHERE A.LIEFERANTLFDNR IS NOT NULL AND NOT EXISTS "
                      "(SELECT 1 FROM ARTIKELPREISE P WHERE P.ARTIKELLFDNR = A.LFDNR AND "
                      "P.KUNLFRLFDNR = A.LIEFERANTLFDNR)"),
                0);
    } else {
      const int64_t customers = count("SELECT COUNT(*) FROM ADRESSEN WHERE ART = 'K'");
      EXPECT_GT(customers, 100);
      EXPECT_LT(customers, 200);
      // Every customer of the installation is in a group.
      EXPECT_EQ(count("SELECT COUNT(*) FROM ADRESSEN A WHERE A.ART = 'K' AND NOT EXISTS "
                      "(SELECT 1 FROM GRZUORD Z WHERE Z.KUNDENLFDNR = A.LFDNR)"),
                0);
      // The written customers have all their contact persons: as many as a
      // whole run gives the same customers.
      auto q = m.Other().CreateQuery("SELECT MAX(NR) FROM ADRESSEN WHERE ART = 'K'");
      q->Open();
      const std::string lastNr = q->GetDataSet().Field(0).AsString();
      const char* const contacts =
          "SELECT COUNT(*) FROM ANSPRECH P JOIN ADRESSEN A ON A.LFDNR = P.ADRESSENLFDNR WHERE A.ART = 'K' AND A.NR <= '";
      const int64_t stopped = count(contacts + lastNr + "'");
      Migration whole(o, 17);
      ImportRun wholeRun(*whole.engine, whole.ui);
      ASSERT_EQ(wholeRun.RunFull(), ImportRun::Outcome::Done);
      EXPECT_GT(stopped, 0);
      EXPECT_EQ(stopped, whole.Count(contacts + lastNr + "'"));
    }
  }
}

}  // namespace
}  // namespace nv
