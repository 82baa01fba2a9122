// "ImportArtikelGruppen", "ImportArtikel" and "ImportArtstlst": article
// groups, articles with their prices, opening stock and main store, and the
// bills of materials.
#include <chrono>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "db/client_data_set.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "import_invoicing/range_coverage.h"
#include "platform/cp1252.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

bool InvoicingMode(int mode) { return mode == 1 || mode == 17; }

std::string ColumnText(DataSet& ds, const char* column) {
  DataField* f = ds.FindField(column);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

// Yes/no columns keep "J" only when it was copied exactly so.
void NormaliseFlag(DataSet& ds, const char* column) {
  if (DataField* f = ds.FindField(column)) f->SetAsString(ColumnText(ds, column) == "J" ? "J" : "N");
}

void SetIfPresent(DataSet& ds, const char* column, const std::string& text) {
  if (DataField* f = ds.FindField(column)) f->SetAsString(text);
}

TDateTime Today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The ARTGRUP rows held in memory, by name without regard to case.
class ArticleGroups {
 public:
  explicit ArticleGroups(TRQClientDataSet& ds) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      DataField& name = ds.FieldByName("GRUPPE");
      if (!name.IsNull()) byName_.emplace(UpperIso8859_1(name.AsString()), static_cast<int>(ds.FieldByName("LFDNR").AsInteger()));
    }
  }
  int Find(const std::string& name) const {
    const auto it = byName_.find(UpperIso8859_1(name));
    return it == byName_.end() ? 0 : it->second;
  }
  void Add(const std::string& name, int key) { byName_.emplace(UpperIso8859_1(name), key); }

 private:
  std::unordered_map<std::string, int> byName_;
};

}  // namespace

void InvoicingImport::ImportArtikelGruppen() {
  ActiveProcedure = "ImportArtikelGruppen";
  ImportKeyProgress("");
  if (!InvoicingMode(settings_.importMode)) return;

  auto source = OpenTable(settings_.dataDir, "ArtGrup.db");
  ExecuteSQL({"DELETE FROM ARTGRUP"});
  auto artgrup = OpenAppendTable("ARTGRUP");
  StartCounter(Panel::panArtgrp, Panel::panArtGrpAnz, source->RecordCount());

  for (source->First(); !source->Eof(); source->Next()) {
    const std::string name = source->FieldByName("Gruppe").AsString();
    if (name.empty()) continue;
    StepCounter();
    ImportKeyProgress(name);
    artgrup->Append();
    CopyFields(*source, *artgrup);
    artgrup->FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
    artgrup->Post();
    ProcessMessages();
  }
  artgrup->ApplyUpdates();
  artgrup->EmptyDataSet();
}

