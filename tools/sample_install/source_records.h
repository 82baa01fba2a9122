#pragma once
// Records of the old products' tables as plain values (text in UTF-8), shared
// by the small fixture and the generator, and how each is written into its
// table. A field a table lacks is left out; an empty text or a missing date
// is stored as NULL, as Paradox does.
#include <optional>
#include <string>

#include "sample_install/table_output.h"

namespace nv::sample {

struct Day {
  int Year = 0;  // 0: NULL
  int Month = 1;
  int DayOfMonth = 1;
};

struct Moment {  // date and time of day
  Day Date;
  int Hour = 0;
  int Minute = 0;
};

struct AddressRecord {
  std::string Nr;
  std::string Kuerzel;  // employees
  std::string Gruppe;
  Day Seit;
  std::string Anrede, Titel, Vorname, Name, Name2, Name3, Briefanrede;
  std::string Strasse, Land, Plz, Ort;
  std::string Telefon1, Telefon2, Telefon3, Fax, EMail, Internet;
  std::string Bank, Blz, KontoNr, UStIdNr;
  std::optional<double> Rabatt, Kreditlimit, Provision;
  std::string ZahlBedingungen;
  std::string Mahnsperre, Auftragssperre, Bankeinzug, Serienbriefsperre, SerienEMailsperre;
  std::string VertreterNr, NrZweitadresse;  // customers
  std::string KundenNrBeiLfr;               // suppliers
  std::string FreiFeld1, FreiFeld2, FreiFeld3;
  std::string Bemerkung;
  Moment GeaendertAm;  // customers
};

struct ContactPersonRecord {
  std::string Art, Nr;
  int LfdNr = 1;
  std::string Anrede, Vorname, Name, Abteilung, Position, Telefon, Telefon2, Fax, EMail, Briefanrede;
  Day Geburtstag;
  std::string FreiFeld01, Serienbriefsperre, SerienEMailsperre, Bemerkung;
};

struct GroupRecord {
  std::string KurzBez, Bezeichnung, Bemerkung;
};

struct GroupAssignmentRecord {
  std::string Nr, Gruppe;
  Day Zuordnungsdatum;
};

struct DeliveryLinkRecord {
  std::string Kundennr, NrZweitAdresse;
};

struct ContactRecord {
  std::string Art, Nr;
  int Id = 0;  // "ID" (or "LfdNr" without optional fields)
  Day Datum;
  std::optional<int> MinuteOfDay;  // "Zeit"; nothing: NULL
  std::string Name, KontaktArt, Betreff, Erledigt, Bemerkung;
};

struct ArticleGroupRecord {
  std::string Gruppe, Bezeichnung;
};

struct ArticleRecord {
  std::string Artikelnr, Bezeichnung, Einheit, Gruppe, LieferantNr, LetzteBestellungNr;
  std::optional<double> EKPreis, VKPreis;
  std::string Steuersatz;
  std::optional<double> Bestand, Mindestbestand;
  std::string BestandFuehren, PassiverArtikel, UmsatzFuehren, Stueckliste, StuecklisteUebernehmen,
      HauptartikelPreiseUebern;
  std::string Langtext;
};

struct CustomerPriceRecord {
  std::string Kundennr, Artikelnr;
  double VKabMen = 1;
  std::optional<double> VK, Rabatt;
  std::string ArtikelSperre;
};

struct BillOfMaterialsRecord {
  std::string OArtikelNr;
  int LfdNr = 1;
  std::string ArtikelNr;
  std::optional<double> Menge;
  std::optional<int> Sortierung;
};

// A header of "Auftrag.db" or "Bestell.db" ("NrZweitAdresse" is read for
// sales only).
struct DocumentRecord {
  std::string Auftragnr;
  Day Datum;
  std::optional<int> AuftragArt;
  std::string AtrTyp1, AtrTyp2, AtrTyp3, AtrTyp4, AtrTyp5, AtrTyp6;
  std::string Kundennr, NrZweitAdresse, Vertreternr, UrsprungNr, FortgefuehrtNr;
  std::string Anrede, Vorname, Name, Name2, Name3, Strasse, Land, Plz, Ort, ZahlBedingungen;
  std::optional<double> Endbetrag;
  std::string SammelRechnung, OPAngelegt, Gebucht, Erledigt, AlsBezahltGebucht, ProvisionFest, ProvisionBezahlt;
  std::string Bemerkung;
};

struct PositionRecord {
  std::string Auftragnr;
  int LfdNr = 1;
  std::optional<double> Pos;
  std::string Artikelnr, Bezeichnung;
  std::optional<double> Menge;
  std::string Einheit;
  std::optional<double> Einzelpreis, Rabatt, Gesamtpreis;
  std::string Steuersatz, Langtext;
};

void Append(TableOutput& out, const AddressRecord& r);
void Append(TableOutput& out, const ContactPersonRecord& r);
void Append(TableOutput& out, const GroupRecord& r);
void Append(TableOutput& out, const GroupAssignmentRecord& r);
void Append(TableOutput& out, const DeliveryLinkRecord& r);
void Append(TableOutput& out, const ContactRecord& r);
void Append(TableOutput& out, const ArticleGroupRecord& r);
void Append(TableOutput& out, const ArticleRecord& r);
void Append(TableOutput& out, const CustomerPriceRecord& r);
void Append(TableOutput& out, const BillOfMaterialsRecord& r);
void Append(TableOutput& out, const DocumentRecord& r);
void Append(TableOutput& out, const PositionRecord& r);

}  // namespace nv::sample
