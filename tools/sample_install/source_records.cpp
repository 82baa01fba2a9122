/*
 * Turns each fixture record into one row of a TableOutput, with one Append overload per record
 * kind. Each overload sets the record's columns by name, then calls out.Append() to close the row,
 * so the order is always fields first, row last. Text fields are handed on every time. Dates with
 * year 0 and unset optional numbers are left out, so those columns stay unset for the row. The
 * column spellings, such as "ANREDE", "VORNAME" and "Nr", are the ones the source tables use.
 */
#include "sample_install/source_records.h"

#include "platform/tdatetime.h"

namespace nv::sample {

using paradox::FieldValue;

namespace {

// A Day with Year 0 stands for a missing date, such as the default {} of customer 107's SEIT, and
// leaves the column unset. Any other year is passed through unchanged, so 1899-12-31 and
// 2999-12-31 reach the table as given.
void SetDay(TableOutput& out, const char* field, const Day& d) {
  if (d.Year != 0) out.Date(field, d.Year, d.Month, d.DayOfMonth);
}

// Only a held value is written. An empty optional leaves the column unset rather than writing 0. A
// held 0 is still written: article A-100's Bestand of 0 goes into the row.
void SetNumber(TableOutput& out, const char* field, const std::optional<double>& v) {
  if (v) out.Set(field, FieldValue(*v));
}

}  // namespace

void Append(TableOutput& out, const AddressRecord& r) {
  out.Text("Nr", r.Nr);
  out.Text("Kuerzel", r.Kuerzel);
  out.Text("Gruppe", r.Gruppe);
  SetDay(out, "SEIT", r.Seit);
  out.Text("ANREDE", r.Anrede);
  out.Text("Titel", r.Titel);
  out.Text("VORNAME", r.Vorname);
  out.Text("NAME", r.Name);
  out.Text("Name2", r.Name2);
  out.Text("Name3", r.Name3);
  out.Text("Briefanrede", r.Briefanrede);
  out.Text("Strasse", r.Strasse);
  out.Text("Land", r.Land);
  out.Text("PLZ", r.Plz);
  out.Text("Ort", r.Ort);
  out.Text("Telefon1", r.Telefon1);
  out.Text("Telefon2", r.Telefon2);
  out.Text("Telefon3", r.Telefon3);
  out.Text("Fax", r.Fax);
  out.Text("EMail", r.EMail);
  out.Text("Internet", r.Internet);
  out.Text("Bank", r.Bank);
  out.Text("BLZ", r.Blz);
  out.Text("KontoNr", r.KontoNr);
  out.Text("UStIdNr", r.UStIdNr);
  SetNumber(out, "Rabatt", r.Rabatt);
  SetNumber(out, "Kreditlimit", r.Kreditlimit);
  SetNumber(out, "Provision", r.Provision);
  out.Text("ZahlBedingungen", r.ZahlBedingungen);
  out.Text("Mahnsperre", r.Mahnsperre);
  out.Text("Auftragssperre", r.Auftragssperre);
  out.Text("Bankeinzug", r.Bankeinzug);
  out.Text("Serienbriefsperre", r.Serienbriefsperre);
  out.Text("SerienEMailsperre", r.SerienEMailsperre);
  out.Text("VertreterNr", r.VertreterNr);
  out.Text("NrZweitadresse", r.NrZweitadresse);
  out.Text("KundenNrBeiLfr", r.KundenNrBeiLfr);
  out.Text("FreiFeld1", r.FreiFeld1);
  out.Text("FreiFeld2", r.FreiFeld2);
  out.Text("FreiFeld3", r.FreiFeld3);
  out.Text("Bemerkung", r.Bemerkung);
  // This follows the same year-0 rule as SetDay but writes date and time as one value. Example:
  // {{2009,12,9},14,30} is encoded at 14:30 with seconds and milliseconds 0. The 1850 value is
  // written too, since only year 0 is skipped.
  if (r.GeaendertAm.Date.Year != 0) {
    const Day& d = r.GeaendertAm.Date;
    out.Set("GeaendertAm", FieldValue::DateTime(EncodeDateTime(
                               DateParts{d.Year, d.Month, d.DayOfMonth, r.GeaendertAm.Hour, r.GeaendertAm.Minute, 0, 0})));
  }
  // Every field must be set before this call; each record yields exactly one row.
  out.Append();
}

void Append(TableOutput& out, const ContactPersonRecord& r) {
  out.Text("Art", r.Art);
  out.Text("Nr", r.Nr);
  // LfdNr has no empty case and is always written. Together with Art and Nr it forms the table's
  // key.
  out.Set("LfdNr", FieldValue(r.LfdNr));
  out.Text("Anrede", r.Anrede);
  out.Text("Vorname", r.Vorname);
  out.Text("Name", r.Name);
  out.Text("Abteilung", r.Abteilung);
  out.Text("Position", r.Position);
  out.Text("Telefon", r.Telefon);
  out.Text("Telefon2", r.Telefon2);
  out.Text("Fax", r.Fax);
  out.Text("EMail", r.EMail);
  out.Text("Briefanrede", r.Briefanrede);
  SetDay(out, "Geburtstag", r.Geburtstag);
  out.Text("FreiFeld01", r.FreiFeld01);
  out.Text("Serienbriefsperre", r.Serienbriefsperre);
  out.Text("SerienEMailsperre", r.SerienEMailsperre);
  out.Text("Bemerkung", r.Bemerkung);
  out.Append();
}

void Append(TableOutput& out, const GroupRecord& r) {
  out.Text("KurzBez", r.KurzBez);
  out.Text("Bezeichnung", r.Bezeichnung);
  out.Text("Bemerkung", r.Bemerkung);
  out.Append();
}

void Append(TableOutput& out, const GroupAssignmentRecord& r) {
  out.Text("Nr", r.Nr);
  out.Text("Gruppe", r.Gruppe);
  SetDay(out, "Zuordnungsdatum", r.Zuordnungsdatum);
  out.Append();
}

void Append(TableOutput& out, const DeliveryLinkRecord& r) {
  out.Text("Kundennr", r.Kundennr);
  out.Text("NrZweitAdresse", r.NrZweitAdresse);
  out.Append();
}

void Append(TableOutput& out, const ContactRecord& r) {
  out.Text("Art", r.Art);
  out.Text("Nr", r.Nr);
  // ID and LfdNr both receive r.Id, so every contact row carries the same number twice. For
  // example, Id 8 writes 8 to both columns.
  out.Set("ID", FieldValue(r.Id));
  out.Set("LfdNr", FieldValue(r.Id));
  SetDay(out, "Datum", r.Datum);
  // The time is stored as the share of a 1440-minute day. 10*60+15 = 615 gives 615/1440 ≈ 0.427,
  // and 16*60 = 960 gives ≈ 0.667. The test checks whether a value is held, not its size, so 0
  // (midnight) would still be written, while {} writes no Zeit.
  if (r.MinuteOfDay) out.Set("Zeit", FieldValue::DateTime(*r.MinuteOfDay / 1440.0));
  out.Text("Name", r.Name);
  out.Text("KontaktArt", r.KontaktArt);
  out.Text("Betreff", r.Betreff);
  out.Text("Erledigt", r.Erledigt);
  out.Text("Bemerkung", r.Bemerkung);
  out.Append();
}

void Append(TableOutput& out, const ArticleGroupRecord& r) {
  out.Text("Gruppe", r.Gruppe);
  out.Text("Bezeichnung", r.Bezeichnung);
  out.Append();
}

void Append(TableOutput& out, const ArticleRecord& r) {
  out.Text("Artikelnr", r.Artikelnr);
  out.Text("Bezeichnung", r.Bezeichnung);
  out.Text("Einheit", r.Einheit);
  out.Text("Gruppe", r.Gruppe);
  out.Text("LieferantNr", r.LieferantNr);
  out.Text("LetzteBestellungNr", r.LetzteBestellungNr);
  SetNumber(out, "EKPreis", r.EKPreis);
  SetNumber(out, "VKPreis", r.VKPreis);
  out.Text("Steuersatz", r.Steuersatz);
  SetNumber(out, "Bestand", r.Bestand);
  SetNumber(out, "Mindestbestand", r.Mindestbestand);
  out.Text("BestandFuehren", r.BestandFuehren);
  out.Text("PassiverArtikel", r.PassiverArtikel);
  out.Text("UmsatzFuehren", r.UmsatzFuehren);
  out.Text("Stueckliste", r.Stueckliste);
  out.Text("StuecklisteUebernehmen", r.StuecklisteUebernehmen);
  out.Text("HauptartikelPreiseUebern", r.HauptartikelPreiseUebern);
  out.Text("Langtext", r.Langtext);
  out.Append();
}

void Append(TableOutput& out, const CustomerPriceRecord& r) {
  out.Text("Kundennr", r.Kundennr);
  out.Text("Artikelnr", r.Artikelnr);
  // VKabMen is always written because, with Kundennr and Artikelnr, it keys the price row.
  out.Set("VKabMen", FieldValue(r.VKabMen));
  SetNumber(out, "VK", r.VK);
  SetNumber(out, "Rabatt", r.Rabatt);
  out.Text("ArtikelSperre", r.ArtikelSperre);
  out.Append();
}

void Append(TableOutput& out, const BillOfMaterialsRecord& r) {
  out.Text("OArtikelNr", r.OArtikelNr);
  out.Set("LfdNr", FieldValue(r.LfdNr));
  out.Text("ArtikelNr", r.ArtikelNr);
  SetNumber(out, "Menge", r.Menge);
  // Like SetNumber, Sortierung is set only when it holds a value.
  if (r.Sortierung) out.Set("Sortierung", FieldValue(*r.Sortierung));
  out.Append();
}

void Append(TableOutput& out, const DocumentRecord& r) {
  out.Text("Auftragnr", r.Auftragnr);
  SetDay(out, "Datum", r.Datum);
  // AuftragArt is set only when held. Documents 10002 and 10004 therefore reach the table with no
  // AuftragArt, leaving only their ATRTYP flags.
  if (r.AuftragArt) out.Set("AuftragArt", FieldValue(*r.AuftragArt));
  out.Text("ATRTYP1", r.AtrTyp1);
  out.Text("ATRTYP2", r.AtrTyp2);
  out.Text("ATRTYP3", r.AtrTyp3);
  out.Text("ATRTYP4", r.AtrTyp4);
  out.Text("ATRTYP5", r.AtrTyp5);
  out.Text("ATRTYP6", r.AtrTyp6);
  out.Text("Kundennr", r.Kundennr);
  out.Text("NrZweitAdresse", r.NrZweitAdresse);
  out.Text("Vertreternr", r.Vertreternr);
  out.Text("UrsprungNr", r.UrsprungNr);
  out.Text("FortgefuehrtNr", r.FortgefuehrtNr);
  out.Text("Anrede", r.Anrede);
  out.Text("Vorname", r.Vorname);
  out.Text("Name", r.Name);
  out.Text("Name2", r.Name2);
  out.Text("Name3", r.Name3);
  out.Text("Strasse", r.Strasse);
  out.Text("Land", r.Land);
  out.Text("PLZ", r.Plz);
  out.Text("Ort", r.Ort);
  out.Text("ZahlBedingungen", r.ZahlBedingungen);
  SetNumber(out, "Endbetrag", r.Endbetrag);
  out.Text("SammelRechnung", r.SammelRechnung);
  out.Text("OPAngelegt", r.OPAngelegt);
  out.Text("Gebucht", r.Gebucht);
  out.Text("Erledigt", r.Erledigt);
  out.Text("AlsBezahltGebucht", r.AlsBezahltGebucht);
  out.Text("ProvisionFest", r.ProvisionFest);
  out.Text("ProvisionBezahlt", r.ProvisionBezahlt);
  out.Text("Bemerkung", r.Bemerkung);
  out.Append();
}

void Append(TableOutput& out, const PositionRecord& r) {
  out.Text("Auftragnr", r.Auftragnr);
  // LfdNr is always written as part of the (Auftragnr, LfdNr) key. Pos is optional, so position 3
  // of 10001 has no Pos column set.
  out.Set("LfdNr", FieldValue(r.LfdNr));
  SetNumber(out, "Pos", r.Pos);
  out.Text("Artikelnr", r.Artikelnr);
  out.Text("Bezeichnung", r.Bezeichnung);
  SetNumber(out, "Menge", r.Menge);
  out.Text("Einheit", r.Einheit);
  SetNumber(out, "Einzelpreis", r.Einzelpreis);
  SetNumber(out, "Rabatt", r.Rabatt);
  SetNumber(out, "Gesamtpreis", r.Gesamtpreis);
  out.Text("Steuersatz", r.Steuersatz);
  out.Text("Langtext", r.Langtext);
  out.Append();
}

}  // namespace nv::sample
