// Open items, payments, bookkeeping, tax rates, settings and print forms of
// an old installation. Text is UTF-8 here and windows-1252 in the tables.
#include "sample_install/ledger_tables.h"

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/tdatetime.h"

namespace nv::sample {

namespace fs = std::filesystem;
using paradox::FieldDef;
using paradox::FieldType;
using paradox::FieldValue;

namespace {

FieldDef A(const char* name, int size) { return {name, FieldType::Alpha, size}; }
FieldDef Of(const char* name, FieldType type) { return {name, type, 0}; }
FieldDef M(const char* name, int leader) { return {name, FieldType::Memo, leader}; }

void WriteTable(const fs::path& dir, const TableSchema& schema, SampleReport& report,
                const std::function<void(TableOutput&)>& fill) {
  TableOutput out(dir, schema);
  fill(out);
  out.Close();
  report.Tables.push_back({out.Path(), out.Records()});
}

void SetDay(TableOutput& out, const char* field, const Day& d) {
  if (d.Year != 0) out.Date(field, d.Year, d.Month, d.DayOfMonth);
}
void SetNumber(TableOutput& out, const char* field, const std::optional<double>& v) {
  if (v) out.Set(field, FieldValue(*v));
}

// ---- open items and payments ----------------------------------------------

struct OpenItemRecord {
  std::string Auftragnr, Kundennr;
  Day Datum, FaelligAm;
  std::optional<double> Betrag, Bezahlt;
  std::string Uneinbringlich;
  Day MahnDatum[5];
  std::optional<int> MahnStufe;
  std::optional<int> Lfdnr;  // the old product's own record number
};

TableSchema OpenItemSchema(bool purchases) {
  TableSchema s;
  s.FileName = purchases ? "OffPosBe.db" : "Offpos.db";
  s.Fields = {Of("Lfdnr", FieldType::Long),      A("Auftragnr", 12),       A("Kundennr", 8),
              Of("Datum", FieldType::Date),      Of("FaelligAm", FieldType::Date), Of("Betrag", FieldType::Money),
              Of("Bezahlt", FieldType::Money),   A("Uneinbringlich", 1),   Of("MahnStufe", FieldType::Short)};
  for (const char* d : {"MahnDatum1", "MahnDatum2", "MahnDatum3", "MahnDatum4", "MahnDatum5"})
    s.Fields.push_back(Of(d, FieldType::Date));
  return s;
}

void Append(TableOutput& out, const OpenItemRecord& r) {
  if (r.Lfdnr) out.Set("Lfdnr", FieldValue(*r.Lfdnr));
  out.Text("Auftragnr", r.Auftragnr);
  out.Text("Kundennr", r.Kundennr);
  SetDay(out, "Datum", r.Datum);
  SetDay(out, "FaelligAm", r.FaelligAm);
  SetNumber(out, "Betrag", r.Betrag);
  SetNumber(out, "Bezahlt", r.Bezahlt);
  out.Text("Uneinbringlich", r.Uneinbringlich);
  if (r.MahnStufe) out.Set("MahnStufe", FieldValue(*r.MahnStufe));
  for (int n = 0; n < 5; ++n) SetDay(out, ("MahnDatum" + std::to_string(n + 1)).c_str(), r.MahnDatum[n]);
  out.Append();
}

struct PaymentRecord {
  std::string Auftragnr, Kundennr;
  Day ZahlDatum;
  std::optional<double> Betrag, Skonto;
  std::string Bemerkung;
  Moment AngelegtAm;
  std::string AngelegtVon;
};

TableSchema PaymentSchema(bool purchases) {
  TableSchema s;
  s.FileName = purchases ? "UmsatzBe.db" : "Umsatz.db";
  s.Fields = {A("Auftragnr", 12), A("Kundennr", 8), Of("ZahlDatum", FieldType::Date), Of("Betrag", FieldType::Money),
              Of("Skonto", FieldType::Money), A("Bemerkung", 80), Of("AngelegtAm", FieldType::Timestamp),
              A("AngelegtVon", 3)};
  return s;
}

void Append(TableOutput& out, const PaymentRecord& r) {
  out.Text("Auftragnr", r.Auftragnr);
  out.Text("Kundennr", r.Kundennr);
  SetDay(out, "ZahlDatum", r.ZahlDatum);
  SetNumber(out, "Betrag", r.Betrag);
  SetNumber(out, "Skonto", r.Skonto);
  out.Text("Bemerkung", r.Bemerkung);
  if (r.AngelegtAm.Date.Year != 0)
    out.Set("AngelegtAm", FieldValue::DateTime(EncodeDate(r.AngelegtAm.Date.Year, r.AngelegtAm.Date.Month,
                                                          r.AngelegtAm.Date.DayOfMonth) +
                                               (r.AngelegtAm.Hour * 60 + r.AngelegtAm.Minute) / 1440.0));
  out.Text("AngelegtVon", r.AngelegtVon);
  out.Append();
}

// ---- bookkeeping and tax rates -----------------------------------------------

struct BookkeepingRecord {
  int Lfdnr = 0;  // the old record number; the import draws new keys
  std::string Auftragnr;
  Day Buchungsdatum;
  std::string BelegNr, Konto, GegenKonto;
  std::optional<double> Betrag;
  std::string Steuersatz, Buchtext, AngelegtVon;
};

TableSchema BookkeepingSchema(bool archive) {
  TableSchema s;
  s.FileName = archive ? "Fibuarchiv.db" : "Fibu.db";
  s.KeyFields = 1;
  s.BlockSizeKb = 16;
  s.Fields = {Of("Lfdnr", FieldType::Long), A("Auftragnr", 12),    Of("Buchungsdatum", FieldType::Date),
              A("BelegNr", 20),             A("Konto", 20),         A("GegenKonto", 20),
              Of("Betrag", FieldType::Money), A("Steuersatz", 1),  A("Buchtext", 80),
              A("AngelegtVon", 3)};
  return s;
}

void Append(TableOutput& out, const BookkeepingRecord& r) {
  out.Set("Lfdnr", FieldValue(r.Lfdnr));
  out.Text("Auftragnr", r.Auftragnr);
  SetDay(out, "Buchungsdatum", r.Buchungsdatum);
  out.Text("BelegNr", r.BelegNr);
  out.Text("Konto", r.Konto);
  out.Text("GegenKonto", r.GegenKonto);
  SetNumber(out, "Betrag", r.Betrag);
  out.Text("Steuersatz", r.Steuersatz);
  out.Text("Buchtext", r.Buchtext);
  out.Text("AngelegtVon", r.AngelegtVon);
  out.Append();
}

struct TaxRateRecord {
  int Lfdnr = 0;
  std::string Steuersatz, SteuersatzEG, SteuersatzSonst, Bezeichnung;
  double Steuer = 0;
  Day GueltigAb;
};

TableSchema TaxRateSchema() {
  TableSchema s;
  s.FileName = "StSatz.db";
  s.KeyFields = 1;
  s.Fields = {Of("Lfdnr", FieldType::Long), A("Steuersatz", 1), A("SteuersatzEG", 1), A("SteuersatzSonst", 1),
              A("Bezeichnung", 60), Of("Steuer", FieldType::Number), Of("GueltigAb", FieldType::Date)};
  return s;
}

void Append(TableOutput& out, const TaxRateRecord& r) {
  out.Set("Lfdnr", FieldValue(r.Lfdnr));
  out.Text("Steuersatz", r.Steuersatz);
  out.Text("SteuersatzEG", r.SteuersatzEG);
  out.Text("SteuersatzSonst", r.SteuersatzSonst);
  out.Text("Bezeichnung", r.Bezeichnung);
  out.Set("Steuer", FieldValue(r.Steuer));
  SetDay(out, "GueltigAb", r.GueltigAb);
  out.Append();
}

const std::vector<TaxRateRecord> kTaxRates = {
    {1, "0", "0", "0", "Steuerfrei", 0, {1990, 1, 1}},
    {2, "1", "3", "5", "Normaler Satz 19 %", 19, {2007, 1, 1}},
    {3, "2", "4", "6", "Ermäßigter Satz 7 %", 7, {1983, 7, 1}},
};

// ---- settings ------------------------------------------------------------------

// One column of a settings table with its value in the single row.
struct SettingColumn {
  FieldDef def;
  FieldValue value;  // a text value is UTF-8
};

SettingColumn Flag(const char* name, const char* v) { return {A(name, 1), FieldValue(v)}; }
SettingColumn Text(const char* name, const char* v, int size = 40) { return {A(name, size), FieldValue(v)}; }
SettingColumn Short(const char* name, int v) { return {Of(name, FieldType::Short), FieldValue(v)}; }

std::vector<SettingColumn> SetupColumns(bool small, const SampleOptions& o) {
  const auto count = [&](int n) { return std::to_string(n + 1); };
  std::vector<SettingColumn> c;
  // The counters hold the next number; the small fixture shows the odd forms
  // old data has: blanks, a hexadecimal number, text, nothing, 0, negative.
  if (small) {
    for (auto&& [name, v] : {std::pair{"KunNr", " 10500 "}, {"LfrNr", "0x1F"}, {"MabNr", "abc"}, {"ArtNr", ""},
                             {"AGNr", "0"}, {"ABNr", "-5"}, {"LSNr", "3001"}, {"RGNr", "20001"}, {"RBNr", "25001"},
                             {"GSNr", "30001"}, {"PANr", "4001"}, {"BENr", "5004"}, {"STNr", "6001"},
                             {"SONr", "7001"}})
      c.push_back(Text(name, v, 12));
  } else {
    for (auto&& [name, v] : {std::pair{"KunNr", count(o.Customers)}, {"LfrNr", count(o.Suppliers)},
                             {"MabNr", count(o.Employees)}, {"ArtNr", count(o.Articles)},
                             {"AGNr", std::string("1")}, {"ABNr", std::string("1")}, {"LSNr", std::string("1")},
                             {"RGNr", std::to_string(100001 + o.SalesDocuments)}, {"RBNr", std::string("1")},
                             {"GSNr", std::string("1")}, {"PANr", std::string("1")},
                             {"BENr", std::to_string(500001 + o.PurchaseDocuments)}, {"STNr", std::string("1")},
                             {"SONr", std::string("1")}})
      c.push_back({Of(name, FieldType::Long), FieldValue(std::stoi(v))});
  }
  // Quantity booking: "j" and "J" book ("B"), "n" does not; the rest as it is.
  for (auto&& [name, v] : {std::pair{"AtrAGMenBuchen", "j"}, {"AtrABMenBuchen", "n"}, {"AtrLSMenBuchen", "J"},
                           {"AtrRGMenBuchen", "x"}, {"AtrRBMenBuchen", ""}, {"AtrGSMenBuchen", "N"},
                           {"BstANMenBuchen", "J"}, {"BstBEMenBuchen", "j"}, {"BstSTMenBuchen", "N"},
                           {"BstSOMenBuchen", "n"}})
    c.push_back(Flag(name, v));
  const char* titles[5] = {"Zahlungserinnerung", "1. Mahnung", "2. Mahnung", "Letzte Mahnung", "Inkasso"};
  const double fees[5] = {0, 2.5, 5, 10, 25.5};
  for (int n = 1; n <= 5; ++n) {
    const std::string s = std::to_string(n);
    c.push_back({A(("Mahntitel" + s).c_str(), 40), FieldValue(titles[n - 1])});
    c.push_back({M(("Mahntext" + s).c_str(), 20),
                 FieldValue("Sehr geehrte Damen und Herren,\r\nbitte überweisen Sie den offenen Betrag "
                            "(Stufe " + s + ", Gebühr " + std::to_string(static_cast<int>(fees[n - 1])) + " €).")});
    c.push_back({Of(("MahnGebuehr" + s).c_str(), FieldType::Money), FieldValue(fees[n - 1])});
  }
  c.push_back(Short("BLZPruefLaenge", 8));
  c.push_back(Flag("Bu_Aktiv", "J"));
  // Settings copied under their key (some renamed on the way).
  for (auto&& [name, v] : {std::pair{"DezStMenge", 3}, {"DezStPreis", 2}, {"DezStGPreis", 2}, {"DezStMengeDruck", 2},
                           {"DezStPreisDruck", 2}, {"DezStGPreisDruck", 2}})
    c.push_back(Short(name, v));
  for (const char* name : {"AtrABOPBuchen", "AtrLSOPBuchen", "AtrRGOPBuchen", "AtrRBOPBuchen", "AtrGSOPBuchen",
                           "AtrHoehereAtrDrucken", "AtrGedrTypenAnzeigen", "AtrVertreterNrAnzeigen"})
    c.push_back(Flag(name, "J"));
  c.push_back({Of("AtrOPVorhandenHinweis", FieldType::Logical), FieldValue(true)});
  for (auto&& [name, v] : {std::pair{"AtrFreiF01", "Projekt"}, {"AtrFreiF02", "Kostenstelle"}, {"AtrFreiF03", ""},
                           {"AtrFreiF04", "Lieferwoche"}, {"AtrBnkLAVerwZw1", "Rechnung %RGNR%"},
                           {"AtrBnkLAVerwZw2", "Kunde %KUNNR%"}, {"AtrBnkAufraggeberName", "Muster-Handel GmbH"},
                           {"AtrBnkKtoNr", "4711081500"}, {"AtrBnkBLZ", "60050101"},
                           {"AtrBnkBestandsname", "DTAUS0.TXT"}, {"BstBnkUwsgVerwZw1", "Bestellung %BSTNR%"},
                           {"BstBnkUwsgVerwZw2", "Kd.-Nr. %KDNRBEILFR%"},
                           {"BstBnkAufraggeberName", "Muster-Handel GmbH"}, {"BstBnkKtoNr", "4711081500"},
                           {"BstBnkBLZ", "60050101"}, {"BstBnkBestandsname", "DTAUS1.TXT"},
                           {"BstBnkTageVorFaelligkeit", "3"}, {"BstFreiF01", "Lieferant-Ref."},
                           {"BstFreiF02", ""}, {"BstFreiF03", ""}, {"BstFreiF04", "Termin"}})
    c.push_back(Text(name, v));
  for (const char* name : {"BstBEOPBuchen", "BstSTOPBuchen", "BstSOOPBuchen"}) c.push_back(Flag(name, "N"));
  for (auto&& [name, v] :
       {std::pair{"BezSteuer", "USt."}, {"Bank1", "Kreissparkasse Esslingen"}, {"BLZ1", "61150020"},
        {"KtoNr1", "123456"}, {"Bank2", "Postbank Stuttgart"}, {"BLZ2", "60010070"}, {"KtoNr2", "98765-703"},
        {"Bank3", ""}, {"BLZ3", ""}, {"KtoNr3", ""}, {"FensterAbsender", "Muster-Handel GmbH · Lindenstraße 4 · 70173 Stuttgart"},
        {"Bu_Pfad", "C:\\FIBU\\DATEN"}, {"Bu_ErlKto", "8400"}, {"Bu_ErlKtoBar", "8401"}, {"Bu_GldKto", "1200"},
        {"Bu_GldKtoBar", "1000"}, {"Bu_AufwKto", "3400"}, {"Bu_AufwGeldKto", "1200"}})
    c.push_back(Text(name, v, 60));
  for (const char* name : {"ArtVKNeuberechnen", "AtrKunKontaktAktual", "BstLfrKontaktAktual"})
    c.push_back(Flag(name, "J"));
  return c;
}

std::vector<SettingColumn> Setup2Columns(bool small) {
  std::vector<SettingColumn> c;
  for (int n = 1; n <= 10; ++n) {
    const std::string name = (n < 10 ? "KunFreiF0" : "KunFreiF") + std::to_string(n);
    // The small fixture lacks KunFreiF10: the import names it in a warning.
    if (!(small && n == 10)) c.push_back({A(name.c_str(), 40), FieldValue("Kundenfeld " + std::to_string(n))});
  }
  // Written in lower case: setting names compare without regard to case.
  c.push_back(Text(small ? "kunfibuktonr" : "KunFibuKtoNr", "10000"));
  for (auto&& [name, v] : {std::pair{"KunFibuKtoSamKtoNr", "10000"}, {"KunFibuKtoVorgArt", "1"},
                           {"KunFibuKtoDoppelte", "N"}, {"KunFibuKtoVon", "10000"}, {"KunFibuKtoBis", "69999"},
                           {"KunFibuKtoDifferenz", "1"}, {"KunFibuKtoDiffGrenze", "100"}, {"KunFibuKtoAnz", "5"}})
    c.push_back(Text(name, v, 12));
  for (int n = 1; n <= 10; ++n) {
    const std::string name = (n < 10 ? "LfrFreiF0" : "LfrFreiF") + std::to_string(n);
    c.push_back({A(name.c_str(), 40), FieldValue("Lieferantenfeld " + std::to_string(n))});
  }
  for (auto&& [name, v] : {std::pair{"LfrFibuKtoNr", "70000"}, {"LfrFibuKtoSamKtoNr", "70000"},
                           {"LfrFibuKtoVorgArt", "1"}, {"LfrFibuKtoDoppelte", "N"}, {"LfrFibuKtoVon", "70000"},
                           {"LfrFibuKtoBis", "99999"}, {"LfrFibuKtoDifferenz", "1"}, {"LfrFibuKtoDiffGrenze", "100"},
                           {"LfrFibuKtoAnz", "5"}})
    c.push_back(Text(name, v, 12));
  for (int n = 1; n <= 6; ++n)
    c.push_back({A(("MabFreiF0" + std::to_string(n)).c_str(), 40), FieldValue("Mitarbeiterfeld " + std::to_string(n))});
  for (int n = 1; n <= 4; ++n)
    c.push_back({A(("ArtFreiF0" + std::to_string(n)).c_str(), 40), FieldValue("Artikelfeld " + std::to_string(n))});
  c.push_back(Flag("ArtBezText", "J"));
  c.push_back(Flag("ArtNrGross", "N"));
  c.push_back(Flag("ArtBestDivPreiseinheit", "J"));
  c.push_back(Flag("BankingAktiv", "N"));
  c.push_back({Of("Eurokurs", FieldType::Number), FieldValue(1.95583)});
  c.push_back(Text("LandInland", "Deutschland"));
  c.push_back(Text("LandEUAusland", "EU-Ausland"));
  for (auto&& [name, v] : {std::pair{"EuroFibuMandantNr", "1"}, {"EuroFibuMandantName", "Muster-Handel"},
                           {"EuroFibuStapelNr", "1"}, {"EuroFibuStapelName", "Import"}, {"EuroFibuZahlZielNr", "14"},
                           {"EuroFibuKtoAutomAnlegen", "J"}, {"EuroFibuKtoAutomAktual", "N"}})
    c.push_back(Text(name, v));
  // "FibuAktiv" is not read while "Bu_Aktiv" is "J"; the generated
  // installation has it all the same.
  if (!small) c.push_back(Flag("FibuAktiv", "N"));
  for (const char* name : {"FibuBuchZusammenfassen", "FibuRGUebergabe", "FibuZEUebergabe", "FibuBEUebergabe",
                           "FibuZAUebergabe"})
    c.push_back(Flag(name, "J"));
  c.push_back(Short("FibuBelegMaxLaenge", 12));
  for (auto&& [name, v] : {std::pair{"FibuRGBuchtext", "Rechnung %RGNR%"}, {"FibuRGBeleg", "%RGNR%"},
                           {"FibuZEBuchtext", "Zahlung %RGNR%"}, {"FibuZEBeleg", "%RGNR%"},
                           {"FibuBEBuchtext", "Eingangsrechnung %BSTNR%"}, {"FibuBEBeleg", "%BSTNR%"},
                           {"FibuZABuchtext", "Zahlung %BSTNR%"}, {"FibuZABeleg", "%BSTNR%"},
                           {"FibuKtoMahngebuehr", "8920"}, {"FibuKtoMahnzinsen", "8650"},
                           {"FibuKtoLfrMahngebuehr", "4970"}, {"FibuKtoLfrMahnzinsen", "2110"},
                           {"FibuDebiKrediKtoAutom", "J"}})
    c.push_back(Text(name, v));
  // The small fixture lacks "FibuArchivierArt" and "DatevSachbearbeiter".
  if (!small) c.push_back(Text("FibuArchivierArt", "1"));
  for (auto&& [name, v] : {std::pair{"DatevBeraternr", "12345"}, {"DatevMandantnr", "678"},
                           {"DatevAbrechnungsnr", "1/2009"}})
    c.push_back(Text(name, v));
  if (!small) c.push_back(Text("DatevSachbearbeiter", "Meier"));
  return c;
}

void WriteSettings(const fs::path& dir, const char* file, const std::vector<SettingColumn>& columns,
                   SampleReport& report) {
  TableSchema s;
  s.FileName = file;
  s.BlockSizeKb = 16;
  for (const auto& c : columns) s.Fields.push_back(c.def);
  WriteTable(dir, s, report, [&](TableOutput& out) {
    for (const auto& c : columns) {
      if (c.value.IsText())
        out.Text(c.def.name, c.value.Text());
      else
        out.Set(c.def.name, c.value);
    }
    out.Append();
  });
}

// ---- print forms ---------------------------------------------------------------

struct FormRecord {
  std::string Modul, Typ, Bezeichnung, EtikettListe, DateiErsteSeite;
  std::optional<int> Sortierung, Ausdrucke;
  std::string Bemerkung;
};

TableSchema FormSchema() {
  TableSchema s;
  s.FileName = "Formular.db";
  s.Fields = {A("Modul", 20),   A("Typ", 20),   A("Bezeichnung", 60),          A("EtikettListe", 1),
              A("DateiErsteSeite", 80), Of("Sortierung", FieldType::Short), Of("Ausdrucke", FieldType::Short),
              M("Bemerkung", 20)};
  return s;
}

void Append(TableOutput& out, const FormRecord& r) {
  out.Text("Modul", r.Modul);
  out.Text("Typ", r.Typ);
  out.Text("Bezeichnung", r.Bezeichnung);
  out.Text("EtikettListe", r.EtikettListe);
  out.Text("DateiErsteSeite", r.DateiErsteSeite);
  if (r.Sortierung) out.Set("Sortierung", FieldValue(*r.Sortierung));
  if (r.Ausdrucke) out.Set("Ausdrucke", FieldValue(*r.Ausdrucke));
  out.Text("Bemerkung", r.Bemerkung);
  out.Append();
}

// The i-th of n items is one of the p percent chosen, spread evenly: the
// first n items hold n * p / 100 of them (rounded down).
bool Share(int i, int percent) {
  return static_cast<int64_t>(i + 1) * percent / 100 > static_cast<int64_t>(i) * percent / 100;
}

// The layouts are stored as they are and never read: any bytes do, NUL and
// high bytes included.
void WriteFormFile(const fs::path& dir, const std::string& name) {
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out << "[Layout]\r\nName=" << name << "\r\n" << std::string("\0\x01\x80\xff", 4) << "\r\nEnde\r\n";
  if (!out) throw Error("Die Formulardatei " + (dir / name).string() + " kann nicht geschrieben werden.");
}

}  // namespace

void WriteSmallLedgerTables(const fs::path& dataDir, const fs::path& formDir, SampleReport& report) {
  // ---- "Offpos.db": matched against sales documents only
  const std::vector<OpenItemRecord> salesItems = {
      // MahnDatum2 and MahnDatum4 -> MAHNSTUFE 4 (the copied 1 is replaced); "j" -> "N".
      {.Auftragnr = "10001", .Kundennr = "101", .Datum = {2021, 1, 15}, .FaelligAm = {2021, 2, 14}, .Betrag = 119,
       .Bezahlt = 0, .Uneinbringlich = "j", .MahnDatum = {{}, {2021, 3, 1}, {}, {2021, 5, 1}, {}}, .MahnStufe = 1,
       .Lfdnr = 7},
      // No DATUM: JAHR 1899, MONAT 12, WOCHE 52, QUARTAL 4; no dunning date -> 0; "J" stays.
      {.Auftragnr = "10003", .Kundennr = "     103", .Betrag = 59.5, .Bezahlt = 9.5, .Uneinbringlich = "J"},
      // Exists only as a purchase document: dropped.
      {.Auftragnr = "5001", .Kundennr = "101", .Datum = {2021, 1, 20}, .Betrag = 250},
      // Blank number: skipped, counted.
      {.Auftragnr = "   ", .Kundennr = "101", .Datum = {2021, 1, 21}, .Betrag = 1},
      // Unknown customer: kept without partner; all five dunning dates -> 5.
      {.Auftragnr = "10002", .Kundennr = "999", .Datum = {2020, 12, 31}, .Betrag = 23.8,
       .MahnDatum = {{2021, 1, 10}, {2021, 1, 20}, {2021, 1, 30}, {2021, 2, 10}, {2021, 2, 20}}},
  };
  // ---- "OffPosBe.db": matched against purchase documents only
  const std::vector<OpenItemRecord> purchaseItems = {
      // MAHNSTUFE 2 as copied, whatever the dunning dates.
      {.Auftragnr = "5001", .Kundennr = "201", .Datum = {2021, 2, 1}, .Betrag = 250, .Bezahlt = 100,
       .MahnDatum = {{2021, 3, 1}, {}, {}, {}, {}}, .MahnStufe = 2},
      // Exists only as a sales document: dropped.
      {.Auftragnr = "10001", .Kundennr = "201", .Datum = {2021, 2, 2}, .Betrag = 5},
      // Sales and purchase document of this number: the purchase one; partner 101 is the supplier.
      {.Auftragnr = "10002", .Kundennr = "     101", .Datum = {2021, 6, 1}, .Betrag = 360, .Uneinbringlich = "N"},
  };
  WriteTable(dataDir, OpenItemSchema(false), report, [&](TableOutput& out) {
    for (const auto& r : salesItems) Append(out, r);
  });
  WriteTable(dataDir, OpenItemSchema(true), report, [&](TableOutput& out) {
    for (const auto& r : purchaseItems) Append(out, r);
  });

  // ---- "Umsatz.db" and "UmsatzBe.db"
  const std::vector<PaymentRecord> received = {
      // 4 January 2021: ZAHLWOCHE 1; the old audit columns are copied.
      {.Auftragnr = "10001", .Kundennr = "101", .ZahlDatum = {2021, 1, 4}, .Betrag = 100, .Skonto = 2.38,
       .Bemerkung = "Überweisung, Skonto 2 % (€)", .AngelegtAm = {{2021, 1, 4}, 10, 30}, .AngelegtVon = "HM"},
      // 30 December 2024: ZAHLJAHR 2024, ZAHLWOCHE 1.
      {.Auftragnr = "10005", .Kundennr = "     108", .ZahlDatum = {2024, 12, 30}, .Betrag = 50},
      // Exists only as a purchase document: dropped.
      {.Auftragnr = "5002", .Kundennr = "101", .ZahlDatum = {2021, 2, 5}, .Betrag = 10},
      // No payment date: the zero date's calendar columns; no customer.
      {.Auftragnr = "10004", .Betrag = 5},
  };
  const std::vector<PaymentRecord> paid = {
      {.Auftragnr = "5002", .Kundennr = "     101", .ZahlDatum = {2021, 3, 1}, .Betrag = 150, .Skonto = 3},
      {.Auftragnr = "99999", .Kundennr = "201", .ZahlDatum = {2021, 3, 2}, .Betrag = 1},  // unknown document
  };
  WriteTable(dataDir, PaymentSchema(false), report, [&](TableOutput& out) {
    for (const auto& r : received) Append(out, r);
  });
  WriteTable(dataDir, PaymentSchema(true), report, [&](TableOutput& out) {
    for (const auto& r : paid) Append(out, r);
  });

  // ---- "Fibu.db" and "Fibuarchiv.db": old "Lfdnr" values never arrive
  const std::vector<BookkeepingRecord> fibu = {
      {1, "10001", {2021, 1, 1}, "RG10001", "10101", "8400", 119, "1", "Rechnung 10001 Müller", "HM"},
      // Only a purchase document has this number: the row stays without link.
      {2, "5001", {2021, 1, 3}, "BE5001", "3400", "70201", 250, "1", "Eingangsrechnung 5001", ""},
      {3, "", {2021, 1, 31}, "U01", "1200", "1000", 500, "", "Umbuchung Kasse", ""},
  };
  const std::vector<BookkeepingRecord> archive = {
      {1, "10003", {2021, 3, 15}, "RG10003", "10103", "8400", 59.5, "1", "Rechnung 10003", "JS"},
      {2, "10002", {2020, 12, 31}, "RG10002", "10999", "8400", 23.8, "2", "Barverkauf", ""},
  };
  WriteTable(dataDir, BookkeepingSchema(false), report, [&](TableOutput& out) {
    for (const auto& r : fibu) Append(out, r);
  });
  WriteTable(dataDir, BookkeepingSchema(true), report, [&](TableOutput& out) {
    for (const auto& r : archive) Append(out, r);
  });
  WriteTable(dataDir, TaxRateSchema(), report, [&](TableOutput& out) {
    for (const auto& r : kTaxRates) Append(out, r);
  });

  // ---- "Setup.DB" and "Setup2.DB"
  WriteSettings(dataDir, "Setup.DB", SetupColumns(true, {}), report);
  WriteSettings(dataDir, "Setup2.DB", Setup2Columns(true), report);

  // ---- "Formular.db" and the form folder (names in mixed case)
  const std::string fiftyFive = "Rechnung mit Zahlschein und Bankverbindung (Querformat)";  // 55 characters
  const std::vector<FormRecord> forms = {
      // Listed in upper case, on disk "RECHNG.lst" and "RECHNG.lsv".
      {"Auftrag", "Rechnung", "Rechnung Standard", "B", "RECHNG.LST", 1, 2, "Mit Logo"},
      // Module and type of row 27 in other case: MODUL "Kun", TYP "E".
      {"kunden", "etikett", "Adressetikett 3x8", "", "Kunetik.lbl", 2, 1, ""},
      // A type "Auftrag" does not list: not imported.
      {"Auftrag", "Mahnung", "Mahnung alt", "B", "MAHNALT.LST", 3, 1, ""},
      // Sketch file missing: not imported.
      {"Auftrag", "Lieferschein", "Lieferschein", "D", "LIEFER.LST", 4, 1, ""},
      // No file: imported without contents; the description is cut to 60.
      {"Artikel", "Liste", fiftyFive, "P", "", 5, 1, "Querformat"},
      // A name with a folder part: treated as missing.
      {"Bestellung", "Bestellung", "Bestellung", "B", "C:\\TopKass7\\BEST.LST", 6, 1, ""},
  };
  WriteTable(dataDir, FormSchema(), report, [&](TableOutput& out) {
    for (const auto& r : forms) Append(out, r);
  });
  fs::create_directories(formDir);
  for (const char* f : {"RECHNG.lst", "RECHNG.lsv", "KUNETIK.LBL", "kunetik.LBV", "MAHNALT.lst", "MAHNALT.lsv",
                        "LIEFER.lst", "BEST.lst", "BEST.lsv"})
    WriteFormFile(formDir, f);
}

void WriteGeneratedLedgerTables(const fs::path& dataDir, const fs::path& formDir, const SampleOptions& o,
                                const Generator& g, SampleReport& report) {
  for (bool purchases : {false, true}) {
    const int documents = purchases ? o.PurchaseDocuments : o.SalesDocuments;
    WriteTable(dataDir, OpenItemSchema(purchases), report, [&](TableOutput& out) {
      for (int i = 0; i < documents; ++i) {
        if (!Share(i, o.OpenItemsPercent)) continue;
        const DocumentRecord d = g.Document(purchases, i);
        OpenItemRecord r{.Auftragnr = d.Auftragnr, .Kundennr = d.Kundennr, .Datum = d.Datum,
                         .Betrag = d.Endbetrag, .Bezahlt = 0.0, .Uneinbringlich = i % 41 == 0 ? "J" : "N"};
        for (int n = 0; n < i % 6 && n < 5; ++n) r.MahnDatum[n] = {2010, 1 + n, 1 + i % 28};
        if (purchases) r.MahnStufe = i % 6;
        Append(out, r);
      }
    });
    WriteTable(dataDir, PaymentSchema(purchases), report, [&](TableOutput& out) {
      for (int i = 0; i < documents; ++i) {
        if (!Share(i, o.PaymentsPercent)) continue;
        const DocumentRecord d = g.Document(purchases, i);
        Append(out, PaymentRecord{.Auftragnr = d.Auftragnr, .Kundennr = d.Kundennr,
                                  .ZahlDatum = {2010, 1 + i % 12, 1 + i % 28}, .Betrag = d.Endbetrag,
                                  .Bemerkung = i % 7 == 0 ? "Überweisung" : ""});
      }
    });
  }
  for (bool archived : {false, true}) {
    const int count = archived ? o.ArchivedBookkeepingRecords : o.BookkeepingRecords;
    WriteTable(dataDir, BookkeepingSchema(archived), report, [&](TableOutput& out) {
      for (int i = 0; i < count; ++i) {
        const bool sale = o.SalesDocuments > 0 && i % 5 != 4;
        const std::string nr = sale ? g.DocumentNumber(false, i % o.SalesDocuments) : "";
        Append(out, BookkeepingRecord{i + 1, nr, {2010, 1 + i % 12, 1 + i % 28}, sale ? "RG" + nr : "U" + std::to_string(i),
                                      sale ? "10000" : "1200", sale ? "8400" : "1000", (i % 1000) + 0.5, "1",
                                      sale ? "Rechnung " + nr : "Umbuchung", ""});
      }
    });
  }
  WriteTable(dataDir, TaxRateSchema(), report, [&](TableOutput& out) {
    for (const auto& r : kTaxRates) Append(out, r);
  });
  WriteSettings(dataDir, "Setup.DB", SetupColumns(false, o), report);
  WriteSettings(dataDir, "Setup2.DB", Setup2Columns(false), report);

  // One form per module and type the new product knows, lists and labels.
  struct Known {
    const char* modul;
    const char* typ;
    bool label;
  };
  static const Known kKnown[] = {
      {"Ansprech-K", "Liste", false}, {"Kunden", "Liste", false},      {"Kunden", "Etikett", true},
      {"Liefer", "Liste", false},     {"Artikel", "Etikett", true},    {"Auftrag", "Angebot", false},
      {"Auftrag", "Rechnung", false}, {"Auftrag", "Lieferschein", false}, {"Bestellung", "Bestellung", false},
      {"Mahnung", "Mahnungen", false}, {"Stückliste", "Liste", false}, {"TKBestellform", "Bestellform", true},
  };
  fs::create_directories(formDir);
  WriteTable(dataDir, FormSchema(), report, [&](TableOutput& out) {
    int n = 0;
    for (const Known& k : kKnown) {
      ++n;
      const std::string base = "FORM" + std::to_string(n);
      Append(out, FormRecord{k.modul, k.typ, std::string(k.modul) + " " + k.typ, n % 2 ? "B" : "D",
                             base + (k.label ? ".LBL" : ".LST"), n, 1, ""});
      WriteFormFile(formDir, base + (k.label ? ".lbl" : ".lst"));
      WriteFormFile(formDir, base + (k.label ? ".lbv" : ".lsv"));
    }
  });
}

}  // namespace nv::sample
