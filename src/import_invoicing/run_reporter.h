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

  // Builds and writes the report; returns its path. Raises ELogWrite when the
  // report cannot be written. When the target is no longer the database the
  // run wrote to, its tables are not recounted (nothing is said to match);
  // that, or a log that no longer holds its lines, the outcome says.
  std::filesystem::path Finish(const InvoicingImport& engine, const std::string& outcome,
                               const std::filesystem::path& jsonFile = {});
  const MigrationReportData& Report() const { return report_; }

 private:
  TRQDBProvider& db_;
  const RunLogs& logs_;
  RunLogHeader header_;
  std::string programVersion_;
  std::string startedAt_;
  std::chrono::steady_clock::time_point started_;
  std::map<std::string, int64_t> before_;
  std::unique_ptr<TargetCheck> target_;
  MigrationReportData report_;
};

// The invoicing engine's counter lines as report steps.
std::vector<ReportStep> ReportStepsOf(const InvoicingImport& engine);

}  // namespace nv
