// "ImportAuftraege": sales documents ("Auftrag.db", "AtrPos.db") and purchase
// documents ("Bestell.db", "BestPos.db") into AUFTRAG and ATRPOS, with the
// links between documents of one kind; "ImportArtikelBestellung": each
// article's last purchase order.
#include <optional>
#include <unordered_set>
#include <vector>

#include "db/client_data_set.h"
#include "import_common/packed_rows.h"
#include "import_common/run_logs.h"
#include "import_invoicing/calendar_columns.h"
#include "import_invoicing/invoicing_import.h"
#include "import_invoicing/link_updates.h"
#include "import_invoicing/range_coverage.h"
#include "platform/windows_paths.h"

namespace nv {

struct InvoicingImport::DocumentKind {
  const char* art;  // "A" sales, "B" purchases
  const char* headerFile;
  const char* positionFile;
  CacheKind cache;
  Panel headerPanel, headerTotal, positionPanel, positionTotal;
  PassLabel passLabel;
};

struct DocumentStepState {
  std::unique_ptr<TRQClientDataSet> auftrag, atrpos;
  int64_t headerCount = 1;  // runs on through both kinds
};

namespace {

// A field of a table or dataset that stays open for the whole pass, looked
// up by its name at first use instead of once per row.
template <class Owner, class Field>
class Named {
 public:
  explicit Named(const char* name) : name_(name) {}
  // Raises as FieldByName does when the field is missing.
  Field& In(Owner& owner) {
    if (!field_) field_ = &owner.FieldByName(name_);
    return *field_;
  }
  // Null when the field is missing.
  Field* Find(Owner& owner) {
    if (!looked_) {
      field_ = owner.FindField(name_);
      looked_ = true;
    }
    return field_;
  }

 private:
  const char* name_;
  Field* field_ = nullptr;
  bool looked_ = false;
};
using Column = Named<DataSet, DataField>;
using SourceField = Named<paradox::Table, paradox::Field>;

std::string ColumnText(DataField* f) { return f && !f->IsNull() ? f->AsString() : std::string(); }

// "J" stays "J", anything else becomes "N"; nothing when the column is missing.
void NormaliseFlag(DataSet& ds, Column& column) {
  if (DataField* f = column.Find(ds)) f->SetAsString(ColumnText(f) == "J" ? "J" : "N");
}

// The old product marked subtotal lines by these texts.
const char* PositionKind(const std::string& bezeichnung) {
  if (bezeichnung == "#ZWB") return "ZSB";
  if (bezeichnung == "#ZS" || bezeichnung == "#Z") return "ZS";
  return "Pos";
}

struct CalendarFields {
  Column jahr{"JAHR"}, monat{"MONAT"}, woche{"WOCHE"}, quartal{"QUARTAL"};
  void Set(DataSet& ds, const CalendarColumns& c) {
    jahr.In(ds).SetAsInteger(c.jahr);
    monat.In(ds).SetAsInteger(c.monat);
    woche.In(ds).SetAsInteger(c.woche);
    quartal.In(ds).SetAsInteger(c.quartal);
  }
};

const char* const kPartnerColumns[] = {"VORNAME", "NAME", "NAME2", "NAME3", "STRASSE", "LAND", "PLZ", "ORT"};
const char* const kHeaderFlags[] = {"SAMMELRECHNUNG", "OPANGELEGT", "GEBUCHT",  "ALSBEZAHLTGEBUCHT",
                                    "PROVISIONFEST",  "PROVISIONBEZAHLT", "ATRTYP1", "ATRTYP2",
                                    "ATRTYP3",        "ATRTYP4",    "ATRTYP5", "ATRTYP6"};
const char* const kPositionFlags[] = {"POSITIONBUCHEN", "POSITIONANZEIGEN", "PREISANZEIGEN"};

// The columns of AUFTRAG and ATRPOS and the old fields the documents fill
// them from, for one kind of document.
struct DocumentFields {
  // Old header fields
  SourceField auftragnr{"Auftragnr"}, datum{"Datum"}, ursprungNr{"UrsprungNr"}, kundennr{"Kundennr"},
      nrZweitAdresse{"NrZweitAdresse"}, vertreternr{"Vertreternr"}, fortgefuehrtNr{"FortgefuehrtNr"};
  // Old position fields
  SourceField pos{"Pos"}, artikelnr{"Artikelnr"}, bezeichnung{"Bezeichnung"};
  // AUFTRAG
  Column auftragart{"AUFTRAGART"}, lfdnr{"LFDNR"}, art{"ART"}, auftragnrColumn{"AUFTRAGNR"},
      endbetragKontierbar{"ENDBETRAGSKONTIERBAR"}, endbetrag{"ENDBETRAG"}, ursprungLfdnr{"URSPRUNGLFDNR"},
      erledigt{"ERLEDIGT"}, kundenLfdnr{"KUNDENLFDNR"}, lfdnrZweitAdresse{"LFDNRZWEITADRESSE"},
      vertreterLfdnr{"VERTRETERLFDNR"};
  std::vector<Column> atrTyp, headerFlags, partner;
  CalendarFields headerCalendar;
  // ATRPOS
  Column posColumn{"POS"}, artikelnrColumn{"ARTIKELNR"}, artikelLfdnr{"ARTIKELLFDNR"}, posLfdnr{"LFDNR"},
      auftragLfdnr{"AUFTRAGLFDNR"}, posArt{"ART"};
  std::vector<Column> positionFlags;
  CalendarFields positionCalendar;

