#include "import_invoicing/import_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>

#include "import_common/run_logs.h"
#include "scripted_ui.h"
#include "temp_database.h"

namespace nv {
namespace {

class ImportRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new testing::TempDatabase(testing::TempDatabase::TargetSchema()); }
  static void TearDownTestSuite() { delete db_; }

  void SetUp() override {
    provider_ = db_->MakeDbxProvider();
    provider_->ExecSQL("DELETE FROM AUFTRAG");
    mailDir_ = db_->folder() / "mail";
    std::filesystem::remove_all(mailDir_);
    std::filesystem::create_directories(mailDir_);
  }

  std::unique_ptr<InvoicingImport> Engine(int mode) {
    ImportSettings s;
    s.importMode = mode;
    s.mailDataDir = mailDir_;
    auto e = std::make_unique<InvoicingImport>(*provider_, ui_, s);
    logs_ = std::make_unique<RunLogs>(db_->folder() / "logs", RunLogHeader{std::to_string(mode), "alt", "ziel"});
    e->SetLogs(*logs_);
    return e;
  }

  // Fake steps that record their names.
  void Fake(ImportRun& run, InvoicingImport& e) {
    for (auto* list : {&run.Steps, &run.ShortSteps}) {
      for (RunStep& step : *list) {
        const std::string name = step.name;
        step.run = [this, &e, name] {
          e.ActiveProcedure = name;
          calls_.push_back(name);
        };
      }
    }
    run.BillOfMaterialsStep.run = [this] { calls_.push_back("ImportArtstlst"); };
    run.MailImport = [this] { calls_.push_back("ImportPostkontor"); };
  }

  void AddOrders(int n) {
    for (int i = 1; i <= n; ++i)
      provider_->ExecSQL("INSERT INTO AUFTRAG (LFDNR, ART, AUFTRAGNR) VALUES (" + std::to_string(i) + ", 'A', '" +
                         std::to_string(i) + "')");
  }

  static testing::TempDatabase* db_;
  std::unique_ptr<TRQDBDBXProvider> provider_;
  std::unique_ptr<RunLogs> logs_;
  std::filesystem::path mailDir_;
  testing::ScriptedUi ui_;
  std::vector<std::string> calls_;
};
testing::TempDatabase* ImportRunTest::db_ = nullptr;

TEST_F(ImportRunTest, StepsRunInTheirFixedOrderThenCompletionThenTheMailImport) {
  const std::vector<std::string> order = {
      "ImportKunLfrMab", "ImportKunGrZuord", "ImportKontakte",   "ImportArtikelGruppen", "ImportArtikel",
      "ImportArtstlst",  "ImportAuftraege",  "ImportArtikelBestellung", "ImportOP",        "ImportKunLief",
      "ImportUmsatz",    "ImportFibu",       "ImportStSatz",     "ImportFormulare",      "ImportSetup"};
  for (int mode : {1, 16, 17}) {
    calls_.clear();
    ui_.boxes.clear();
    auto e = Engine(mode);
    ImportRun run(*e, ui_);
    std::vector<std::string> names;
    for (const auto& s : run.Steps) names.push_back(s.name);
    EXPECT_EQ(names, order);
    Fake(run, *e);
    EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Done);
    std::vector<std::string> expected = order;
    if (mode != 1) expected.push_back("ImportPostkontor");
    EXPECT_EQ(calls_, expected) << "mode " << mode;
    ASSERT_EQ(ui_.boxes.size(), 1u);
    if (mode == 1) {
      EXPECT_EQ(ui_.boxes[0].text, "Import abgeschlossen.");
    } else {
      EXPECT_EQ(ui_.boxes[0].headline, "Import abgeschlossen.");
      EXPECT_NE(ui_.boxes[0].text.find("<b>\"Stammdaten | ... abmelden\"</b>"), std::string::npos);
    }
    EXPECT_TRUE(ui_.completed);
    EXPECT_TRUE(e->ActiveProcedure.empty());
    EXPECT_FALSE(e->LookupsPrepared()) << "lookups are released by the completion";
  }
}

