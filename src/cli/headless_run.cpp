#include "cli/headless_run.h"

#include <unistd.h>

#include <fstream>

#include "cli/run_summary.h"
#include "cli/terminal_progress.h"
#include "db/provider.h"
#include "db/reject_log.h"
#include "import_invoicing/import_run.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"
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

// Over-long texts cut to their column, one line each (windows-1252, CR LF).
class CutLog {
 public:
  explicit CutLog(std::filesystem::path path) : path_(std::move(path)) {}
  void Add(const std::string& table, const std::string& key, const std::string& column, size_t length, int width) {
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out << table << " (" << key << "): " << column << " auf " << width << " Zeichen gekürzt, Länge " << length
        << "\r\n";
    ++count_;
  }
  int Count() const { return count_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int count_ = 0;
};

}  // namespace

int RunHeadless(const CliOptions& options, std::FILE* out, std::FILE* err, std::unique_ptr<Environment> environment) {
  if (options.mode == 0) {
    std::fprintf(err, "Bitte die Importart angeben: --mode 1, 16 oder 17 (--help zeigt alle Optionen).\n");
    return kExitRefusedInput;
  }
  WizardSession session = OpenWizardSession(options.wizard, std::move(environment));
  TRQDBDBXProvider provider;
  DbxTargetConnection connection(provider);
  WizardState state(session.registry, session.paths, *session.environment, &connection);
  state.Create();
  IniFile ini(session.settingsFile);
  state.LoadSettings(ini);
  state.SetOverrides(options.wizard);
  state.SetChecks((options.mode & 1) != 0, (options.mode & 16) != 0);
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

  ImportSettings settings;
  settings.importMode = options.mode;
  const LocationTexts& loc = state.Locations();
  settings.dataDir = state.LocalPath(loc.DataPath);
  settings.mailDataDir = state.LocalPath(loc.MailDataPath);
  if (!Trim(loc.FormPath).empty()) settings.formDir = state.LocalPath(loc.FormPath);
  settings.useCache = state.UseCache;

  const std::filesystem::path logFolder = session.debugLogFile.parent_path();
  RejectLogFile applied((logFolder / "Abgewiesene Zeilen.log").string());
  CutLog cuts(logFolder / "Gekürzte Texte.log");
  provider.SetRejectSink(&applied);

  const bool terminal = ::isatty(::fileno(out)) != 0;
  TerminalProgress ui(out, terminal, options.quiet);
  InvoicingImport engine(provider, ui, settings);
  engine.OnCut = [&cuts](const std::string& table, const std::string& key, const std::string& column,
                         size_t length, int width) { cuts.Add(table, key, column, length, width); };
  std::unique_ptr<TosLogfile> debugLog;
  if (state.Settings().Debug) {
    debugLog = std::make_unique<TosLogfile>(session.debugLogFile.string());
    engine.DebugLog = [&debugLog](const std::string& line) { debugLog->Log(line); };
  }

  ImportRun run(engine, ui);
  run.Rejects = &applied;
  std::vector<MailCounterLine> mailLines;
  run.MailImport = [&] {
    MailHandOver h = HandOverFromWizard(state, session);
    h.contactLinks = engine.ContactLinks.get();
    h.importMailArchive = run.ImportMailArchive();
    mailLines = RunMailImport(h, ui, [&engine](const std::string& key) { engine.ImportKeyProgress(key); });
  };
  run.SaveSettings = [&] { state.SaveSettings(ini); };
  run.ReportError = [&](const std::string& message) {
    ui.Finish();
    std::fprintf(err, "\nFehler:\n%s\n", Plain(message).c_str());
  };
  ScriptedAnswers answers(options, out, options.run == CliOptions::Run::BillOfMaterials);
  answers.BeforePrint = [&ui] { ui.Finish(); };

  ImportRun::Outcome outcome = ImportRun::Outcome::Done;
  switch (options.run) {
    case CliOptions::Run::Full: outcome = run.RunFull(); break;
    case CliOptions::Run::Tail: outcome = run.RunShort(); break;
    case CliOptions::Run::BillOfMaterials: outcome = run.RunBillOfMaterials(); break;
  }
  ui.Finish();
  if (!options.quiet) PrintRunSummary(out, engine, applied, mailLines);
  if (cuts.Count() > 0)
    std::fprintf(out, "%d Texte wurden auf die Spaltenbreite gekürzt; sie stehen in %s\n", cuts.Count(),
                 cuts.Path().c_str());

  switch (outcome) {
    case ImportRun::Outcome::Declined: return kExitDeclined;
    case ImportRun::Outcome::Failed: return kExitError;
    case ImportRun::Outcome::Busy: return kExitError;
    case ImportRun::Outcome::Done: break;
  }
  return applied.Total() > 0 ? kExitRowsRefused : kExitDone;
}

}  // namespace nv
