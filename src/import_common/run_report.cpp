#include "import_common/run_report.h"

#include <fstream>

#include "db/provider.h"
#include "db/query.h"
#include "db/sql_params.h"
#include "db/user_tables.h"

namespace nv {
namespace {

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw ELogWrite(file);
}

const char* LogLabel(RunLogKind kind) {
  switch (kind) {
    case RunLogKind::Refused: return "Abgewiesene Zeilen";
    case RunLogKind::Cut: return "Gekürzte Texte";
    case RunLogKind::Discarded: return "Verworfene Zeilen";
    case RunLogKind::Unresolved: return "Nicht zugeordnete Verweise";
    case RunLogKind::Warning: return "Warnungen";
    case RunLogKind::Count: break;
  }
  return "";
}

const char* LogCounts(RunLogKind kind) {
  switch (kind) {
    case RunLogKind::Refused: return "refused";
    case RunLogKind::Cut: return "cut";
    case RunLogKind::Discarded: return "discarded";
    case RunLogKind::Unresolved: return "unresolved";
    case RunLogKind::Warning: return "unreadable";
    case RunLogKind::Count: break;
  }
  return "";
}

}  // namespace

std::map<std::string, int64_t> CountTargetTables(TRQDBProvider& db) {
  std::map<std::string, int64_t> counts;
  for (const auto& t : TargetUserTables(db)) {
    if (!IsSqlIdentifier(t)) continue;  // a name this program never writes to
    auto q = db.CreateQuery("SELECT COUNT(*) FROM " + t);
    q->Open();
    counts[t] = q->GetDataSet().Field(0).AsInteger();
  }
  return counts;
}

MigrationReportData BuildRunReport(const RunReportInput& in) {
  MigrationReportData d;
  d.startedAt = in.startedAt;
  d.mode = in.header.mode;
  d.sources = {in.header.source};
  d.target = in.header.target;
  d.programVersion = in.programVersion;
  d.seconds = in.seconds;
  d.result = in.result;
  d.steps = in.steps;

  std::map<std::string, ReportTable> tables;
  if (in.logs) {
    for (const auto& [name, c] : in.logs->PerTable()) {
      ReportTable& t = tables[name];
      t.name = name;
      auto at = [&c](RunCount what) { return c[static_cast<size_t>(what)]; };
      t.inserted = at(RunCount::Inserted);
      t.updated = at(RunCount::Updated);
      t.refused = at(RunCount::Refused);
      t.discarded = at(RunCount::Discarded);
      t.unresolved = at(RunCount::Unresolved);
      t.cut = at(RunCount::Cut);
      t.unreadable = at(RunCount::Unreadable);
    }
  }
  // Tables the run touched or whose count changed.
  for (const auto& [name, after] : in.countsAfter) {
    const auto before = in.countsBefore.find(name);
    const bool changed = before == in.countsBefore.end() || before->second != after;
    if (!changed && !tables.count(name) && !in.deleted.count(name)) continue;
    tables[name].name = name;
  }
  for (auto& [name, t] : tables) {
    if (const auto it = in.countsBefore.find(name); it != in.countsBefore.end()) t.countBefore = it->second;
    if (const auto it = in.countsAfter.find(name); it != in.countsAfter.end()) t.countAfter = it->second;
    if (const auto it = in.deleted.find(name); it != in.deleted.end()) t.deleted = it->second;
    d.tables.push_back(t);
  }
  if (in.logs) {
    for (int k = 0; k < static_cast<int>(RunLogKind::Count); ++k) {
      const auto kind = static_cast<RunLogKind>(k);
      d.logs.push_back({LogLabel(kind), RunLogs::FileName(kind), in.logs->Entries(kind), LogCounts(kind)});
    }
  }
  d.outcome = RunHeadline(d);
  return d;
}

WrittenReport WriteRunReport(const std::filesystem::path& folder, const std::string& stamp,
                             MigrationReportData& report) {
  WrittenReport written;
  if (!report.result) report.result.emplace();
  const std::string base = "Migrationsbericht " + stamp;
  written.ofRun = folder / (base + ".html");
  for (int n = 2; std::filesystem::exists(written.ofRun); ++n)
    written.ofRun = folder / (base + " (" + std::to_string(n) + ").html");
  const std::string ownName = written.ofRun.filename().string();
  if (RunWroteRows(report)) {
    written.latest = folder / "Migrationsbericht.html";
    report.result->notes.push_back("Gespeichert als \"Migrationsbericht.html\" (der letzte Lauf, der Zeilen schrieb) "
                                   "und als \"" + ownName + "\".");
  } else {
    report.result->notes.push_back("Gespeichert als \"" + ownName +
                                   "\"; dieser Lauf hat nichts geschrieben, \"Migrationsbericht.html\" bleibt der "
                                   "Bericht des letzten Laufs, der Zeilen schrieb.");
  }
  const std::string page = MigrationReportHtml(report);
  WriteText(written.ofRun, page);
  if (!written.latest.empty()) WriteText(written.latest, page);
  return written;
}

void WriteReportJson(const std::filesystem::path& file, const MigrationReportData& report) {
  WriteText(file, MigrationReportJson(report));
}

}  // namespace nv
