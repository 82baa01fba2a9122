#include "cli/preflight_run.h"

#include <fstream>

#include "cli/cli_state.h"
#include "db/provider.h"
#include "import_common/migration_report.h"
#include "platform/cp1252.h"
#include "platform/ini_file.h"
#include "platform/stop_signals.h"
#include "platform/text_columns.h"
#include "preflight/wizard_preflight.h"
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
  const auto cli = std::make_unique<CliState>(session, (options.mode & 1) != 0, (options.mode & 16) != 0);
  TRQDBDBXProvider& provider = cli->provider;
  WizardState& state = cli->state;
  try {
    state.Next01();
  } catch (const std::exception& e) {
    std::fprintf(err, "%s\n", e.what());
    return kExitRefusedInput;
  }
  if (const auto problem = state.Next02()) {
    // The locations themselves are wrong: nothing can be read.
    std::fprintf(err, "%s\n", PlainText(problem->Message).c_str());
    return kExitCheckBlocked;
  }
  std::string lastFile;
  preflight::PreflightResult result;
  try {
    result = preflight::RunWizardPreflight(
        state, provider,
        [&](const std::string& file, int64_t, int64_t) {
          if (options.quiet || file == lastFile) return;
          std::fprintf(err, "Lese %s ...\n", file.c_str());
          lastFile = file;
        },
        [] { return StopRequested(); },
        options.backup.value_or(state.Settings().BackupBeforeImport) ? session.debugLogFile.parent_path()
                                                                     : std::filesystem::path());
  } catch (const preflight::ECheckStopped& e) {
    // No verdict from half a check; nothing was written.
    std::fprintf(err, "%s\n", e.what());
    return kExitStopped;
  }

  for (const auto& f : result.report.findings) {
    std::fprintf(out, "%s  %s %s\n", LevelText(f.level), PadRight(f.where, 22).c_str(), f.text.c_str());
    if (!f.action.empty() && f.level != ReportFinding::Level::Info)
      std::fprintf(out, "%s-> %s\n", std::string(32, ' ').c_str(), f.action.c_str());
  }
  std::fprintf(out, "\nUrteil: %s (%s)\n", result.report.verdict.c_str(), SeverityCounts(result.report.findings).c_str());
  try {
    const auto page = preflight::WritePreflightReport(session.debugLogFile.parent_path(), result, options.reportJson);
    std::fprintf(out, "Bericht: %s\n", page.c_str());
  } catch (const std::exception& e) {
    std::fprintf(err, "Fehler: %s\n", e.what());
    return kExitError;
  }
  return result.ExitCode();
}

}  // namespace nv
