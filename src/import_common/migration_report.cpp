#include "import_common/migration_report.h"

#include <algorithm>
#include <cstdio>

namespace nv {
namespace {

std::string Num(int64_t n) {
  // Thousands with a dot, as the counters show them.
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return n < 0 ? "-" + out : out;
}

std::string Fixed(double v, int places) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  std::string s = buf;
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::string JsonNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

std::string Rate(int64_t rows, double seconds) {
  if (seconds <= 0) return "";
  return Num(static_cast<int64_t>(rows / seconds + 0.5));
}

const char* const kStyle =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:14px;margin:24px;color:#222}"
    "h1{font-size:22px}h2{font-size:17px;margin-top:28px}"
    "table{border-collapse:collapse}th,td{border:1px solid #bbb;padding:3px 8px;white-space:nowrap}"
    "th{background:#eee;text-align:left}td.n{text-align:right}"
    "table.findings{width:100%;max-width:1250px}table.findings td{vertical-align:top}"
    "table.findings td.text,table.findings td.what{white-space:normal;overflow-wrap:anywhere}"
    "table.findings td.what{width:30%}"
    "details{margin-top:12px}summary{cursor:pointer;font-weight:bold}"
    ".ok{color:#176117}.bad{color:#a40000;font-weight:bold}.warn{color:#8a5a00}"
    "dl{display:grid;grid-template-columns:max-content auto;gap:2px 12px}dt{font-weight:bold}dd{margin:0}"
    ".headline{border-left:8px solid;padding:10px 16px;margin:16px 0 20px;max-width:1100px}"
    ".headline p{font-size:19px;font-weight:bold;margin:0 0 4px}.headline ul{margin:6px 0 0;padding-left:20px}"
    ".headline li{overflow-wrap:anywhere}"
    ".headline.done{border-color:#2e7d32;background:#e8f5e9}.headline.findings{border-color:#b26a00;background:#fff4e0}"
    ".headline.failed,.headline.stopped{border-color:#b00020;background:#fdecee}"
    ".headline.declined{border-color:#777;background:#f0f0f0}";

// A count in the dative as the headline names it ("mit 2 abgewiesenen Zeilen").
// The nominative names them in a list ("2 abgewiesene Zeilen").
struct CountWords {
  const char* one;
  const char* many;
  const char* oneNominative;
  const char* manyNominative;
  const char* log;  // the ReportLog::counts it links to
};
constexpr CountWords kRefusedWords{"abgewiesenen Zeile", "abgewiesenen Zeilen", "abgewiesene Zeile",
                                   "abgewiesene Zeilen", "refused"};
constexpr CountWords kDiscardedWords{"verworfenen Zeile", "verworfenen Zeilen", "verworfene Zeile",
                                     "verworfene Zeilen", "discarded"};
constexpr CountWords kUnresolvedWords{"nicht zugeordneten Verweis", "nicht zugeordneten Verweisen",
                                      "nicht zugeordneter Verweis", "nicht zugeordnete Verweise", "unresolved"};
constexpr CountWords kCutWords{"gekürzten Text", "gekürzten Texten", "gekürzter Text", "gekürzte Texte", "cut"};
constexpr CountWords kUnreadableWords{"nicht lesbaren Wert", "nicht lesbaren Werten", "nicht lesbarer Wert",
                                      "nicht lesbare Werte", "unreadable"};

struct NamedCount {
  int64_t n;
  const CountWords& words;
};

std::vector<NamedCount> NonZeroCounts(const RunTotals& t) {
  std::vector<NamedCount> counts;
  for (const NamedCount& c : {NamedCount{t.refused, kRefusedWords}, NamedCount{t.discarded, kDiscardedWords},
                              NamedCount{t.unresolved, kUnresolvedWords}, NamedCount{t.cut, kCutWords},
                              NamedCount{t.unreadable, kUnreadableWords}})
    if (c.n > 0) counts.push_back(c);
  return counts;
}

// "a, b und c"
std::string Enumerate(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " und " : ", ";
    out += parts[i];
  }
  return out;
}

const char* KindHeadline(RunResult::Kind kind) {
  switch (kind) {
    case RunResult::Kind::Declined: return "Nicht gestartet (Frage verneint)";
    case RunResult::Kind::Failed: return "Mit Fehler beendet";
    case RunResult::Kind::Stopped: return "Durch ein Signal beendet";
    case RunResult::Kind::Done: break;
  }
  return "Abgeschlossen";
}

std::string Cell(int64_t n, bool flagNonZero = false) {
  const std::string cls = flagNonZero && n > 0 ? "n bad" : "n";
  return "<td class=\"" + cls + "\">" + Num(n) + "</td>";
}

std::string TimeBars(const std::vector<ReportStep>& steps) {
  double longest = 0;
  for (const auto& s : steps) longest = std::max(longest, s.seconds);
  if (steps.empty() || longest <= 0) return "";
  const int rowHeight = 22, labelWidth = 190, barWidth = 420;
  const int height = rowHeight * static_cast<int>(steps.size()) + 4;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(labelWidth + barWidth + 90) +
                    "\" height=\"" + std::to_string(height) + "\" role=\"img\" aria-label=\"Zeit je Schritt\">";
  int y = 2;
  for (const auto& s : steps) {
    const int w = std::max(1, static_cast<int>(barWidth * s.seconds / longest + 0.5));
    svg += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\" font-size=\"13\">" + HtmlEscape(s.name) + "</text>";
    svg += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
           std::to_string(w) + "\" height=\"15\" fill=\"#3b6ea8\"/>";
    svg += "<text x=\"" + std::to_string(labelWidth + w + 6) + "\" y=\"" + std::to_string(y + 15) +
           "\" font-size=\"12\">" + Fixed(s.seconds, 2) + " s</text>";
    y += rowHeight;
  }
  return svg + "</svg>";
}

}  // namespace

