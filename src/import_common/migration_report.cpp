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
    ".ok{color:#176117}.bad{color:#a40000;font-weight:bold}.warn{color:#8a5a00}"
    "dl{display:grid;grid-template-columns:max-content auto;gap:2px 12px}dt{font-weight:bold}dd{margin:0}";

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
  h += "<h1>" + HtmlEscape(d.title) + "</h1>\n<dl>";
  auto item = [&h](const std::string& label, const std::string& value) {
    h += "<dt>" + HtmlEscape(label) + "</dt><dd>" + HtmlEscape(value) + "</dd>";
  };
  item("Datum", d.startedAt);
  item("Importart", d.mode);
  for (const auto& s : d.sources) item("Quelle", s);
  item("Ziel", d.target);
  item("Programmversion", d.programVersion);
  if (d.seconds > 0) item("Dauer", Fixed(d.seconds, 1) + " s");
  if (!d.outcome.empty()) item("Ergebnis", d.outcome);
  if (!d.backup.empty()) item("Sicherung vorher", d.backup);
  if (!d.restoreCommand.empty()) item("Zurück zum Stand vorher", d.restoreCommand);
  if (!d.verdict.empty()) item("Urteil", d.verdict);
  h += "</dl>\n";

  if (!d.findings.empty()) {
    h += "<h2>Befunde</h2>\n<table><tr><th>Stufe</th><th>Wo</th><th>Befund</th></tr>\n";
    for (const auto& f : d.findings) {
      const char* level = f.level == ReportFinding::Level::Blocker ? "Fehler"
                          : f.level == ReportFinding::Level::Warning ? "Warnung"
                                                                     : "Hinweis";
      const char* cls = f.level == ReportFinding::Level::Blocker ? "bad"
                        : f.level == ReportFinding::Level::Warning ? "warn"
                                                                   : "ok";
      h += std::string("<tr><td class=\"") + cls + "\">" + level + "</td><td>" + HtmlEscape(f.where) + "</td><td>" +
           HtmlEscape(f.text) + "</td></tr>\n";
    }
    h += "</table>\n";
  }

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

  if (!d.tables.empty()) {
    h += "<h2>Zieltabellen</h2>\n<table><tr><th>Tabelle</th><th>eingefügt</th><th>geändert</th><th>abgewiesen</th>"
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
    h += "</table>\n";
  }

  if (!d.logs.empty()) {
    h += "<h2>Protokolle</h2>\n<ul>\n";
    for (const auto& l : d.logs) {
      h += "<li><a href=\"" + HtmlEscape(l.file) + "\">" + HtmlEscape(l.label) + "</a> (" + Num(l.entries) +
           (l.entries == 1 ? " Eintrag" : " Einträge") + ")</li>\n";
    }
    h += "</ul>\n";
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
  j += "  \"outcome\": " + JsonString(d.outcome) + ",\n";
  if (!d.backup.empty()) j += "  \"backup\": " + JsonString(d.backup) + ",\n";
  if (!d.restoreCommand.empty()) j += "  \"restoreCommand\": " + JsonString(d.restoreCommand) + ",\n";
  if (!d.verdict.empty()) j += "  \"verdict\": " + JsonString(d.verdict) + ",\n";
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
         ", \"text\": " + JsonString(f.text) + "}";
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
