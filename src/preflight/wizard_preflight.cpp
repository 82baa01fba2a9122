#include "preflight/wizard_preflight.h"

#include <fstream>

#include "db/provider.h"
#include "import_common/migration_report.h"
#include "platform/cp1252.h"
#include "platform/program_version.h"
#include "platform/windows_paths.h"
#include "wizard/wizard_state.h"

namespace nv::preflight {
namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) throw Error("Die Datei " + path.string() + " kann nicht geschrieben werden.");
}

}  // namespace

PreflightResult RunWizardPreflight(const WizardState& state, TRQDBProvider& provider,
                                   std::function<void(const std::string&, int64_t, int64_t)> progress,
                                   std::function<bool()> stopRequested,
                                   const std::optional<std::filesystem::path>& backupFolder) {
  PreflightInput input;
  input.mode = state.ImportMode();
  input.programVersion = ProgramVersion();
  const LocationTexts& loc = state.Locations();
  input.dataDir = state.LocalPath(loc.DataPath);
  input.sourceTexts = {Cp1252ToUtf8(loc.DataPath)};
  if (input.mode != 1) {
    input.mailDataDir = state.LocalPath(loc.MailDataPath);
    input.sourceTexts.push_back(Cp1252ToUtf8(loc.MailDataPath));
  }
  if (!Trim(loc.FormPath).empty()) {
    input.formDir = state.LocalPath(loc.FormPath);
    input.sourceTexts.push_back(Cp1252ToUtf8(loc.FormPath));
  }
  input.targetText = Cp1252ToUtf8(state.DBConnect().DatabasePath());
  input.progress = std::move(progress);
  input.stopRequested = std::move(stopRequested);
  input.backupFolder = backupFolder;
  const bool wasOpen = provider.Connected();
  try {
    provider.Open();
    input.target = &provider;
  } catch (const std::exception& e) {
    input.targetError = e.what();
  }
  struct CloseAgain {
    TRQDBProvider& provider;
    bool close;
    ~CloseAgain() {
      try {
        if (close) provider.Close();
      } catch (const std::exception&) {
        // the check's result (or its stop) is what the caller needs
      }
    }
  } closeAgain{provider, input.target && !wasOpen};
  return RunPreflight(input);
}

std::filesystem::path WritePreflightReport(const std::filesystem::path& logFolder, const PreflightResult& result,
                                           const std::filesystem::path& jsonFile) {
  std::error_code ec;
  std::filesystem::create_directories(logFolder, ec);
  const auto page = logFolder / "Vorabprüfung.html";
  WriteText(page, MigrationReportHtml(result.report));
  if (!jsonFile.empty()) WriteText(jsonFile, MigrationReportJson(result.report));
  return page;
}

}  // namespace nv::preflight
