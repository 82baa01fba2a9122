#pragma once
// Puts a finished run's facts together for the migration report: the steps'
// counters, the run logs' counts per table, and the target's row counts
// before and after the run, so the report can show per table whether the
// target holds what the run says it wrote.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import_common/migration_report.h"
#include "import_common/run_logs.h"

namespace nv {

class TRQDBProvider;

// Row counts of every table of the target (read in the provider's read
// transaction; nothing is written).
std::map<std::string, int64_t> CountTargetTables(TRQDBProvider& db);

struct RunReportInput {
  RunLogHeader header;
  std::string startedAt;  // "dd.mm.yyyy hh:nn:ss"
  double seconds = 0;
  std::string outcome;    // "Abgeschlossen", "Abgebrochen", the error
  std::string programVersion;
  std::vector<ReportStep> steps;
  const RunLogs* logs = nullptr;
  std::map<std::string, int64_t> countsBefore, countsAfter;
  std::map<std::string, int64_t> deleted;  // rows the run deleted per table
};

MigrationReportData BuildRunReport(const RunReportInput& input);

// Writes "Migrationsbericht.html" into `folder` and returns its path; raises
// ELogWrite when it cannot.
std::filesystem::path WriteRunReport(const std::filesystem::path& folder, const MigrationReportData& report);
// Writes the report's numbers as JSON; raises ELogWrite when it cannot.
void WriteReportJson(const std::filesystem::path& file, const MigrationReportData& report);

}  // namespace nv
