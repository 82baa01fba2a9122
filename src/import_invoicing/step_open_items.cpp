// "ImportOP": open items of sales ("Offpos.db") and purchases ("OffPosBe.db")
// into OFFPOS, with the dunning level of each sales item; "ImportUmsatz":
// payments received ("Umsatz.db") and paid ("UmsatzBe.db") into UMSATZ. Both
// keep a row only when the document it belongs to was imported, and match it
// against documents of its own kind only.
#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/calendar_columns.h"
#include "import_invoicing/invoicing_import.h"
#include "paradox/paradox_error.h"
#include "platform/windows_paths.h"

namespace nv {

struct InvoicingImport::LedgerKind {
  const char* art;  // "A" sales, "B" purchases
  const char* file;
  Panel panel, totalPanel;
  bool openItems;  // OFFPOS; otherwise UMSATZ
};

// Every 100 source rows with a document number the pending rows are written
// and emptied, so memory stays bounded; the count runs on from the sales kind
// into the purchase kind.
void InvoicingImport::ImportLedgerKind(const LedgerKind& kind, paradox::Table& source, TRQClientDataSet& target,
                                       int64_t& count) {
  const bool sales = kind.art[0] == 'A';
  const char* table = kind.openItems ? "OFFPOS" : "UMSATZ";
  StartCounter(kind.panel, kind.totalPanel, source.RecordCount());
  paradox::Field& auftragnr = source.FieldByName("Auftragnr");
  paradox::Field& kundennr = source.FieldByName("Kundennr");
  std::vector<paradox::Field*> dunningDates;  // MahnDatum5 ... MahnDatum1
  if (kind.openItems && sales)
    for (int n = 5; n >= 1; --n) dunningDates.push_back(&source.FieldByName("MahnDatum" + std::to_string(n)));
  const char* dateColumn = kind.openItems ? "DATUM" : "ZAHLDATUM";
  const char* const calendarColumns[4] = {kind.openItems ? "JAHR" : "ZAHLJAHR", kind.openItems ? "MONAT" : "ZAHLMONAT",
                                          kind.openItems ? "WOCHE" : "ZAHLWOCHE",
                                          kind.openItems ? "QUARTAL" : "ZAHLQUARTAL"};

  int64_t record = 0;
  for (source.First(); !source.Eof(); source.Next()) {
    ++record;
    StepCounter();
    const std::string nrAsRead = auftragnr.AsString();
    const std::string nr = Trim(nrAsRead);
    if (nr.empty()) {
      Logs().Discarded(table, std::string(kind.file) + ", Satz " + std::to_string(record), "ohne Belegnummer");
      continue;
    }
    ImportKeyProgress("    " + nrAsRead);

    int key = 0;
    if (kind.openItems) {
      AppendWithLfdnr(target);
      key = static_cast<int>(target.FieldByName("LFDNR").AsInteger());
      CopyFields(source, target);
    } else {
      target.Append();
      CopyFields(source, target);
      key = sgenLfdnr.NextValue();
    }
    // The drawn key stays, whatever the old table holds in a field "Lfdnr".
    target.FieldByName("LFDNR").SetAsInteger(key);
    target.FieldByName("ART").SetAsString(kind.art);
    DataField& date = target.FieldByName(dateColumn);
    const CalendarColumns c = CalendarColumnsOf(date.IsNull() ? 0.0 : date.AsDateTime());
    target.FieldByName(calendarColumns[0]).SetAsInteger(c.jahr);
    target.FieldByName(calendarColumns[1]).SetAsInteger(c.monat);
    target.FieldByName(calendarColumns[2]).SetAsInteger(c.woche);
    target.FieldByName(calendarColumns[3]).SetAsInteger(c.quartal);

    const std::string partnerNr = kundennr.AsString();
    bool partnerUnresolved = false;
    if (!partnerNr.empty()) {
      if (const int partner = sales ? KundeLfdnr(partnerNr) : LieferantLfdnr(partnerNr))
        target.FieldByName("KUNDENLFDNR").SetAsInteger(partner);
      else
        partnerUnresolved = true;
    }

    const int document = sales ? AuftragLfdnr(nr) : BestellungLfdnr(nr);
    if (document == 0) {
      target.Cancel();
      Logs().Unresolved(table, nr, "Auftragnr", nr);
    } else {
      target.FieldByName("AUFTRAGLFDNR").SetAsInteger(document);
      // Named only for rows that are kept; a row without its document is
      // named for that.
      if (partnerUnresolved) Logs().Unresolved(table, nr, "Kundennr", partnerNr);
      if (kind.openItems) {
        DataField& bad = target.FieldByName("UNEINBRINGLICH");
        bad.SetAsString(!bad.IsNull() && bad.AsString() == "J" ? "J" : "N");
        if (sales) {
          int level = 0;
          // A dunning date that cannot be read counts as none; CopyFields
          // named it with its column.
          const auto given = [](const paradox::Field& f) {
            try {
              return !f.AsString().empty();
            } catch (const paradox::ParadoxValueError&) {
              return false;
            }
          };
          for (size_t i = 0; i < dunningDates.size() && level == 0; ++i)
            if (given(*dunningDates[i])) level = 5 - static_cast<int>(i);
          target.FieldByName("MAHNSTUFE").SetAsInteger(level);
        }
      }
      target.Post();
    }

    if (++count % 100 == 0) {
      if (kind.openItems) {
        target.ApplyUpdates();
        target.EmptyDataSet();
        ProcessMessages();
      } else {
        ProcessMessages();
        target.ApplyUpdates();
        target.EmptyDataSet();
      }
    }
  }
  target.ApplyUpdates();
  target.EmptyDataSet();
}

void InvoicingImport::ImportOP() {
  ActiveProcedure = "ImportOP";
  ImportKeyProgress("");
  if (settings_.importMode != 1 && settings_.importMode != 17) return;

  // A missing "Offpos.db" stops the step before anything is deleted.
  static const LedgerKind kinds[2] = {
      {"A", "Offpos.db", Panel::panOPAtr, Panel::panOPAtrAnz, true},
      {"B", "OffPosBe.db", Panel::panOPBst, Panel::panOPBstAnz, true},
  };
  auto source = OpenTable(settings_.dataDir, kinds[0].file);
  ExecuteSQL({"DELETE FROM OFFPOS"});
  auto offpos = OpenAppendTable("OFFPOS");
  int64_t count = 0;
  ImportLedgerKind(kinds[0], *source, *offpos, count);
  ReopenTable(source, settings_.dataDir, kinds[1].file);
  ImportLedgerKind(kinds[1], *source, *offpos, count);
  offpos->ApplyUpdates();
}

void InvoicingImport::ImportUmsatz() {
  ActiveProcedure = "ImportUmsatz";
  ImportKeyProgress("");
  if (settings_.importMode != 1 && settings_.importMode != 17) return;

  ExecuteSQL({"DELETE FROM UMSATZ"});
  static const LedgerKind kinds[2] = {
      {"A", "Umsatz.db", Panel::panKunZahl, Panel::panKunZahlAnz, false},
      {"B", "UmsatzBe.db", Panel::panLfrZahl, Panel::panLfrZahlAnz, false},
  };
  auto source = OpenTable(settings_.dataDir, kinds[0].file);
  auto umsatz = OpenAppendTable("UMSATZ");
  int64_t count = 0;
  ImportLedgerKind(kinds[0], *source, *umsatz, count);
  ReopenTable(source, settings_.dataDir, kinds[1].file);
  ImportLedgerKind(kinds[1], *source, *umsatz, count);
  umsatz->ApplyUpdates();
}

}  // namespace nv