std::optional<int64_t> ReportTable::ExpectedAfter() const {
  if (!countBefore) return std::nullopt;
  return *countBefore - deleted + inserted;
}

std::string ReportTable::Verdict() const {
  if (!countAfter) return "";
  const auto expected = ExpectedAfter();
  if (!expected) return "";
  return *expected == *countAfter ? "stimmt" : "weicht ab";
}

std::vector<ReportFinding> BySeverity(std::vector<ReportFinding> findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const ReportFinding& a, const ReportFinding& b) { return a.level > b.level; });
  return findings;
}

std::string SeverityCounts(const std::vector<ReportFinding>& findings) {
  int64_t blockers = 0, warnings = 0, hints = 0;
  for (const auto& f : findings) {
    if (f.level == ReportFinding::Level::Blocker) ++blockers;
    else if (f.level == ReportFinding::Level::Warning) ++warnings;
    else ++hints;
  }
  return Num(blockers) + " Fehler, " + Num(warnings) + (warnings == 1 ? " Warnung, " : " Warnungen, ") + Num(hints) +
         (hints == 1 ? " Hinweis" : " Hinweise");
}

RunTotals TotalsOf(const MigrationReportData& d) {
  RunTotals t;
  for (const auto& table : d.tables) {
    t.written += table.inserted + table.updated;
    if (table.inserted + table.updated > 0) ++t.tables;
    t.deleted += table.deleted;
    t.refused += table.refused;
    t.discarded += table.discarded;
    t.unresolved += table.unresolved;
    t.cut += table.cut;
    t.unreadable += table.unreadable;
  }
  return t;
}

bool RunWroteRows(const MigrationReportData& d) {
  const RunTotals t = TotalsOf(d);
  if (t.written > 0 || t.deleted > 0) return true;
  for (const auto& table : d.tables)
    if (table.countBefore && table.countAfter && *table.countBefore != *table.countAfter) return true;
  return false;
}

const char* RunResultCode(const MigrationReportData& d) {
  if (!d.result) return "";
  switch (d.result->kind) {
    case RunResult::Kind::Declined: return "declined";
    case RunResult::Kind::Failed: return "failed";
    case RunResult::Kind::Stopped: return "stopped";
    case RunResult::Kind::Done: break;
  }
  return NonZeroCounts(TotalsOf(d)).empty() ? "done" : "doneWithFindings";
}

