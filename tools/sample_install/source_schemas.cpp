#include "sample_install/source_schemas.h"

namespace nv::sample {

using paradox::FieldType;

namespace {

paradox::FieldDef A(const char* name, int size) { return {name, FieldType::Alpha, size}; }
paradox::FieldDef Of(const char* name, FieldType type) { return {name, type, 0}; }
paradox::FieldDef M(const char* name, int leader) { return {name, FieldType::Memo, leader}; }

}  // namespace

char ArtLetter(AddressKind kind) {
  switch (kind) {
    case AddressKind::Employee: return 'M';
    case AddressKind::Customer: return 'K';
    case AddressKind::Supplier: return 'L';
  }
  return '?';
}

TableSchema AddressTableSchema(AddressKind kind) {
  const bool customer = kind == AddressKind::Customer;
  const bool employee = kind == AddressKind::Employee;
  TableSchema s;
  s.FileName = employee ? "Mitarbei.db" : customer ? "Kunden.db" : "Liefer.db";
  s.KeyFields = 1;
  s.BlockSizeKb = 16;
  auto& f = s.Fields;
  f = {A("Nr", 8)};
  if (employee) f.push_back(A("Kuerzel", 3));
  for (auto&& d : {A("Gruppe", 80), Of("SEIT", FieldType::Date), A("ANREDE", 30), A("Titel", 30), A("VORNAME", 40),
                   A("NAME", 60), A("Name2", 60), A("Name3", 60), A("Briefanrede", 60), A("Strasse", 80),
                   A("Land", 40), A("PLZ", 10), A("Ort", 40), A("Telefon1", 30), A("Telefon2", 30),
                   A("Telefon3", 30), A("Fax", 30), A("EMail", 80)})
    f.push_back(d);
  if (employee) {
    f.push_back(Of("Provision", FieldType::Number));
  } else {
    for (auto&& d : {A("Internet", 80), A("Bank", 60), A("BLZ", 12), A("KontoNr", 20), A("UStIdNr", 20),
                     Of("Rabatt", FieldType::Number), Of("Kreditlimit", FieldType::Money), A("ZahlBedingungen", 120),
                     A("Mahnsperre", 1), A("Auftragssperre", 1), A("Bankeinzug", 1)})
      f.push_back(d);
  }
  f.push_back(A("Serienbriefsperre", 1));
  f.push_back(A("SerienEMailsperre", 1));
  if (customer) {
    f.push_back(A("VertreterNr", 8));
    f.push_back(A("NrZweitadresse", 8));
  }
  if (kind == AddressKind::Supplier) f.push_back(A("KundenNrBeiLfr", 20));
  if (!employee)
    for (auto&& d : {A("FreiFeld1", 60), A("FreiFeld2", 60), A("FreiFeld3", 60)}) f.push_back(d);
  f.push_back(M("Bemerkung", 40));
  if (customer) f.push_back(Of("GeaendertAm", FieldType::Timestamp));
  return s;
}

TableSchema ContactPersonSchema(bool optionalFields) {
  TableSchema s;
  s.FileName = "Ansprech.db";
  s.KeyFields = 3;
  s.BlockSizeKb = 16;
  s.Fields = {A("Art", 1),          A("Nr", 8),       Of("LfdNr", FieldType::Long), A("Anrede", 30),
              A("Vorname", 40),     A("Name", 60),    A("Abteilung", 60),           A("Position", 60),
              A("Telefon", 30)};
  if (optionalFields) s.Fields.push_back(A("Telefon2", 30));
  s.Fields.push_back(A("Fax", 30));
  if (optionalFields) s.Fields.push_back(A("EMail", 80));
  s.Fields.push_back(A("Briefanrede", 60));
  s.Fields.push_back(Of("Geburtstag", FieldType::Date));
  if (optionalFields)
    for (auto&& d : {A("FreiFeld01", 60), A("Serienbriefsperre", 1), A("SerienEMailsperre", 1)}) s.Fields.push_back(d);
  s.Fields.push_back(M("Bemerkung", 40));
  return s;
}

TableSchema GroupSchema() {
  TableSchema s;
  s.FileName = "Gruppen.DB";
  s.KeyFields = 1;
  s.Fields = {A("KurzBez", 40), A("Bezeichnung", 80), M("Bemerkung", 40)};
  return s;
}

TableSchema GroupAssignmentSchema() {
  TableSchema s;
  s.FileName = "GrZuord.DB";
  s.Fields = {A("Nr", 8), A("Gruppe", 40), Of("Zuordnungsdatum", FieldType::Date)};
  return s;
}

TableSchema DeliveryLinkSchema() {
  TableSchema s;
  s.FileName = "Kunlief.db";
  s.Fields = {A("Kundennr", 8), A("NrZweitAdresse", 8)};
  return s;
}

TableSchema ContactSchema(bool optionalFields) {
  TableSchema s;
  s.FileName = "Kontakte.db";
  s.KeyFields = 3;
  s.BlockSizeKb = 16;
  s.Fields = {A("Art", 1), A("Nr", 8), Of(optionalFields ? "ID" : "LfdNr", FieldType::Long),
              Of("Datum", FieldType::Date)};
  if (optionalFields) s.Fields.push_back(Of("Zeit", FieldType::Time));
  for (auto&& d : {A("Name", 60), A("KontaktArt", 40), A("Betreff", 120), A("Erledigt", 1), M("Bemerkung", 40)})
    s.Fields.push_back(d);
  return s;
}

TableSchema ArticleGroupSchema() {
  TableSchema s;
  s.FileName = "ArtGrup.db";
  s.Fields = {A("Gruppe", 40), A("Bezeichnung", 80)};
  return s;
}

TableSchema ArticleSchema() {
  TableSchema s;
  s.FileName = "Artikel.db";
  s.KeyFields = 1;
  s.BlockSizeKb = 16;
  s.Fields = {A("Artikelnr", 20),
              A("Bezeichnung", 80),
              A("Einheit", 10),
              A("Gruppe", 40),
              A("LieferantNr", 8),
              A("LetzteBestellungNr", 12),
              Of("EKPreis", FieldType::Money),
              Of("VKPreis", FieldType::Money),
              A("Steuersatz", 2),
              Of("Bestand", FieldType::Number),
              Of("Mindestbestand", FieldType::Number),
              A("BestandFuehren", 1),
              A("PassiverArtikel", 1),
              A("UmsatzFuehren", 1),
              A("Stueckliste", 1),
              A("StuecklisteUebernehmen", 1),
              A("HauptartikelPreiseUebern", 1),
              M("Langtext", 40)};
  return s;
}

TableSchema CustomerPriceSchema() {
  TableSchema s;
  s.FileName = "KunPreis.db";
  s.KeyFields = 3;
  s.Fields = {A("Kundennr", 8),        A("Artikelnr", 20),        Of("VKabMen", FieldType::Number),
              Of("VK", FieldType::Money), Of("Rabatt", FieldType::Number), A("ArtikelSperre", 1)};
  s.SecondaryIndexes = {{"KunPreisArt", {"Artikelnr"}, false}};
  return s;
}

TableSchema BillOfMaterialsSchema() {
  TableSchema s;
  s.FileName = "Artstlst.db";
  s.KeyFields = 2;
  s.Fields = {A("OArtikelNr", 20), Of("LfdNr", FieldType::Long), A("ArtikelNr", 20), Of("Menge", FieldType::Number),
              Of("Sortierung", FieldType::Long)};
  return s;
}

TableSchema DocumentSchema(bool purchases) {
  TableSchema s;
  s.FileName = purchases ? "Bestell.db" : "Auftrag.db";
  s.KeyFields = 1;
  s.BlockSizeKb = 16;
  s.Fields = {A("Auftragnr", 12), Of("Datum", FieldType::Date), Of("AuftragArt", FieldType::Short)};
  for (const char* t : {"ATRTYP1", "ATRTYP2", "ATRTYP3", "ATRTYP4", "ATRTYP5", "ATRTYP6"}) s.Fields.push_back(A(t, 1));
  for (auto&& d : {A("Kundennr", 8), A("NrZweitAdresse", 8), A("Vertreternr", 8), A("UrsprungNr", 12),
                   A("FortgefuehrtNr", 12), A("Anrede", 30), A("Vorname", 40), A("Name", 60), A("Name2", 60),
                   A("Name3", 60), A("Strasse", 60), A("Land", 40), A("PLZ", 10), A("Ort", 40),
                   A("ZahlBedingungen", 120), Of("Endbetrag", FieldType::Money), A("SammelRechnung", 1),
                   A("OPAngelegt", 1), A("Gebucht", 1), A("Erledigt", 1), A("AlsBezahltGebucht", 1),
                   A("ProvisionFest", 1), A("ProvisionBezahlt", 1), M("Bemerkung", 40)})
    s.Fields.push_back(d);
  return s;
}

TableSchema PositionSchema(bool purchases) {
  TableSchema s;
  s.FileName = purchases ? "BestPos.db" : "AtrPos.db";
  s.KeyFields = 2;
  s.BlockSizeKb = 16;
  s.Fields = {A("Auftragnr", 12),          Of("LfdNr", FieldType::Long),      Of("Pos", FieldType::Number),
              A("Artikelnr", 20),          A("Bezeichnung", 120),             Of("Menge", FieldType::Number),
              A("Einheit", 10),            Of("Einzelpreis", FieldType::Money), Of("Rabatt", FieldType::Number),
              Of("Gesamtpreis", FieldType::Money), A("Steuersatz", 2),        M("Langtext", 40)};
  return s;
}

TableSchema MailTableSchema(const std::string& fileName) {
  TableSchema s;
  s.FileName = fileName;
  s.KeyFields = 1;
  s.Fields = {Of("LfdNr", FieldType::Long),
              A("Ordner", 80),
              Of("Benutzer", FieldType::Short),
              Of("GesendetAm", FieldType::Timestamp),
              Of("LfdNrUrsprung", FieldType::Long),
              Of("LfdNrAntwort", FieldType::Long),
              Of("LfdNrWeiterleitung", FieldType::Long),
              Of("LfdNrUmleitung", FieldType::Long),
              Of("DatumAntwort", FieldType::Timestamp),
              Of("DatumWeiterleitung", FieldType::Timestamp),
              Of("DatumUmleitung", FieldType::Timestamp),
              A("AdressNr", 8),
              A("Von", 255),
              M("An", 10),
              M("CC", 10),
              M("BCC", 10),
              A("AntwortSendenAn", 255),
              A("Betreff", 255),
              A("Gelesen", 1),
              Of("GelesenAm", FieldType::Timestamp),
              A("GelesenVon", 3),
              Of("VerfaelltAm", FieldType::Timestamp),
              Of("SendenAm", FieldType::Timestamp),
              A("Prioritaet", 1),
              A("Vertraulichkeit", 1),
              Of("Oeffentlich", FieldType::Short),
              M("Kopfzeilen", 10),
              M("Text", 10),
              A("Format", 3),
              A("Nachverfolgung", 1),
              A("Bestaetigung", 1),
              M("Anlagen", 10),
              A("AngelegtVon", 3),
              A("GeaendertVon", 3),
              Of("AngelegtAm", FieldType::Timestamp),
              Of("GeaendertAm", FieldType::Timestamp),
              A("SendenUeberKto", 50),
              A("SpeichInOrdner", 80),
              Of("LfdKontaktListe", FieldType::Long),
              Of("LfdNrKontakt", FieldType::Long),
              Of("LfdNrAufgabe", FieldType::Long),
              A("Fehler", 1),
              A("Gesperrt", 1),
              M("Bemerkung", 10),
              Of("MailTyp", FieldType::Short)};
  s.SecondaryIndexes = {{"SORTVON", {"Ordner", "Benutzer", "Von"}, true}};
  return s;
}

}  // namespace nv::sample
