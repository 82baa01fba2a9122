#include "cli/preflight_run.h"

#include <fstream>

#include "db/provider.h"
#include "import_common/migration_report.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"
#include "preflight/preflight_check.h"
#include "support/markup.h"
#include "wizard/dbx_target_connection.h"
#include "wizard/wizard_session.h"
#include "wizard/wizard_state.h"

namespace nv {
namespace {

std::string PlainText(const std::string& text) {
  std::string out;
  for (char c : markup::PlainText(text))
    if (c != '\r') out.push_back(c);
  return out;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) throw Error("Die Datei " + path.string() + " kann nicht geschrieben werden.");
}

const char* LevelText(ReportFinding::Level level) {
  switch (level) {
    case ReportFinding::Level::Blocker: return "FEHLER ";
    case ReportFinding::Level::Warning: return "Warnung";
    case ReportFinding::Level::Info: break;
  }
  return "       ";
}

}  // namespace

int RunPreflightHeadless(const CliOptions& options, std::FILE* out, std::FILE* err,
                         std::unique_ptr<Environment> environment) {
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
  } catch (const std::exception& e) {
    std::fprintf(err, "%s\n", e.what());
    return kExitRefusedInput;
  }
  preflight::PreflightInput input;
  input.mode = options.mode;
  input.programVersion = kProgramVersion;
  if (const auto problem = state.Next02()) {
    // The locations themselves are wrong: nothing can be read.
    std::fprintf(err, "%s\n", PlainText(problem->Message).c_str());
    return kExitCheckBlocked;
  }
  const LocationTexts& loc = state.Locations();
  input.dataDir = state.LocalPath(loc.DataPath);
  if (options.mode != 1) input.mailDataDir = state.LocalPath(loc.MailDataPath);
  if (!Trim(loc.FormPath).empty()) input.formDir = state.LocalPath(loc.FormPath);
  input.sourceTexts = {loc.DataPath};
  if (options.mode != 1) input.sourceTexts.push_back(loc.MailDataPath);
  if (!input.formDir.empty()) input.sourceTexts.push_back(loc.FormPath);
  input.targetText = state.DBConnect().DatabasePath();
  try {
    provider.Open();
    input.target = &provider;
  } catch (const std::exception& e) {
    input.targetError = e.what();
  }
  const bool terminal = !options.quiet;
  std::string lastFile;
  input.progress = [&](const std::string& file, int64_t done, int64_t total) {
    if (!terminal) return;
    if (file != lastFile) {
      std::fprintf(err, "Lese %s ...\n", file.c_str());
      lastFile = file;
    }
    (void)done;
    (void)total;
  };

  const preflight::PreflightResult result = preflight::RunPreflight(input);
  if (input.target) provider.Close();

  for (const auto& f : result.report.findings)
    std::fprintf(out, "%s  %-22s %s\n", LevelText(f.level), f.where.c_str(), f.text.c_str());
  std::fprintf(out, "\nUrteil: %s\n", result.report.verdict.c_str());

  const std::filesystem::path folder = session.debugLogFile.parent_path();
  try {
    std::filesystem::create_directories(folder);
    const auto page = folder / "Vorabprüfung.html";
    WriteFile(page, MigrationReportHtml(result.report));
    std::fprintf(out, "Bericht: %s\n", page.c_str());
    if (!options.reportJson.empty()) WriteFile(options.reportJson, MigrationReportJson(result.report));
  } catch (const std::exception& e) {
    std::fprintf(err, "Fehler: %s\n", e.what());
    return kExitError;
  }
  return result.ExitCode();
}

}  // namespace nv