namespace {

// Where the run ended, for the headline's text and lines.
std::string WhereItEnded(const RunResult& r) {
  std::vector<std::string> parts;
  if (!r.step.empty()) parts.push_back("Schritt " + r.step);
  if (!r.key.empty()) parts.push_back("Datensatz " + r.key);
  return parts.empty() ? std::string() : parts.size() == 1 ? parts[0] : parts[0] + ", " + parts[1];
}

std::string WrittenText(const RunTotals& t) {
  std::string text = t.written == 0 ? std::string("Bis dahin wurde nichts geschrieben")
                                    : "Bis dahin geschrieben: " + Num(t.written) + (t.written == 1 ? " Zeile" : " Zeilen") +
                                          " in " + Num(t.tables) + (t.tables == 1 ? " Tabelle" : " Tabellen");
  if (t.deleted > 0) text += ", gelöscht: " + Num(t.deleted) + (t.deleted == 1 ? " Zeile" : " Zeilen");
  return text + (t.written + t.deleted > 0 ? "; das bleibt in der Datenbank." : ".");
}

std::string CountText(const NamedCount& c) { return Num(c.n) + " " + (c.n == 1 ? c.words.one : c.words.many); }

// The count linked to the log that lists it.
std::string LinkedCount(const MigrationReportData& d, const NamedCount& c, bool nominative) {
  const std::string text = Num(c.n) + " " +
                           (nominative ? (c.n == 1 ? c.words.oneNominative : c.words.manyNominative)
                                       : (c.n == 1 ? c.words.one : c.words.many));
  for (const auto& l : d.logs)
    if (l.counts == c.words.log) return "<a href=\"" + HtmlEscape(l.file) + "\">" + HtmlEscape(text) + "</a>";
  return HtmlEscape(text);
}

std::string HeadlineHtml(const MigrationReportData& d) {
  const RunResult& r = *d.result;
  const RunTotals totals = TotalsOf(d);
  const std::string code = RunResultCode(d);
  const std::string cls = code == "doneWithFindings" ? "findings" : code;
  const auto counts = NonZeroCounts(totals);
  const bool ended = r.kind == RunResult::Kind::Failed || r.kind == RunResult::Kind::Stopped;
  std::string h = "<div class=\"headline " + cls + "\" id=\"ergebnis\"><p>" + HtmlEscape(KindHeadline(r.kind));
  std::vector<std::string> linked;
  for (const auto& c : counts) linked.push_back(LinkedCount(d, c, ended));
  if (r.kind == RunResult::Kind::Done && !linked.empty()) h += " mit " + Enumerate(linked);
  h += "</p>\n<ul>";
  auto line = [&h](const std::string& html) { h += "<li>" + html + "</li>"; };
  if (r.kind == RunResult::Kind::Failed && !r.error.empty()) line("Fehler: " + HtmlEscape(r.error));
  if (ended) {
    if (!r.step.empty()) line("Schritt: " + HtmlEscape(r.step));
    if (!r.key.empty()) line("Datensatz: " + HtmlEscape(r.key));
    line(HtmlEscape(WrittenText(totals)));
    if (!linked.empty()) line("Protokolliert: " + Enumerate(linked));
  }
  for (const auto& note : r.notes) line(HtmlEscape(note));
  std::vector<std::string> sections;
  if (!d.tables.empty()) sections.push_back("<a href=\"#zieltabellen\">Zieltabellen</a>");
  if (!d.logs.empty()) sections.push_back("<a href=\"#protokolle\">Protokolle</a>");
  if (!sections.empty()) line("Je Tabelle und Protokoll: " + Enumerate(sections));
  return h + "</ul></div>\n";
}

const char* LevelText(ReportFinding::Level level) {
  return level == ReportFinding::Level::Blocker ? "Fehler" : level == ReportFinding::Level::Warning ? "Warnung" : "Hinweis";
}

std::string FindingRows(const std::vector<ReportFinding>& findings) {
  std::string h = "<table class=\"findings\"><tr><th>Stufe</th><th>Wo</th><th>Befund</th><th>Was tun</th></tr>\n";
  for (const auto& f : findings) {
    const char* cls = f.level == ReportFinding::Level::Blocker ? "bad"
                      : f.level == ReportFinding::Level::Warning ? "warn"
                                                                 : "ok";
    h += std::string("<tr><td class=\"") + cls + "\">" + LevelText(f.level) + "</td><td>" + HtmlEscape(f.where) +
         "</td><td class=\"text\">" + HtmlEscape(f.text) + "</td><td class=\"what\">" + HtmlEscape(f.action) + "</td></tr>\n";
  }
  return h + "</table>\n";
}

// Blockers and warnings open, the hints folded below them.
std::string FindingsHtml(const std::vector<ReportFinding>& all) {
  std::vector<ReportFinding> open, hints;
  for (auto& f : BySeverity(all)) (f.level == ReportFinding::Level::Info ? hints : open).push_back(f);
  std::string h = "<section id=\"befunde\"><h2>Befunde</h2>\n";
  if (!open.empty()) h += FindingRows(open);
  if (!hints.empty())
    h += "<details><summary>" + Num(static_cast<int64_t>(hints.size())) +
         (hints.size() == 1 ? " Hinweis" : " Hinweise") + " (gelesene Tabellen, Zähler der Zieldatenbank)</summary>\n" +
         FindingRows(hints) + "</details>\n";
  return h + "</section>\n";
}

std::string VerdictHtml(const MigrationReportData& d) {
  bool blocked = false, warned = false;
  for (const auto& f : d.findings) {
    blocked = blocked || f.level == ReportFinding::Level::Blocker;
    warned = warned || f.level == ReportFinding::Level::Warning;
  }
  const char* cls = blocked ? "failed" : warned ? "findings" : "done";
  std::string h = std::string("<div class=\"headline ") + cls + "\" id=\"ergebnis\"><p>" + HtmlEscape(d.verdict) +
                  "</p>\n<ul><li>" + HtmlEscape(SeverityCounts(d.findings)) + "</li>";
  if (blocked) h += "<li>Ein Import würde an den Fehlern scheitern: erst beheben, dann neu prüfen.</li>";
  if (!d.findings.empty()) h += "<li><a href=\"#befunde\">Befunde</a></li>";
  return h + "</ul></div>\n";
}

// What the target holds before a run: only the tables with rows.
std::string TargetRowsHtml(const std::vector<ReportTable>& tables) {
  std::vector<const ReportTable*> filled;
  for (const auto& t : tables)
    if (t.countBefore && *t.countBefore > 0) filled.push_back(&t);
  const int64_t empty = static_cast<int64_t>(tables.size() - filled.size());
  std::string h = "<section id=\"zieltabellen\"><h2>Zieldatenbank</h2>\n";
  if (filled.empty())
    return h + "<p>Die " + Num(empty) + " geprüften Tabellen sind leer.</p></section>\n";
  h += "<table><tr><th>Tabelle</th><th>Zeilen</th></tr>\n";
  for (const auto* t : filled) h += "<tr><td>" + HtmlEscape(t->name) + "</td>" + Cell(*t->countBefore) + "</tr>\n";
  h += "</table>\n";
  if (empty > 0) h += "<p>Die " + Num(empty) + (empty == 1 ? " weitere geprüfte Tabelle ist leer." : " weiteren geprüften Tabellen sind leer.") + "</p>\n";
  return h + "</section>\n";
}

}  // namespace

