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
  RunResult result;
  std::string programVersion;
  std::vector<ReportStep> steps;
  const RunLogs* logs = nullptr;
  std::map<std::string, int64_t> countsBefore, countsAfter;
  std::map<std::string, int64_t> deleted;  // rows the run deleted per table
};

MigrationReportData BuildRunReport(const RunReportInput& input);

// The report files one run wrote.
struct WrittenReport {
  std::filesystem::path ofRun;   // "Migrationsbericht yyyy-mm-dd hhnnss.html", every run its own
  std::filesystem::path latest;  // "Migrationsbericht.html" when this run wrote rows, else empty
  // The page to show for this run: "Migrationsbericht.html" when it is this
  // run's, else the run's own file.
  const std::filesystem::path& Page() const { return latest.empty() ? ofRun : latest; }
};

// Writes the run's own report into `folder`, named after `stamp` (the start
// as "yyyy-mm-dd hhnnss"; a second run in the same second gets " (2)"), and,
// when the run changed the target, "Migrationsbericht.html" as well: a run
// that wrote nothing leaves the page of the last one that did. The headline
// says which files were written. Raises ELogWrite when a file cannot be
// written.
WrittenReport WriteRunReport(const std::filesystem::path& folder, const std::string& stamp,
                             MigrationReportData& report);
// Writes the report's numbers as JSON; raises ELogWrite when it cannot.
void WriteReportJson(const std::filesystem::path& file, const MigrationReportData& report);

}  // namespace nv
