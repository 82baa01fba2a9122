#include "cli/run_summary.h"

#include <string>

#include "import_common/run_logs.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/text_columns.h"

namespace nv {
namespace {

// Pads UTF-8 text to `width` characters (printf counts bytes).
std::string Pad(const std::string& utf8, size_t width, bool right) {
  return right ? PadLeft(utf8, width) : PadRight(utf8, width);
}

struct Column {
  RunCount count;
  const char* caption;
};
constexpr Column kColumns[] = {
    {RunCount::Inserted, "eingefügt"},  {RunCount::Updated, "geändert"},
    {RunCount::Refused, "abgewiesen"},  {RunCount::Discarded, "verworfen"},
    {RunCount::Unresolved, "nicht zugeordnet"}, {RunCount::Cut, "gekürzt"},
    {RunCount::Unreadable, "nicht lesbar"},
};

struct LogNote {
  RunLogKind kind;
  RunCount count;
  const char* text;  // %s: the count, then the file
};
constexpr LogNote kNotes[] = {
    {RunLogKind::Refused, RunCount::Refused, "%s Zeilen wurden von der Datenbank abgewiesen; sie stehen in %s\n"},
    {RunLogKind::Cut, RunCount::Cut, "%s Texte wurden auf die Spaltenbreite gekürzt; sie stehen in %s\n"},
    {RunLogKind::Discarded, RunCount::Discarded, "%s Zeilen wurden verworfen; sie stehen in %s\n"},
    {RunLogKind::Unresolved, RunCount::Unresolved, "%s Verweise wurden nicht gefunden; sie stehen in %s\n"},
    {RunLogKind::Warning, RunCount::Unreadable, "%s Werte waren nicht lesbar; sie stehen in %s\n"},
};

}  // namespace

void PrintRunSummary(std::FILE* out, const InvoicingImport& engine, const RunLogs& logs,
                     const std::vector<MailCounterLine>& mailLines) {
  std::fprintf(out, "\n%s %s %s %s\n", Pad("Quelle", 24, false).c_str(), Pad("Datensätze", 12, true).c_str(),
               Pad("bearbeitet", 12, true).c_str(), Pad("Sekunden", 10, true).c_str());
  for (const auto& s : engine.Statistics()) {
    const std::string total = s.total < 0 ? "-" : FormatThousands(s.total);
    std::fprintf(out, "%s %s %s %s\n", Pad(PanelCaption(s.panel), 24, false).c_str(), Pad(total, 12, true).c_str(),
                 Pad(FormatThousands(s.processed), 12, true).c_str(),
                 Pad(Format("%.2f", {s.seconds}), 10, true).c_str());
  }
  for (const auto& m : mailLines) {
    const std::string total = m.total < 0 ? "-" : FormatThousands(m.total);
    std::fprintf(out, "%s %s %s %s\n", Pad(PanelCaption(m.panel), 24, false).c_str(), Pad(total, 12, true).c_str(),
                 Pad(FormatThousands(m.processed), 12, true).c_str(),
                 Pad(Format("%.2f", {m.seconds}), 10, true).c_str());
  }

  std::string head = Pad("Tabelle", 20, false);
  for (const Column& c : kColumns) head += " " + Pad(c.caption, 12, true);
  std::fprintf(out, "\n%s\n", head.c_str());
  for (const auto& [table, counts] : logs.PerTable()) {
    std::string line = Pad(Cp1252ToUtf8(table), 20, false);
    for (const Column& c : kColumns)
      line += " " + Pad(FormatThousands(counts[static_cast<size_t>(c.count)]), 12, true);
    std::fprintf(out, "%s\n", line.c_str());
  }

  // Only logs that received entries in this run, and still hold them, are named.
  bool first = true;
  for (const LogNote& n : kNotes) {
    const int64_t total = logs.Total(n.count);
    if (total == 0 || logs.Entries(n.kind) == 0 || !logs.Intact(n.kind)) continue;
    if (first) std::fputc('\n', out);
    first = false;
    std::fprintf(out, n.text, FormatThousands(total).c_str(), logs.PathOf(n.kind).c_str());
  }
  const int64_t warnings = logs.Entries(RunLogKind::Warning) - logs.Total(RunCount::Unreadable);
  if (warnings > 0 && logs.Intact(RunLogKind::Warning)) {
    if (first) std::fputc('\n', out);
    std::fprintf(out, "%s weitere Warnungen stehen in %s\n", FormatThousands(warnings).c_str(),
                 logs.PathOf(RunLogKind::Warning).c_str());
  }
}

}  // namespace nv