TEST_F(ImportRunTest, OrderQuestionFromElevenOrdersAndNoEndsSilently) {
  AddOrders(10);
  {
    auto e = Engine(1);
    ImportRun run(*e, ui_);
    Fake(run, *e);
    EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Done);
    EXPECT_EQ(ui_.boxes.size(), 1u) << "only the closing message";
  }
  AddOrders(0);
  provider_->ExecSQL("INSERT INTO AUFTRAG (LFDNR, ART, AUFTRAGNR) VALUES (11, 'A', '11')");
  for (int mode : {1, 17}) {
    ui_.boxes.clear();
    calls_.clear();
    ui_.prepared = false;
    auto e = Engine(mode);
    ImportRun run(*e, ui_);
    Fake(run, *e);
    ui_.answers = {IDNO};
    EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Declined);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text.rfind("<B>In der Zieldatenbank sind bereits Aufträge angelegt worden.</B>", 0), 0u);
    EXPECT_EQ(ui_.boxes[0].flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_HTML);
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(ui_.prepared) << "controls stay enabled";
  }
  // Mode 16 never asks.
  ui_.boxes.clear();
  auto e = Engine(16);
  ImportRun run(*e, ui_);
  Fake(run, *e);
  EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Done);
  EXPECT_EQ(ui_.boxes.size(), 1u);
}

TEST_F(ImportRunTest, ArchiveQuestionOnlyWhenAnArchiveTableExists) {
  auto e = Engine(17);
  {
    ImportRun run(*e, ui_);
    Fake(run, *e);
    run.RunFull();
    EXPECT_FALSE(run.ImportMailArchive());
    EXPECT_EQ(ui_.boxes.size(), 1u);
  }
  std::ofstream(mailDir_ / "MAILGESENDETARCHIV.DB") << "x";
  ui_.boxes.clear();
  ui_.answers = {IDYES};
  ImportRun run(*e, ui_);
  Fake(run, *e);
  run.RunFull();
  EXPECT_TRUE(run.ImportMailArchive());
  EXPECT_EQ(ui_.boxes[0].text, "Möchten Sie archivierte E-Mails ebenfalls importieren?");
}

TEST_F(ImportRunTest, FailingStepIsReportedWithItsContextBeforeTheCleanUp) {
  auto e = Engine(1);
  ImportRun run(*e, ui_);
  Fake(run, *e);
  run.Steps[4].run = [&] {
    e->ActiveProcedure = "ImportArtikel";
    e->ImportKeyProgress("A-4711");
    throw Error("Tabelle kaputt");
  };
  std::string reported, procedureWhenReported;
  run.ReportError = [&](const std::string& m) {
    reported = m;
    procedureWhenReported = e->ActiveProcedure;
  };
  EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Failed);
  EXPECT_EQ(reported, "Tabelle kaputt\r\nActive Procedure: ImportArtikel\r\nKey to Import: A-4711");
  EXPECT_EQ(procedureWhenReported, "ImportArtikel");
  EXPECT_EQ(calls_.size(), 4u) << "later steps do not run";
  EXPECT_FALSE(ui_.completed);
  EXPECT_TRUE(ui_.boxes.empty()) << "no closing message";
  EXPECT_TRUE(e->ActiveProcedure.empty());
  EXPECT_EQ(ui_.keys.back(), "");
}

TEST_F(ImportRunTest, NothingStartsWhileARunIsInProgress) {
  auto e = Engine(1);
  ImportRun run(*e, ui_);
  Fake(run, *e);
  ImportRun::Outcome inner1{}, inner2{}, inner3{};
  run.Steps[0].run = [&] {
    inner1 = run.RunShort();
    inner2 = run.RunBillOfMaterials();
    inner3 = run.RunFull();
  };
  EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Done);
  EXPECT_EQ(inner1, ImportRun::Outcome::Busy);
  EXPECT_EQ(inner2, ImportRun::Outcome::Busy);
  EXPECT_EQ(inner3, ImportRun::Outcome::Busy);
  EXPECT_FALSE(run.Running());
}

