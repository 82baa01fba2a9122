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
  // Which table count the log explains ("refused", "cut", "discarded",
  // "unresolved", "unreadable"), so the headline's counts can link to it.
  std::string counts;
};

// How a run ended, for the headline a reader sees first.
struct RunResult {
  enum class Kind {
    Done,      // every step ran
    Declined,  // a question before the first write was not answered Yes
    Failed,    // an error ended the run
    Stopped,   // a signal ended the run
  } kind = Kind::Done;
  std::string error;  // the message that ended the run (UTF-8)
  std::string step;   // the step it ended in, in the user's words
  std::string key;    // the key of the record being imported (UTF-8)
  // Further lines under the headline (what to do next, where a copy is).
  std::vector<std::string> notes;
};

// One finding of a check: "Fehler" blocks a run, "Warnung" does not.
struct ReportFinding {
  enum class Level { Info, Warning, Blocker } level = Level::Info;
  std::string where;  // table or target
  std::string text;
  std::string action;  // what to do about it; empty for plain facts
};

// Blockers first, then warnings, then hints, each in the order found.
std::vector<ReportFinding> BySeverity(std::vector<ReportFinding> findings);
// "1 Fehler, 3 Warnungen, 40 Hinweise" (every level, also when 0).
std::string SeverityCounts(const std::vector<ReportFinding>& findings);

struct MigrationReportData {
  std::string title = "Migrationsbericht";
  std::string startedAt;       // "13.12.2026 14:05:12"
  std::string mode;            // "17"
  std::vector<std::string> sources;
  std::string target;          // server and database, never a password
  std::string programVersion;
  double seconds = 0;
  std::string outcome;         // "Abgeschlossen", or the error
  std::string backup;          // the target's backup made before the run, or why there is none
  std::string restoreCommand;  // after a failed or stopped run: the command that goes back
  std::vector<ReportStep> steps;
  std::vector<ReportTable> tables;
  std::vector<ReportLog> logs;
  std::vector<ReportFinding> findings;  // the pre-flight check's verdict lines
  std::string verdict;                  // pre-flight: "Bereit", ...
  std::optional<RunResult> result;      // a run's report: how it ended
};

// The totals the headline names, summed over the target tables.
struct RunTotals {
  int64_t written = 0, tables = 0, deleted = 0;
  int64_t refused = 0, discarded = 0, unresolved = 0, cut = 0, unreadable = 0;
};
RunTotals TotalsOf(const MigrationReportData& data);
// The headline of a run's report as plain text: "Abgeschlossen",
// "Abgeschlossen mit 500 abgewiesenen Zeilen", "Mit Fehler beendet: ...",
// "Durch ein Signal beendet", "Nicht gestartet (Frage verneint)".
std::string RunHeadline(const MigrationReportData& data);
// The same as a word for scripts: "done", "doneWithFindings", "failed",
// "stopped", "declined".
const char* RunResultCode(const MigrationReportData& data);
// Whether the run changed the target (rows written or deleted).
bool RunWroteRows(const MigrationReportData& data);

std::string MigrationReportHtml(const MigrationReportData& data);
std::string MigrationReportJson(const MigrationReportData& data);

// HTML and JSON escaping of UTF-8 text (exposed for tests and the check page).
std::string HtmlEscape(const std::string& text);
std::string JsonString(const std::string& text);

}  // namespace nv