  DocumentFields() {
    for (const char* name : {"ATRTYP2", "ATRTYP3", "ATRTYP4", "ATRTYP5", "ATRTYP6"}) atrTyp.emplace_back(name);
    for (const char* name : kHeaderFlags) headerFlags.emplace_back(name);
    for (const char* name : kPartnerColumns) partner.emplace_back(name);
    for (const char* name : kPositionFlags) positionFlags.emplace_back(name);
  }
};

}  // namespace

void InvoicingImport::ImportAuftraege() {
  ActiveProcedure = "ImportAuftraege";
  ImportKeyProgress("");
  if (settings_.importMode != 1 && settings_.importMode != 17) return;

  ExecuteSQL({"DELETE FROM AUFTRAG", "DELETE FROM ATRPOS"});
  DocumentStepState st;
  st.auftrag = OpenAppendTable("AUFTRAG");
  st.atrpos = OpenAppendTable("ATRPOS");

  static const DocumentKind kSales{"A",          "Auftrag.db",     "AtrPos.db",       CacheKind::Orders,
                                   Panel::panAtr, Panel::panAtrAnz, Panel::panAtrpos, Panel::panAtrposAnz,
                                   PassLabel::lblAtrPass};
  static const DocumentKind kPurchases{"B",          "Bestell.db",     "BestPos.db",      CacheKind::PurchaseOrders,
                                       Panel::panBst, Panel::panBstAnz, Panel::panBstpos, Panel::panBstposAnz,
                                       PassLabel::lblBstPass};
  auto headers = OpenTable(settings_.dataDir, kSales.headerFile);
  auto positions = OpenTable(settings_.dataDir, kSales.positionFile);
  ImportDocuments(kSales, *headers, *positions, st);
  ReopenTable(headers, settings_.dataDir, kPurchases.headerFile);
  ReopenTable(positions, settings_.dataDir, kPurchases.positionFile);
  ImportDocuments(kPurchases, *headers, *positions, st);

  st.auftrag->ApplyUpdates();
  st.atrpos->ApplyUpdates();
}

void InvoicingImport::ImportDocuments(const DocumentKind& kind, paradox::Table& headers, paradox::Table& positions,
                                      DocumentStepState& st) {
  const bool sales = kind.art[0] == 'A';
  StartCounter(kind.headerPanel, kind.headerTotal, headers.RecordCount());
  ui_.SetPanelText(kind.positionTotal, WithThousands(positions.RecordCount()));
  NumberCache* cache = Cache(kind.cache);
  if (cache) cache->Reserve(static_cast<size_t>(headers.RecordCount()));
  auto numberLookup = [&](const std::string& nr) { return sales ? AuftragLfdnr(nr) : BestellungLfdnr(nr); };
  auto partnerLookup = [&](const std::string& nr) { return sales ? KundeLfdnr(nr) : LieferantLfdnr(nr); };
  // The partner's address columns: only those are read, and with the caches
  // on each partner once per pass (the addresses do not change meanwhile).
  std::string partnerSql = "SELECT ";
  for (const char* column : kPartnerColumns) partnerSql += std::string(column) + ", ";
  partnerSql.resize(partnerSql.size() - 2);
  partnerSql += " FROM ADRESSEN WHERE LFDNR = :LFDNR";
  auto partnerRow = provider_.CreateQuery(partnerSql, false);
  partnerRow->SetPrepared(true);
  partnerRow->SetSingleRow(true);
  // Kept packed: a large installation has a row here per customer.
  PackedRows partnerColumns;
  std::vector<Value> partnerRowValues;
  int lastPartner = 0;
  auto partnerValues = [&](int partner) -> const std::vector<Value>* {
    // Documents of one partner often follow each other, caches on or off.
    if (lastPartner != 0 && partner == lastPartner) return &partnerRowValues;
    lastPartner = partner;
    if (partnerColumns.Find(partner, partnerRowValues)) return &partnerRowValues;
    DataSet& adr = partnerRow->GetDataSet();
    adr.Close();
    partnerRow->Params()[0].SetAsInteger(partner);
    adr.Open();
    partnerRowValues.clear();
    if (!adr.Eof())
      for (size_t c = 0; c < std::size(kPartnerColumns); ++c)
        partnerRowValues.push_back(adr.Field(static_cast<int>(c)).AsValue());
    adr.Close();
    if (settings_.useCache) partnerColumns.Add(partner, partnerRowValues);
    return &partnerRowValues;
  };

  TRQClientDataSet& auftrag = *st.auftrag;
  TRQClientDataSet& atrpos = *st.atrpos;
  DocumentFields fields;
  std::unordered_set<std::string> seen;
  RangeCoverage positionRanges(positions, {"Auftragnr"});
  for (headers.First(); !headers.Eof(); headers.Next()) {
    StepCounter();
    const std::string nrAsRead = fields.auftragnr.In(headers).AsString();
    const std::string nr = Trim(nrAsRead);
    if (nr.empty()) continue;
    ImportKeyProgress(nr);
    // Both documents are imported; links and open items find one of them.
    if (!seen.insert(AlignNumber(nr, AuftragNrWidth())).second)
      Logs().Warning(kind.headerFile, nrAsRead, "Auftragnr",
                     "die Nummer kommt in der Tabelle mehrfach vor; jeder Datensatz wird importiert");
    // Sales and purchase documents share AUFTRAG: the logs name the kind too.
    const std::string docKey = kind.art + (" " + nr);

    auftrag.Append();
    CopyFields(headers, auftrag);
    DataField& art = fields.auftragart.In(auftrag);
    if (sales) {
      if (art.IsNull() || art.AsInteger() == 0) {
        art.SetAsInteger(1);
        for (int n = 2; n <= 6; ++n)
          if (ColumnText(fields.atrTyp[static_cast<size_t>(n - 2)].Find(auftrag)) == "J") art.SetAsInteger(n);
      }
    } else if (!art.IsNull() && art.AsInteger() > 2) {
      art.SetAsInteger(art.AsInteger() + 1);
    }
    const CalendarColumns calendar =
        CalendarColumnsOf(ReadDateTime(headers, fields.datum.In(headers), /*copiedToo=*/true).value_or(0));
    fields.headerCalendar.Set(auftrag, calendar);
    const int key = sgenLfdnr.NextValue();
    fields.lfdnr.In(auftrag).SetAsInteger(key);
    fields.art.In(auftrag).SetAsString(kind.art);
    const std::string aligned = AlignNumber(nr, AuftragNrWidth());
    fields.auftragnrColumn.In(auftrag).SetAsString(aligned);
    DataField& endbetragKontierbar = fields.endbetragKontierbar.In(auftrag);
    endbetragKontierbar.SetValue(fields.endbetrag.In(auftrag).AsValue());
    const std::string origin = fields.ursprungNr.In(headers).AsString();
    if (!Trim(origin).empty() && origin == nrAsRead) fields.ursprungLfdnr.In(auftrag).SetAsInteger(key);
    for (Column& flag : fields.headerFlags) NormaliseFlag(auftrag, flag);
    DataField& erledigt = fields.erledigt.In(auftrag);
    erledigt.SetAsString(ColumnText(&erledigt) == "1" ? "J" : "N");

    const std::string partnerNr = fields.kundennr.In(headers).AsString();
    if (!partnerNr.empty()) {
      const int partner = partnerLookup(partnerNr);
      if (partner == 0) Logs().Unresolved("AUFTRAG", docKey, "Kundennr", partnerNr);
      if (partner != 0) {
        fields.kundenLfdnr.In(auftrag).SetAsInteger(partner);
        const std::vector<Value>& values = *partnerValues(partner);
        for (size_t c = 0; c < values.size(); ++c) fields.partner[c].In(auftrag).SetValue(values[c]);
      }
    }
    if (sales) {
      const std::string second = fields.nrZweitAdresse.In(headers).AsString();
      if (!Trim(second).empty()) {
        if (const int z = KundeLfdnr(second))
          fields.lfdnrZweitAdresse.In(auftrag).SetAsInteger(z);
        else
          Logs().Unresolved("AUFTRAG", docKey, "NrZweitAdresse", second);
      }
    }
    const std::string rep = fields.vertreternr.In(headers).AsString();
    if (!Trim(rep).empty()) {
      if (const int v = MitarbeiterLfdnr(rep))
        fields.vertreterLfdnr.In(auftrag).SetAsInteger(v);
      else
        Logs().Unresolved("AUFTRAG", docKey, "Vertreternr", rep);
    }
    if (cache) cache->Add(fields.auftragnrColumn.In(auftrag).AsString(), key);
    auftrag.Post();

    // A number longer than its column refuses the header when it is written
    // (two documents must not merge); its positions have nothing to point to.
    positionRanges.Note({nrAsRead});
    if (static_cast<int>(aligned.size()) > AuftragNrWidth()) {
      for (positions.SetRange({paradox::FieldValue(nrAsRead)}); !positions.Eof(); positions.Next()) {
        Logs().Discarded("ATRPOS", docKey + ";" + fields.pos.In(positions).AsString(),
                         "der Beleg " + nr + " ist länger als die Spalte AUFTRAGNR und wurde abgewiesen");
        StepCounter(kind.positionPanel);
      }
      if (++st.headerCount % 100 == 0) {
        auftrag.ApplyUpdates();
        auftrag.EmptyDataSet();
        atrpos.ApplyUpdates();
        atrpos.EmptyDataSet();
        ProcessMessages();
      }
      continue;
    }

    // Positions: the range of this document on the position table's key.
    positions.SetRange({paradox::FieldValue(nrAsRead)});
    for (; !positions.Eof(); positions.Next()) {
      ImportKeyProgress(nr + ";" + fields.pos.In(positions).AsString());
      // The logs name a position by its document's kind and number and its
      // position number.
      const LogKeyScope named(*this, docKey + ";" + fields.pos.In(positions).AsString());
      atrpos.Append();
      CopyFields(positions, atrpos);
      DataField& pos = fields.posColumn.In(atrpos);
      if (pos.IsNull() || Trim(pos.AsString()).empty()) pos.SetAsInteger(0);
      const std::string artikelnr = AlignNumber(fields.artikelnr.In(positions).AsString(), ArtikelNrWidth());
      fields.artikelnrColumn.In(atrpos).SetAsString(artikelnr);
      if (!artikelnr.empty()) {
        if (const int a = ArtikelLfdnr(artikelnr))
          fields.artikelLfdnr.In(atrpos).SetAsInteger(a);
        else
          Logs().Unresolved("ATRPOS", docKey + ";" + fields.pos.In(positions).AsString(), "Artikelnr",
                            fields.artikelnr.In(positions).AsString());
      }
      fields.posLfdnr.In(atrpos).SetAsInteger(sgenLfdnr.NextValue());
      fields.auftragLfdnr.In(atrpos).SetAsInteger(key);
      fields.positionCalendar.Set(atrpos, calendar);
      fields.posArt.In(atrpos).SetAsString(PositionKind(fields.bezeichnung.In(positions).AsString()));
      for (Column& flag : fields.positionFlags) flag.In(atrpos).SetAsString("J");
      atrpos.Post();
      StepCounter(kind.positionPanel);
    }

    if (++st.headerCount % 100 == 0) {
      auftrag.ApplyUpdates();
      auftrag.EmptyDataSet();
      atrpos.ApplyUpdates();
      atrpos.EmptyDataSet();
      ProcessMessages();
    }
  }
  auftrag.ApplyUpdates();
  auftrag.EmptyDataSet();
  atrpos.ApplyUpdates();
  atrpos.EmptyDataSet();

  // Positions no document read (no document of their number, or one with a
  // blank number) are named.
  positionRanges.ForEachUnread([&] {
    const std::string nrOfPosition = positions.FieldByName("Auftragnr").AsString();
    Logs().Unresolved("ATRPOS", kind.art + (" " + Trim(nrOfPosition)) + ";" + fields.pos.In(positions).AsString(),
                      "Auftragnr", nrOfPosition);
  });

  // Second pass: links to the document it came from and the one it was
  // continued into, within this kind. Only the columns a lookup found are
  // set, on the header's own row; a header that was refused gets nothing
  // and its links are not named.
  StartCounter(kind.headerPanel, kind.headerTotal, headers.RecordCount());
  ShowPassLabel(kind.passLabel);
  const WrittenKeys written(provider_, "AUFTRAG", std::string("ART = '") + kind.art + "'");
  LinkUpdates links(provider_, "AUFTRAG", {"URSPRUNGLFDNR", "FORTGEFUEHRTLFDNR"});
  int64_t visited = 0;
  for (headers.First(); !headers.Eof(); headers.Next()) {
    StepCounter();
    const std::string n = fields.auftragnr.In(headers).AsString();
    ImportKeyProgress(n);
    const std::string origin = fields.ursprungNr.In(headers).AsString();
    const std::string continued = fields.fortgefuehrtNr.In(headers).AsString();
    const bool needsLinks = (!Trim(origin).empty() && origin != n) || !Trim(continued).empty();
    const int own = needsLinks ? numberLookup(n) : 0;
    if (own != 0 && written.Contains(own)) {
      const std::string docKey = kind.art + (" " + Trim(n));
      std::optional<int64_t> originKey, continuedKey;
      if (!origin.empty()) {
        if (const int o = numberLookup(origin))
          originKey = o;
        else
          Logs().Unresolved("AUFTRAG", docKey, "UrsprungNr", origin);
      }
      if (!continued.empty()) {
        if (const int c = numberLookup(continued))
          continuedKey = c;
        else
          Logs().Unresolved("AUFTRAG", docKey, "FortgefuehrtNr", continued);
      }
      links.Add(own, {originKey, continuedKey},
                {{"ART", kind.art}, {"AUFTRAGNR", AlignNumber(Trim(n), AuftragNrWidth())}});
    }
    // The window stays responsive per header; the links reach the server
    // and are committed every 100 headers.
    if (++visited % 100 == 0) {
      links.Flush();
      ProcessMessages();
    } else {
      KeepResponsive();
    }
  }
  links.Flush();
  ProcessMessages();
}

void InvoicingImport::ImportArtikelBestellung() {
  ActiveProcedure = "ImportArtikelBestellung";
  ImportKeyProgress("");
  if (settings_.importMode != 1 && settings_.importMode != 17) return;

  auto source = OpenTable(settings_.dataDir, "Artikel.db");
  StartCounter(Panel::panArt, Panel::panArtAnz, source->RecordCount());
  ShowPassLabel(PassLabel::lblArtPass);
  // Articles that were refused get nothing and their order is not named.
  const WrittenKeys written(provider_, "ARTIKEL");
  LinkUpdates links(provider_, "ARTIKEL", {"LETZTEBESTELLUNGLFDNR"});
  for (source->First(); !source->Eof(); source->Next()) {
    StepCounter();
    const std::string nr = source->FieldByName("Artikelnr").AsString();
    ImportKeyProgress(nr);
    const std::string last = source->FieldByName("LetzteBestellungNr").AsString();
    if (Trim(last).empty()) continue;
    const int article = ArtikelLfdnr(nr);
    if (article == 0 || !written.Contains(article)) continue;
    const int order = BestellungLfdnr(last);
    if (order == 0) {
      Logs().Unresolved("ARTIKEL", nr, "LetzteBestellungNr", last);
      continue;
    }
    links.Add(article, {order}, {{"ARTIKELNR", AlignNumber(nr, ArtikelNrWidth())}});
    if (links.Pending() >= 100) links.Flush();
  }
  links.Flush();
}

}  // namespace nv