void InvoicingImport::ImportArtikel() {
  ActiveProcedure = "ImportArtikel";
  ImportKeyProgress("");
  if (!InvoicingMode(settings_.importMode)) return;

  auto source = OpenTable(settings_.dataDir, "Artikel.db");
  auto kunpreis = OpenTable(settings_.dataDir, "KunPreis.db");
  kunpreis->SetIndexName("KunPreisArt");
  // The stock bookings of the articles that go would be doubled by this run's
  // opening stock: they go too. Bookings without an article stay.
  ExecuteSQL({"DELETE FROM ARTIKEL", "DELETE FROM ARTIKELPREISE",
              "DELETE FROM ARTBUCH B WHERE B.ARTIKELLFDNR IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ARTIKEL A WHERE "
              "A.LFDNR = B.ARTIKELLFDNR)"});

  // ARTIKEL and ARTIKELPREISE were just emptied and ARTBUCH is only added
  // to: none of their rows is needed in memory.
  auto artikel = OpenAppendTable("ARTIKEL");
  auto artgrup = OpenTargetTable("ARTGRUP");
  auto preise = OpenAppendTable("ARTIKELPREISE");
  auto artbuch = OpenAppendTable("ARTBUCH");
  ArticleGroups groups(*artgrup);

  // The main store: the first store by key, or a new "Hauptlager".
  int lager = 0;
  {
    auto first = provider_.CreateQuery("SELECT FIRST 1 LFDNR FROM LAGER ORDER BY LFDNR");
    first->Open();
    if (!first->GetDataSet().Eof()) lager = static_cast<int>(first->GetDataSet().Field(0).AsInteger());
  }
  if (lager == 0) {
    auto store = OpenAppendTable("LAGER");
    store->Append();
    lager = sgenLfdnr.NextValue();
    store->FieldByName("LFDNR").SetAsInteger(lager);
    store->FieldByName("LAGER").SetAsString("Hauptlager");
    store->Post();
    store->ApplyUpdates();
  }

  StartCounter(Panel::panArt, Panel::panArtAnz, source->RecordCount());
  ui_.SetPanelText(Panel::panArtPreisAnz, WithThousands(kunpreis->RecordCount()));
  NumberCache* cache = Cache(CacheKind::Articles);
  if (cache) cache->Reserve(static_cast<size_t>(source->RecordCount()));
  const TDateTime today = Today();

  // Prices and stock bookings wait in their datasets for the flush points
  // (their article is written first, by itself, because a refused article
  // takes its prices and stock along). Leaving with an error or a stop,
  // what was posted is still written.
  const auto writePending = [&] {
    preise->ApplyUpdates();
    preise->EmptyDataSet();
    artbuch->ApplyUpdates();
    artbuch->EmptyDataSet();
  };
  struct Pending {
    TRQClientDataSet& preise;
    TRQClientDataSet& artbuch;
    ~Pending() { WritePostedRows({&preise, &artbuch}); }
  } pending{*preise, *artbuch};

  int64_t counted = 0;
  std::unordered_set<std::string> seen;
  RangeCoverage priceRanges(*kunpreis, {"Artikelnr"});
  for (source->First(); !source->Eof(); source->Next()) {
    StepCounter();
    const std::string nr = source->FieldByName("Artikelnr").AsString();
    if (TrimNumber(nr).empty()) continue;
    ImportKeyProgress(nr);
    // Every article is imported, but later lookups of the number find only
    // one of them: the administrator learns of it.
    if (!seen.insert(AlignNumber(nr, ArtikelNrWidth())).second)
      Logs().Warning("Artikel.db", nr, "Artikelnr",
                     "die Nummer kommt in der Tabelle mehrfach vor; jeder Datensatz wird importiert");

    artikel->Append();
    CopyFields(*source, *artikel);
    artikel->FieldByName("ARTIKELNR").SetAsString(AlignNumber(nr, ArtikelNrWidth()));
    const int key = sgenLfdnr.NextValue();
    artikel->FieldByName("LFDNR").SetAsInteger(key);
    if (cache) cache->Add(artikel->FieldByName("ARTIKELNR").AsString(), key);

    const std::string group = Trim(source->FieldByName("Gruppe").AsString());
    if (!group.empty()) {
      int g = groups.Find(group);
      if (g == 0) {
        artgrup->Append();
        g = sgenLfdnr.NextValue();
        artgrup->FieldByName("LFDNR").SetAsInteger(g);
        artgrup->FieldByName("GRUPPE").SetAsString(group);
        artgrup->Post();
        artgrup->ApplyUpdates();
        groups.Add(group, g);
        StepCounter(Panel::panArtgrp);
      }
      artikel->FieldByName("GRUPPELFDNR").SetAsInteger(g);
    }

    artikel->FieldByName("LAGERLFDNR").SetAsInteger(lager);
    SetIfPresent(*artikel, "SKONTIERBAR", "J");
    SetIfPresent(*artikel, "SHOPARTIKEL", "N");
    SetIfPresent(*artikel, "SERIENNRAKTIV", "N");
    for (const char* flag : {"PASSIVERARTIKEL", "BESTANDFUEHREN", "UMSATZFUEHREN"}) NormaliseFlag(*artikel, flag);
    const bool bomTakesOver = ColumnText(*artikel, "STUECKLISTEUEBERNEHMEN") == "J";
    SetIfPresent(*artikel, "HAUPTARTIKELUEBERNEHMEN", bomTakesOver ? "N" : "J");
    SetIfPresent(*artikel, "STUECKLISTEPREISEUEBERN", bomTakesOver ? "J" : "N");
    if (!bomTakesOver) SetIfPresent(*artikel, "HAUPTARTIKELPREISEUEBERN", "J");

    int supplier = 0;
    const std::string supplierNr = source->FieldByName("LieferantNr").AsString();
    if (!Trim(supplierNr).empty()) {
      supplier = LieferantLfdnr(supplierNr);
      if (supplier != 0)
        artikel->FieldByName("LIEFERANTLFDNR").SetAsInteger(supplier);
      else
        Logs().Unresolved("ARTIKEL", nr, "LieferantNr", supplierNr);
    }
    const Value ekpreis = artikel->FieldByName("EKPREIS").AsValue();
    const Value bestand = artikel->FieldByName("BESTAND").AsValue();
    const bool keepsStock = ColumnText(*artikel, "BESTANDFUEHREN") == "J";
    artikel->Post();
    if (artikel->ApplyUpdates() > 0) {
      // The article was refused (it is in the reject log): its prices and
      // stock have nothing to point to and are named instead of written.
      const std::string reason = "der Artikel " + TrimNumber(nr) + " wurde abgewiesen";
      if (supplier != 0) Logs().Discarded("ARTIKELPREISE", TrimNumber(nr) + ";" + supplierNr, reason);
      if (keepsStock && !bestand.IsNull() && bestand.AsFloat() != 0) Logs().Discarded("ARTBUCH", TrimNumber(nr), reason);
      priceRanges.Note({nr});
      for (kunpreis->SetRange({paradox::FieldValue(nr)}); !kunpreis->Eof(); kunpreis->Next()) {
        StepCounter(Panel::panArtPreis);
        Logs().Discarded("ARTIKELPREISE", TrimNumber(nr) + ";" + kunpreis->FieldByName("Kundennr").AsString(), reason);
      }
      if (++counted % 100 == 0) {
        writePending();
        ProcessMessages();
      }
      continue;
    }

    if (supplier != 0) {
      preise->Append();
      preise->FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
      preise->FieldByName("KUNLFRLFDNR").SetAsInteger(supplier);
      preise->FieldByName("ARTIKELLFDNR").SetAsInteger(key);
      preise->FieldByName("ABMEN").SetAsFloat(1.0);
      preise->FieldByName("PREIS").SetValue(ekpreis);
      preise->FieldByName("ARTIKELSPERRE").SetAsString("N");
      preise->Post();
    }

    if (keepsStock && !bestand.IsNull() && bestand.AsFloat() != 0) {
      artbuch->Append();
      artbuch->FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
      artbuch->FieldByName("ARTIKELLFDNR").SetAsInteger(key);
      artbuch->FieldByName("LAGERLFDNR").SetAsInteger(lager);
      artbuch->FieldByName("BUCHUNGSDATUM").SetAsDateTime(today);
      artbuch->FieldByName("ANGELEGTAM").SetAsDateTime(today);
      artbuch->FieldByName("BUCHUNGSART").SetAsString("Inv");
      artbuch->FieldByName("BESTANDNEU").SetValue(bestand);
      artbuch->FieldByName("BESTANDLAGERNEU").SetValue(bestand);
      artbuch->FieldByName("BEMERKUNG").SetAsString("Datenimport von Top-Kassero 7.0");
      artbuch->Post();
    }

    // Customer prices: the rows of this article, through the article index.
    kunpreis->SetRange({paradox::FieldValue(nr)});
    priceRanges.Note({nr});
    for (; !kunpreis->Eof(); kunpreis->Next()) {
      StepCounter(Panel::panArtPreis);
      const std::string kunde = kunpreis->FieldByName("Kundennr").AsString();
      if (kunde.empty()) continue;
      // A price is named by its article and customer.
      const LogKeyScope named(*this, TrimNumber(nr) + ";" + kunde);
      const int customer = KundeLfdnr(kunde);
      if (customer == 0) {
        Logs().Unresolved("ARTIKELPREISE", LogKey(), "Kundennr", kunde);
        continue;
      }
      // Values of the price that cannot be read are named with the price's
      // own key and imported as empty ones.
      LogKeyScope priceKey(*this, TrimNumber(nr) + ";" + TrimNumber(kunde));
      preise->Append();
      CopyFields(*kunpreis, *preise);
      NormaliseFlag(*preise, "ARTIKELSPERRE");
      preise->FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
      preise->FieldByName("KUNLFRLFDNR").SetAsInteger(customer);
      preise->FieldByName("ARTIKELLFDNR").SetAsInteger(key);
      preise->FieldByName("ABMEN").SetAsFloat(ReadFloat(*kunpreis, kunpreis->FieldByName("VKabMen")));
      preise->FieldByName("PREIS").SetAsFloat(ReadFloat(*kunpreis, kunpreis->FieldByName("VK")));
      preise->Post();
    }

    if (++counted % 100 == 0) {
      artikel->EmptyDataSet();
      writePending();
      ProcessMessages();
    }
  }
  artikel->ApplyUpdates();
  artgrup->ApplyUpdates();
  preise->ApplyUpdates();
  artbuch->ApplyUpdates();

  // Customer prices no article read (no article of their number, or one
  // with a blank number) are named.
  priceRanges.ForEachUnread([&] {
    const std::string articleNr = kunpreis->FieldByName("Artikelnr").AsString();
    Logs().Unresolved("ARTIKELPREISE", TrimNumber(articleNr) + ";" + kunpreis->FieldByName("Kundennr").AsString(),
                      "Artikelnr", articleNr);
  });
}

