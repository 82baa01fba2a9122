#include "cli/headless_run.h"

#include <unistd.h>

#include <fstream>

#include "cli/cli_state.h"
#include "cli/link_log_command.h"
#include "cli/run_summary.h"
#include "cli/terminal_progress.h"
#include "cli/unexpected_error.h"
#include "db/diagnosys.h"
#include "db/provider.h"
#include "import_common/run_logs.h"
#include "import_common/target_backup.h"
#include "import_invoicing/import_run.h"
#include "import_invoicing/run_reporter.h"
#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/ini_file.h"
#include "platform/program_version.h"
#include "platform/stop_signals.h"
#include "platform/windows_paths.h"
#include "support/logfile.h"
#include "support/markup.h"
#include "wizard/db_connect.h"
#include "wizard/dbx_target_connection.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_state.h"

namespace nv {
namespace {

std::string Plain(const std::string& text) {
  std::string out;
  for (char c : markup::PlainText(text))
    if (c != '\r') out.push_back(c);
  return out;
}

}  // namespace

int RunHeadless(const CliOptions& options, std::FILE* out, std::FILE* err, std::unique_ptr<Environment> environment) {
  if (options.checkLinkLog) return RunLinkLogCheck(options, out, err, std::move(environment));
  if (options.mode == 0) {
    std::fprintf(err, "Bitte die Importart angeben: --mode 1, 16 oder 17 (--help zeigt alle Optionen).\n");
    return kExitRefusedInput;
  }
  WizardSession session = OpenWizardSession(options.wizard, std::move(environment));
  TDiagnosys::Instance().SetLogFolder(session.logFolder);
  TDiagnosys::Instance().SetProgram(session.environment->ExecutableFile().filename().string(), BuildDateText(),
                                    Cp1252ToUtf8(session.environment->ComputerName()));
  TDiagnosys::Instance().SetMessageHandler([err](const std::string& message) {
    std::fprintf(err, "%s\n", Plain(message).c_str());
  });
  struct ForgetTraceHandler {
    ~ForgetTraceHandler() { TDiagnosys::Instance().SetMessageHandler(nullptr); }
  } forgetTraceHandler;
  const auto cli = std::make_unique<CliState>(session, (options.mode & 1) != 0, (options.mode & 16) != 0);
  TRQDBDBXProvider& provider = cli->provider;
  WizardState& state = cli->state;
  try {
    state.Next01();
  } catch (const EUnknownProduct& e) {
    std::fprintf(err, "%s\n", e.what());
    return kExitRefusedInput;
  }
  if (const auto problem = state.Next02()) {
    std::fprintf(err, "%s\n", Plain(problem->Message).c_str());
    return kExitRefusedInput;
  }
  if (options.useCache) state.UseCache = *options.useCache;
  if (options.readAhead) state.ReadAhead = *options.readAhead;

  ImportSettings settings;
  settings.importMode = options.mode;
  const LocationTexts& loc = state.Locations();
  settings.dataDir = state.LocalPath(loc.DataPath);
  settings.mailDataDir = state.LocalPath(loc.MailDataPath);
  if (!Trim(loc.FormPath).empty()) settings.formDir = state.LocalPath(loc.FormPath);
  settings.useCache = state.UseCache;
  settings.readAhead = state.ReadAhead;
  settings.deleteAddresses = options.deleteAddresses;
  settings.deleteOrders = options.deleteOrders;

  // The logs exist before anything is written to the target: a log folder
  // that cannot be written stops the run here.
  std::unique_ptr<RunLogs> logs;
  try {
    logs = std::make_unique<RunLogs>(
        session.debugLogFile.parent_path(),
        MakeRunLogHeader(options.mode, {settings.dataDir, settings.mailDataDir}, loc.DBServer, loc.DBName));
  } catch (const ELogWrite& e) {
    std::fprintf(err, "Fehler:\n%s\n", e.what());
    return kExitError;
  }

  const bool terminal = ::isatty(::fileno(out)) != 0;
  TerminalProgress ui(out, terminal, options.quiet);
  InvoicingImport engine(provider, ui, settings);
  engine.SetLogs(*logs);
  engine.StopRequested = [] { return StopRequested(); };
  engine.Notice = [&ui, out](const std::string& text) {
    ui.Finish();
    std::fprintf(out, "\n%s\n", text.c_str());
  };
  std::unique_ptr<TosLogfile> debugLog;
  if (state.Settings().Debug) {
    debugLog = std::make_unique<TosLogfile>(session.debugLogFile.string());
    engine.DebugLog = [&debugLog](const std::string& line) { debugLog->Log(line); };
  }

  std::vector<MailCounterLine> mailLines;
  RunReporter reporter(provider, *logs,
                       MakeRunLogHeader(options.mode, {settings.dataDir, settings.mailDataDir}, loc.DBServer, loc.DBName),
                       ProgramVersion());
  reporter.DeletedRows = [&engine] { return engine.DeletedRows(); };
  reporter.ExtraSteps = [&mailLines] { return ReportStepsOf(mailLines); };
  reporter.Started();

  ImportRun run(engine, ui);
  run.MailImport = [&] {
    MailHandOver h = HandOverFromWizard(state, session);
    h.contactLinks = std::move(engine.ContactLinks);
    h.importMailArchive = run.ImportMailArchive();
    h.logs = logs.get();
    h.stopRequested = [] { return StopRequested(); };
    mailLines = RunMailImport(std::move(h), ui, [&engine](const std::string& key) { engine.ImportKeyProgress(key); });
  };
  run.SaveSettings = [&] { state.SaveSettings(cli->ini); };
  run.ReportError = [&](const std::string& message) {
    ui.Finish();
    ReportUnexpectedError(err, session.debugLogFile.parent_path(), Plain(message));
  };
  // The way back: a backup of the target before the first write, and no
  // second copy of what an earlier run of this installation appended.
  const bool backup = options.backup.value_or(state.Settings().BackupBeforeImport);
  const std::string dbServerText = Cp1252ToUtf8(loc.DBServer), dbNameText = Cp1252ToUtf8(loc.DBName);
  if (backup) {
    run.BackUpTarget = [&] {
      return BackUpTarget(provider, logs->Folder(), Now(), reporter.CountsBefore(),
                          [&ui](int64_t done, int64_t expected) { ui.ShowBackupProgress(done, expected); });
    };
  } else {
    reporter.Backup = "keine (abgeschaltet)";
  }
  run.FindEarlierImport = [&] {
    return FindEarlierImport(provider, settings.formDir.empty() ? std::filesystem::path() : settings.dataDir,
                             options.mode & 16 ? settings.mailDataDir : std::filesystem::path());
  };
  run.EarlierBackup = [&] { return NewestTargetBackup(logs->Folder()); };
  ScriptedAnswers answers(options, out, options.run == CliOptions::Run::BillOfMaterials);
  if (!backup)
    std::fprintf(out, "Warnung: Die Zieldatenbank wird vor dem Import nicht gesichert (--backup nein oder "
                      "BackupBeforeImport=0); es gibt keinen Weg zurück zum Stand vorher.\n");
  answers.BeforePrint = [&ui] { ui.Finish(); };

  ImportRun::Outcome outcome = ImportRun::Outcome::Done;
  switch (options.run) {
    case CliOptions::Run::Full: outcome = run.RunFull(); break;
    case CliOptions::Run::Tail: outcome = run.RunShort(); break;
    case CliOptions::Run::BillOfMaterials: outcome = run.RunBillOfMaterials(); break;
  }
  ui.Finish();
  if (!options.quiet) PrintRunSummary(out, engine, *logs, mailLines);
  if (!run.BackupFile().empty()) {
    reporter.Backup = run.BackupFile().string();
    std::fprintf(out, "\nSicherung vor dem Import: %s\n", run.BackupFile().c_str());
    if (outcome == ImportRun::Outcome::Failed) {
      reporter.RestoreCommand = RestoreCommand(run.BackupFile(), dbServerText, dbNameText, session.settingsFile);
      std::fprintf(out, "Zurück zum Stand vor dem Import: %s\n", reporter.RestoreCommand.c_str());
    }
  }
  try {
    const WrittenReport written = reporter.Finish(engine, ResultOf(run, outcome), options.reportJson);
    std::fprintf(out, "\nErgebnis: %s\n", RunHeadline(reporter.Report()).c_str());
    std::fprintf(out, "Bericht: %s\n", written.ofRun.c_str());
    if (!written.latest.empty())
      std::fprintf(out, "         auch als %s (der letzte Lauf, der Zeilen schrieb)\n", written.latest.c_str());
    else
      std::fprintf(out, "         Dieser Lauf hat nichts geschrieben: %s bleibt unverändert.\n",
                   (logs->Folder() / "Migrationsbericht.html").c_str());
  } catch (const ELogWrite& e) {
    std::fprintf(err, "Fehler:\n%s\n", e.what());
    return kExitError;
  }

  switch (outcome) {
    case ImportRun::Outcome::Declined: return kExitDeclined;
    case ImportRun::Outcome::Failed: return kExitError;
    case ImportRun::Outcome::Busy: return kExitError;
    case ImportRun::Outcome::Done: break;
  }
  return logs->Total(RunCount::Refused) > 0 ? kExitRowsRefused : kExitDone;
}

}  // namespace nv