std::string RunHeadline(const MigrationReportData& d) {
  if (!d.result) return d.outcome;
  const RunResult& r = *d.result;
  std::string text = KindHeadline(r.kind);
  if (r.kind == RunResult::Kind::Failed && !r.error.empty()) text += ": " + r.error;
  if (r.kind == RunResult::Kind::Failed || r.kind == RunResult::Kind::Stopped) {
    if (const std::string where = WhereItEnded(r); !where.empty()) text += " – " + where;
    return text;
  }
  if (r.kind == RunResult::Kind::Done) {
    std::vector<std::string> parts;
    for (const auto& c : NonZeroCounts(TotalsOf(d))) parts.push_back(CountText(c));
    if (!parts.empty()) text += " mit " + Enumerate(parts);
  }
  return text;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

std::string MigrationReportHtml(const MigrationReportData& d) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(d.title) +
                  "</title><style>" + kStyle + "</style></head><body>\n";
  h += "<h1>" + HtmlEscape(d.title) + "</h1>\n";
  if (d.result) h += HeadlineHtml(d);
  if (!d.verdict.empty()) h += VerdictHtml(d);
  h += "<dl>";
  auto item = [&h](const std::string& label, const std::string& value) {
    h += "<dt>" + HtmlEscape(label) + "</dt><dd>" + HtmlEscape(value) + "</dd>";
  };
  item("Datum", d.startedAt);
  item("Importart", d.mode);
  for (const auto& s : d.sources) item("Quelle", s);
  item("Ziel", d.target);
  item("Programmversion", d.programVersion);
  if (d.seconds > 0) item("Dauer", Fixed(d.seconds, 1) + " s");
  // Runs and checks say how they ended in their headline.
  if (!d.outcome.empty() && !d.result && d.verdict.empty()) item("Ergebnis", d.outcome);
  if (!d.backup.empty()) item("Sicherung vorher", d.backup);
  if (!d.restoreCommand.empty()) item("Zurück zum Stand vorher", d.restoreCommand);
  h += "</dl>\n";

  if (!d.findings.empty()) h += FindingsHtml(d.findings);

  if (!d.steps.empty()) {
    h += "<h2>Schritte</h2>\n<table><tr><th>Quelle</th><th>Datensätze</th><th>bearbeitet</th><th>Sekunden</th>"
         "<th>je Sekunde</th></tr>\n";
    for (const auto& s : d.steps) {
      h += "<tr><td>" + HtmlEscape(s.name) + "</td><td class=\"n\">" +
           (s.sourceRecords < 0 ? std::string("-") : Num(s.sourceRecords)) + "</td>" + Cell(s.processed) +
           "<td class=\"n\">" + Fixed(s.seconds, 2) + "</td><td class=\"n\">" + Rate(s.processed, s.seconds) +
           "</td></tr>\n";
    }
    h += "</table>\n<h2>Wohin die Zeit ging</h2>\n" + TimeBars(d.steps) + "\n";
  }

  if (!d.tables.empty() && !d.verdict.empty()) {
    h += TargetRowsHtml(d.tables);
  } else if (!d.tables.empty()) {
    h += "<section id=\"zieltabellen\"><h2>Zieltabellen</h2>\n<table><tr><th>Tabelle</th><th>eingefügt</th><th>geändert</th><th>abgewiesen</th>"
         "<th>verworfen</th><th>nicht zugeordnet</th><th>gekürzt</th><th>nicht lesbar</th><th>vorher</th>"
         "<th>gelöscht</th><th>nachher</th><th>Abgleich</th></tr>\n";
    for (const auto& t : d.tables) {
      const std::string verdict = t.Verdict();
      const char* cls = verdict == "stimmt" ? "ok" : verdict.empty() ? "" : "bad";
      auto opt = [](const std::optional<int64_t>& v) {
        return "<td class=\"n\">" + (v ? Num(*v) : std::string("-")) + "</td>";
      };
      h += "<tr><td>" + HtmlEscape(t.name) + "</td>" + Cell(t.inserted) + Cell(t.updated) + Cell(t.refused, true) +
           Cell(t.discarded, true) + Cell(t.unresolved, true) + Cell(t.cut, true) + Cell(t.unreadable, true) +
           opt(t.countBefore) + Cell(t.deleted) + opt(t.countAfter) + "<td class=\"" + cls + "\">" +
           HtmlEscape(verdict) + "</td></tr>\n";
    }
    h += "</table></section>\n";
  }

  if (!d.logs.empty()) {
    h += "<section id=\"protokolle\"><h2>Protokolle</h2>\n<ul>\n";
    for (const auto& l : d.logs) {
      h += "<li><a href=\"" + HtmlEscape(l.file) + "\">" + HtmlEscape(l.label) + "</a> (" + Num(l.entries) +
           (l.entries == 1 ? " Eintrag" : " Einträge") + ")</li>\n";
    }
    h += "</ul></section>\n";
  }
  return h + "</body></html>\n";
}