TEST_F(ImportRunTest, ShortRunsRunOnlyTheirSteps) {
  auto e = Engine(1);
  ImportRun run(*e, ui_);
  Fake(run, *e);
  EXPECT_EQ(run.RunShort(), ImportRun::Outcome::Done);
  EXPECT_EQ(calls_, (std::vector<std::string>{"ImportFibu", "ImportStSatz", "ImportFormulare", "ImportSetup"}));
  EXPECT_TRUE(ui_.boxes.empty()) << "no closing message";

  calls_.clear();
  ui_.answers = {IDNO};
  EXPECT_EQ(run.RunBillOfMaterials(), ImportRun::Outcome::Declined);
  EXPECT_TRUE(calls_.empty());
  ui_.boxes.clear();
  ui_.answers = {IDYES};
  EXPECT_EQ(run.RunBillOfMaterials(), ImportRun::Outcome::Done);
  EXPECT_EQ(calls_, (std::vector<std::string>{"ImportArtstlst"}));
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[0].text, "Soll der Import der Artikelstücklisten jetzt durchgeführt werden?");
  EXPECT_EQ(ui_.boxes[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(ui_.boxes[1].text, "Import abgeschlossen");
  EXPECT_TRUE(e->ActiveProcedure.empty());
}

TEST_F(ImportRunTest, TheBackupComesAfterTheQuestionsAndBeforeTheFirstStepAndIsNamedAtTheEnd) {
  auto e = Engine(1);
  ImportRun run(*e, ui_);
  Fake(run, *e);
  run.BackUpTarget = [this] {
    calls_.push_back("backup");
    return std::filesystem::path("/logs/Ziel vor dem Import 2026-12-14 013005.fbk");
  };
  EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Done);
  ASSERT_GE(calls_.size(), 2u);
  EXPECT_EQ(calls_[0], "backup");
  EXPECT_EQ(calls_[1], "ImportKunLfrMab");
  EXPECT_EQ(run.BackupFile(), "/logs/Ziel vor dem Import 2026-12-14 013005.fbk");
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_NE(ui_.boxes[0].text.find("gesichert in\r\n/logs/Ziel vor dem Import 2026-12-14 013005.fbk"),
            std::string::npos)
      << ui_.boxes[0].text;

  // A declined run makes no backup.
  AddOrders(11);
  calls_.clear();
  ui_.answers = {IDNO};
  EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Declined);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ImportRunTest, ABackupThatFailsEndsTheRunBeforeAnyStep) {
  auto e = Engine(17);
  ImportRun run(*e, ui_);
  Fake(run, *e);
  run.BackUpTarget = []() -> std::filesystem::path { throw Error("Die Sicherung der Zieldatenbank ist fehlgeschlagen"); };
  std::string reported;
  run.ReportError = [&](const std::string& m) { reported = m; };
  EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Failed);
  EXPECT_TRUE(calls_.empty()) << calls_.front();
  EXPECT_EQ(reported.rfind("Die Sicherung der Zieldatenbank ist fehlgeschlagen", 0), 0u) << reported;
  EXPECT_TRUE(run.BackupFile().empty());
}

TEST_F(ImportRunTest, AnEarlierImportOfTheInstallationAsksAndNoLeavesOutWhatAppends) {
  struct Case {
    std::deque<int> answers;
    bool appends;
  };
  for (const Case& c : {Case{{}, false}, Case{{IDNO}, false}, Case{{IDYES}, true}}) {
    calls_.clear();
    ui_.boxes.clear();
    ui_.answers = c.answers;
    auto e = Engine(17);
    ImportRun run(*e, ui_);
    Fake(run, *e);
    run.FindEarlierImport = [] { return EarlierImport{3, 120}; };
    run.EarlierBackup = [] { return std::filesystem::path("/logs/Ziel vor dem Import 2026-12-01 090000.fbk"); };
    EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Done);
    ASSERT_GE(ui_.boxes.size(), 1u);
    const MsgBoxRequest& question = ui_.boxes[0];
    EXPECT_NE(question.text.find("3 Druckformulare und 120 E-Mails"), std::string::npos) << question.text;
    EXPECT_NE(question.text.find("/logs/Ziel vor dem Import 2026-12-01 090000.fbk"), std::string::npos);
    EXPECT_EQ(question.flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_HTML);
    const bool forms = std::find(calls_.begin(), calls_.end(), "ImportFormulare") != calls_.end();
    const bool mail = std::find(calls_.begin(), calls_.end(), "ImportPostkontor") != calls_.end();
    EXPECT_EQ(forms, c.appends);
    EXPECT_EQ(mail, c.appends);
    EXPECT_EQ(run.AppendingSkipped(), !c.appends);
    EXPECT_NE(std::find(calls_.begin(), calls_.end(), "ImportSetup"), calls_.end()) << "the other steps run";
  }
  // Nothing of the installation in the target: no question.
  calls_.clear();
  ui_.boxes.clear();
  auto e = Engine(17);
  ImportRun run(*e, ui_);
  Fake(run, *e);
  run.FindEarlierImport = [] { return EarlierImport{}; };
  EXPECT_EQ(run.RunFull(), ImportRun::Outcome::Done);
  EXPECT_EQ(ui_.boxes.size(), 1u) << "only the closing message";
  EXPECT_NE(std::find(calls_.begin(), calls_.end(), "ImportFormulare"), calls_.end());
}

}  // namespace
}  // namespace nv
