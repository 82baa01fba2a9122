#pragma once
// The migration report: what a run read, wrote, refused, discarded, could not
// resolve or had to cut, per step and per target table, with the target's own
// row counts after the run beside what the run says it wrote. The same facts
// as a self-contained HTML page (no script, no network: inline SVG bars) and
// as JSON for scripts. The pre-flight check writes the same kind of page.
//
// All texts in the data are UTF-8.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nv {

struct ReportStep {
  std::string name;         // the counter line's caption, e.g. "Kunden"
  int64_t sourceRecords = -1;  // -1: not known
  int64_t processed = 0;
  double seconds = 0;
};

struct ReportTable {
  std::string name;  // target table
  int64_t inserted = 0, updated = 0, refused = 0, discarded = 0, unresolved = 0, cut = 0, unreadable = 0;
  std::optional<int64_t> countBefore;  // SELECT COUNT(*) before the run
  std::optional<int64_t> countAfter;   // and after it
  int64_t deleted = 0;                 // rows the run deleted before writing
  // The count after the run as the run's own figures predict it; empty when
  // a count is missing.
  std::optional<int64_t> ExpectedAfter() const;
  // "stimmt", "weicht ab" or "" when not counted.
  std::string Verdict() const;
};

struct ReportLog {
  std::string label;  // "Abgewiesene Zeilen"
  std::string file;   // file name relative to the report
  int64_t entries = 0;
};

// One finding of a check: "Fehler" blocks a run, "Warnung" does not.
struct ReportFinding {
  enum class Level { Info, Warning, Blocker } level = Level::Info;
  std::string where;  // table or target
  std::string text;
};

struct MigrationReportData {
  std::string title = "Migrationsbericht";
  std::string startedAt;       // "13.12.2026 14:05:12"
  std::string mode;            // "17"
  std::vector<std::string> sources;
  std::string target;          // server and database, never a password
  std::string programVersion;
  double seconds = 0;
  std::string outcome;         // "Abgeschlossen", or the error
  std::vector<ReportStep> steps;
  std::vector<ReportTable> tables;
  std::vector<ReportLog> logs;
  std::vector<ReportFinding> findings;  // the pre-flight check's verdict lines
  std::string verdict;                  // pre-flight: "Bereit", ...
};

std::string MigrationReportHtml(const MigrationReportData& data);
std::string MigrationReportJson(const MigrationReportData& data);

// HTML and JSON escaping of UTF-8 text (exposed for tests and the check page).
std::string HtmlEscape(const std::string& text);
std::string JsonString(const std::string& text);

}  // namespace nv