void InvoicingImport::ImportArtstlst() {
  ActiveProcedure = "ImportArtstlst";
  ImportKeyProgress("");
  if (!InvoicingMode(settings_.importMode)) return;

  ExecuteSQL({"DELETE FROM ARTSTLST"});
  auto source = OpenTable(settings_.dataDir, "Artstlst.db");
  auto artstlst = OpenAppendTable("ARTSTLST");
  StartCounter(Panel::panArtstlst, Panel::panArtstlstAnz, source->RecordCount());

  int64_t written = 0;
  for (source->First(); !source->Eof(); source->Next()) {
    const std::string componentNr = source->FieldByName("ArtikelNr").AsString();
    const std::string mainNr = source->FieldByName("OArtikelNr").AsString();
    const int component = ArtikelLfdnr(componentNr);
    const int main = ArtikelLfdnr(mainNr);
    // A line is named by its main article and its component.
    const LogKeyScope named(*this, TrimNumber(mainNr) + ";" + TrimNumber(componentNr));
    if (main == 0) Logs().Unresolved("ARTSTLST", LogKey(), "OArtikelNr", mainNr);
    if (component == 0) Logs().Unresolved("ARTSTLST", LogKey(), "ArtikelNr", componentNr);
    if (component != 0 && main != 0) {
      AppendWithLfdnr(*artstlst);
      const Value key = artstlst->FieldByName("LFDNR").AsValue();
      CopyFields(*source, *artstlst);
      // A copied field of the same name must not replace the drawn key.
      artstlst->FieldByName("LFDNR").SetValue(key);
      artstlst->FieldByName("OARTIKELLFDNR").SetAsInteger(main);
      artstlst->FieldByName("ARTIKELLFDNR").SetAsInteger(component);
      artstlst->Post();
      if (++written % 1000 == 0) {
        artstlst->ApplyUpdates();
        artstlst->EmptyDataSet();
        ProcessMessages();
      }
    }
    StepCounter();
  }
  artstlst->ApplyUpdates();
  artstlst->EmptyDataSet();
  artstlst.reset();
  source.reset();

  ExecuteSQL({"UPDATE ARTIKEL\r\nSET STUECKLISTE = 'J'\r\nWHERE EXISTS(SELECT LFDNR\r\n             FROM ARTSTLST\r\n"
              "             WHERE ARTSTLST.OARTIKELLFDNR = ARTIKEL.LFDNR)"});
}

}  // namespace nv
