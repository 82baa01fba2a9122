// The end of a run: a target database file deleted or replaced, or a log
// deleted or cut, while the run was writing ends the run as an error that
// says why, and the report says it too and never calls a count right that
// could not be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "import_common/run_logs.h"
#include "import_invoicing/import_run.h"
#include "import_invoicing/run_reporter.h"
#include "scripted_ui.h"
#include "temp_database.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

enum class Damage { None, TargetDeleted, TargetReplaced, LogDeleted, LogCut };

struct Case {
  const char* name;
  Damage damage;
  const char* reason;  // how the error begins; "" when the run ends well
  const char* verdict;  // ADRESSEN's in the report
};

const Case kCases[] = {
    {"intact", Damage::None, "", "stimmt"},
    {"target deleted", Damage::TargetDeleted, "Die Zieldatenbank ", ""},
    {"target replaced", Damage::TargetReplaced, "Die Zieldatenbank ", ""},
    {"log deleted", Damage::LogDeleted, "Die Protokolldatei ", "stimmt"},
    {"log cut", Damage::LogCut, "Die Protokolldatei ", "stimmt"},
};

TEST(RunEndCheck, ATargetOrLogLostDuringTheRunEndsItAsAnErrorThatSaysWhy) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDatabase db(testing::TempDatabase::TargetSchema());
    auto provider = db.MakeDbxProvider();
    testing::ScriptedUi ui;
    const RunLogHeader header{"1", "alt", db.path().string()};
    RunLogs logs(db.folder() / "logs", header);
    ImportSettings settings;
    settings.importMode = 1;
    InvoicingImport engine(*provider, ui, settings);
    engine.SetLogs(logs);
    RunReporter reporter(*provider, logs, header, "1.0");
    reporter.Started();

    ImportRun run(engine, ui);
    for (RunStep& step : run.Steps) step.run = [] {};
    // One step writes a row and a warning, then the damage happens.
    run.Steps.front().run = [&] {
      engine.ActiveProcedure = "ImportKunLfrMab";
      provider->ExecSQL("INSERT INTO ADRESSEN (LFDNR, ART, NR) VALUES (1, 'K', '1')");
      logs.Applied("ADRESSEN", 1, 0, true);
      logs.Warning("ADRESSEN", "1", "NAME", "eine Warnung");
      const fs::path warnings = logs.PathOf(RunLogKind::Warning);
      switch (c.damage) {
        case Damage::None: break;
        case Damage::TargetDeleted: fs::remove(db.path()); break;
        case Damage::TargetReplaced:
          fs::remove(db.path());
          std::ofstream(db.path()) << "keine Datenbank";
          break;
        case Damage::LogDeleted: fs::remove(warnings); break;
        case Damage::LogCut: fs::resize_file(warnings, 10); break;
      }
    };
    std::vector<std::string> errors;
    run.ReportError = [&](const std::string& m) { errors.push_back(m); };
    const ImportRun::Outcome outcome = run.RunFull();
    reporter.Finish(engine, ResultOf(run, outcome));
    const MigrationReportData& report = reporter.Report();

    const ReportTable* adressen = nullptr;
    for (const ReportTable& t : report.tables)
      if (t.name == "ADRESSEN") adressen = &t;
    ASSERT_NE(adressen, nullptr);
    EXPECT_EQ(adressen->Verdict(), c.verdict);
    if (*c.reason == '\0') {
      EXPECT_EQ(outcome, ImportRun::Outcome::Done);
      EXPECT_TRUE(errors.empty());
      EXPECT_EQ(report.outcome.rfind("Abgeschlossen", 0), 0u) << report.outcome;
      continue;
    }
    EXPECT_EQ(outcome, ImportRun::Outcome::Failed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.reason, 0), 0u) << errors[0];
    EXPECT_EQ(errors[0].find("Active Procedure"), std::string::npos) << "the check is no step: " << errors[0];
    const std::string named = c.damage == Damage::LogDeleted || c.damage == Damage::LogCut
                                  ? logs.PathOf(RunLogKind::Warning).string()
                                  : db.path().string();
    EXPECT_NE(errors[0].find(named), std::string::npos) << errors[0];
    EXPECT_EQ(report.outcome.rfind("Mit Fehler beendet: " + std::string(c.reason), 0), 0u) << report.outcome;
    EXPECT_TRUE(std::none_of(ui.boxes.begin(), ui.boxes.end(),
                             [](const MsgBoxRequest& b) { return b.text.rfind("Import abgeschlossen", 0) == 0; }))
        << "no closing message for a run that failed";
  }
}

}  // namespace
}  // namespace nv
