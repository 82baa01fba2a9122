#pragma once
// "What will happen if I start?": reads everything a run of the chosen mode
// would read, and the target, and writes nothing. It finds missing and
// damaged tables, fields the steps need and do not find, values that would be
// cut or cannot be read, references that will find nothing, duplicate source
// keys, and what the target holds (tables, rows the run would delete or ask
// about, generator values). The result is a report with a verdict.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "import_common/migration_report.h"
#include "platform/error.h"

namespace nv {
class TRQDBProvider;
}

namespace nv::preflight {

struct PreflightInput {
  int mode = 17;
  std::filesystem::path dataDir, mailDataDir, formDir;  // formDir empty: no forms
  std::vector<std::string> sourceTexts;                 // as the user gave them, for the report
  // The open target, or null with the reason it could not be opened.
  TRQDBProvider* target = nullptr;
  std::string targetText;   // server and database, for the report
  std::string targetError;  // UTF-8
  std::string programVersion;
  // Where a run backs the target up before it writes; an empty path: the
  // backup is switched off; none: not looked at.
  std::optional<std::filesystem::path> backupFolder;
  // Called now and then while a table is read.
  std::function<void(const std::string& file, int64_t done, int64_t total)> progress;
  // Asked before each table and now and then while one is read; true ends
  // the check with ECheckStopped.
  std::function<bool()> stopRequested;
};

// The check was asked to stop (a signal): it ends without a verdict.
class ECheckStopped : public Error {
 public:
  ECheckStopped() : Error("Die Vorabprüfung wurde abgebrochen.") {}
};

enum class Verdict { Ready, Warnings, Blocked };

struct PreflightResult {
  MigrationReportData report;
  Verdict verdict = Verdict::Ready;
  // 0 ready, 5 ready with warnings, 6 blocked.
  int ExitCode() const;
};

PreflightResult RunPreflight(const PreflightInput& input);

// "Bereit", "Bereit mit Warnungen", "Blockiert"
const char* VerdictText(Verdict verdict);

}  // namespace nv::preflight
