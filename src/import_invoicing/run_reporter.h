#pragma once
// The migration report of one run, for both faces: counts the target's tables
// before the run starts, and after it writes "Migrationsbericht.html" (and the
// JSON file when asked) into the run's log folder.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "import_common/run_report.h"
#include "import_invoicing/import_run.h"
#include "import_common/target_check.h"

namespace nv {

class InvoicingImport;
class RunLogs;
class TRQDBProvider;

class RunReporter {
 public:
  RunReporter(TRQDBProvider& db, const RunLogs& logs, RunLogHeader header, std::string programVersion);

  // Counts the target's tables; a target that cannot be read now is reported
  // by the run itself, so the counts are then left out.
  void Started();
  // Further counter lines (the mail import's), added after the invoicing ones.
  std::function<std::vector<ReportStep>()> ExtraSteps;
  // Rows the run deleted per table, when the run tells.
  std::function<std::map<std::string, int64_t>()> DeletedRows;

  // Builds and writes the report; returns the files written. Raises
  // ELogWrite when the report cannot be written.
  WrittenReport Finish(const InvoicingImport& engine, const RunResult& result,
                       const std::filesystem::path& jsonFile = {});
  const MigrationReportData& Report() const { return report_; }
  // The target's counts taken by Started() (empty when it could not count).
  const std::map<std::string, int64_t>& CountsBefore() const { return before_; }
  // What the report says about the backup before the run: its file, or why
  // there is none; and, after a failed or stopped run, the way back.
  std::string Backup;
  std::string RestoreCommand;

 private:
  TRQDBProvider& db_;
  const RunLogs& logs_;
  RunLogHeader header_;
  std::string programVersion_;
  std::string startedAt_;
  std::string fileStamp_;  // "yyyy-mm-dd hhnnss" of the start
  std::chrono::steady_clock::time_point started_;
  std::map<std::string, int64_t> before_;
  std::unique_ptr<TargetCheck> target_;
  MigrationReportData report_;
};

// How a run of `run` ended, for the report's headline.
RunResult ResultOf(const ImportRun& run, ImportRun::Outcome outcome);

// The invoicing engine's counter lines as report steps.
std::vector<ReportStep> ReportStepsOf(const InvoicingImport& engine);

}  // namespace nv
