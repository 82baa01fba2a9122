#include "cli/run_summary.h"

#include <set>
#include <string>

#include "db/reject_log.h"
#include "platform/delphi_format.h"

namespace nv {

void PrintRunSummary(std::FILE* out, const InvoicingImport& engine, const RejectLogFile& applied,
                     const std::vector<MailCounterLine>& mailLines) {
  std::fprintf(out, "\n%-24s %12s %12s %10s\n", "Quelle", "Datensätze", "bearbeitet", "Sekunden");
  for (const auto& s : engine.Statistics()) {
    const std::string total = s.total < 0 ? "-" : FormatThousands(s.total);
    std::fprintf(out, "%-24s %12s %12s %10s\n", PanelCaption(s.panel), total.c_str(),
                 FormatThousands(s.processed).c_str(), Format("%.2f", {s.seconds}).c_str());
  }
  for (const auto& m : mailLines) {
    const std::string total = m.total < 0 ? "-" : FormatThousands(m.total);
    std::fprintf(out, "%-24s %12s %12s %10s\n", PanelCaption(m.panel), total.c_str(),
                 FormatThousands(m.processed).c_str(), "-");
  }
  std::set<std::string> tables;
  for (const auto& [t, n] : applied.WrittenPerTable()) tables.insert(t);
  for (const auto& [t, n] : applied.PerTable()) tables.insert(t);
  std::fprintf(out, "\n%-24s %12s %12s\n", "Zieltabelle", "geschrieben", "abgewiesen");
  for (const auto& t : tables) {
    const auto w = applied.WrittenPerTable().find(t);
    const auto r = applied.PerTable().find(t);
    std::fprintf(out, "%-24s %12s %12s\n", t.c_str(),
                 FormatThousands(w == applied.WrittenPerTable().end() ? 0 : w->second).c_str(),
                 FormatThousands(r == applied.PerTable().end() ? 0 : r->second).c_str());
  }
  if (applied.Total() > 0)
    std::fprintf(out, "\n%d Zeilen wurden von der Datenbank abgewiesen; sie stehen in %s\n", applied.Total(),
                 applied.path().c_str());
}

}  // namespace nv