std::string MigrationReportJson(const MigrationReportData& d) {
  std::string j = "{\n";
  j += "  \"title\": " + JsonString(d.title) + ",\n";
  j += "  \"startedAt\": " + JsonString(d.startedAt) + ",\n";
  j += "  \"mode\": " + JsonString(d.mode) + ",\n";
  j += "  \"sources\": [";
  for (size_t i = 0; i < d.sources.size(); ++i) j += (i ? ", " : "") + JsonString(d.sources[i]);
  j += "],\n";
  j += "  \"target\": " + JsonString(d.target) + ",\n";
  j += "  \"programVersion\": " + JsonString(d.programVersion) + ",\n";
  j += "  \"seconds\": " + JsonNumber(d.seconds) + ",\n";
  j += "  \"outcome\": " + JsonString(RunHeadline(d)) + ",\n";
  if (!d.backup.empty()) j += "  \"backup\": " + JsonString(d.backup) + ",\n";
  if (!d.restoreCommand.empty()) j += "  \"restoreCommand\": " + JsonString(d.restoreCommand) + ",\n";
  if (!d.verdict.empty()) j += "  \"verdict\": " + JsonString(d.verdict) + ",\n";
  if (d.result) {
    const RunResult& r = *d.result;
    const RunTotals t = TotalsOf(d);
    j += "  \"result\": {\"code\": " + JsonString(RunResultCode(d)) + ", \"headline\": " + JsonString(RunHeadline(d)) +
         ", \"error\": " + JsonString(r.error) + ", \"step\": " + JsonString(r.step) + ", \"key\": " + JsonString(r.key) +
         ", \"written\": " + std::to_string(t.written) + ", \"deleted\": " + std::to_string(t.deleted) +
         ", \"refused\": " + std::to_string(t.refused) + ", \"discarded\": " + std::to_string(t.discarded) +
         ", \"unresolved\": " + std::to_string(t.unresolved) + ", \"cut\": " + std::to_string(t.cut) +
         ", \"unreadable\": " + std::to_string(t.unreadable) + ", \"notes\": [";
    for (size_t i = 0; i < r.notes.size(); ++i) j += (i ? ", " : "") + JsonString(r.notes[i]);
    j += "]},\n";
  }
  j += "  \"steps\": [";
  for (size_t i = 0; i < d.steps.size(); ++i) {
    const auto& s = d.steps[i];
    j += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(s.name) +
         ", \"sourceRecords\": " + std::to_string(s.sourceRecords) + ", \"processed\": " + std::to_string(s.processed) +
         ", \"seconds\": " + JsonNumber(s.seconds) + "}";
  }
  j += d.steps.empty() ? "],\n" : "\n  ],\n";
  j += "  \"tables\": [";
  for (size_t i = 0; i < d.tables.size(); ++i) {
    const auto& t = d.tables[i];
    auto opt = [](const std::optional<int64_t>& v) { return v ? std::to_string(*v) : std::string("null"); };
    j += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(t.name) +
         ", \"inserted\": " + std::to_string(t.inserted) + ", \"updated\": " + std::to_string(t.updated) +
         ", \"refused\": " + std::to_string(t.refused) + ", \"discarded\": " + std::to_string(t.discarded) +
         ", \"unresolved\": " + std::to_string(t.unresolved) + ", \"cut\": " + std::to_string(t.cut) +
         ", \"unreadable\": " + std::to_string(t.unreadable) + ", \"countBefore\": " + opt(t.countBefore) +
         ", \"deleted\": " + std::to_string(t.deleted) + ", \"countAfter\": " + opt(t.countAfter) +
         ", \"matches\": " + (t.Verdict().empty() ? "null" : t.Verdict() == "stimmt" ? "true" : "false") + "}";
  }
  j += d.tables.empty() ? "],\n" : "\n  ],\n";
  j += "  \"findings\": [";
  for (size_t i = 0; i < d.findings.size(); ++i) {
    const auto& f = d.findings[i];
    const char* level = f.level == ReportFinding::Level::Blocker ? "blocker"
                        : f.level == ReportFinding::Level::Warning ? "warning"
                                                                   : "info";
    j += std::string(i ? "," : "") + "\n    {\"level\": \"" + level + "\", \"where\": " + JsonString(f.where) +
         ", \"text\": " + JsonString(f.text) + ", \"action\": " + JsonString(f.action) + "}";
  }
  j += d.findings.empty() ? "],\n" : "\n  ],\n";
  j += "  \"logs\": [";
  for (size_t i = 0; i < d.logs.size(); ++i) {
    const auto& l = d.logs[i];
    j += std::string(i ? "," : "") + "\n    {\"label\": " + JsonString(l.label) + ", \"file\": " + JsonString(l.file) +
         ", \"entries\": " + std::to_string(l.entries) + "}";
  }
  j += d.logs.empty() ? "]\n" : "\n  ]\n";
  return j + "}\n";
}

}  // namespace nv
