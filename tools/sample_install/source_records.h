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

void Append(TableOutput& out, const AddressRecord& r);
void Append(TableOutput& out, const ContactPersonRecord& r);
void Append(TableOutput& out, const GroupRecord& r);
void Append(TableOutput& out, const GroupAssignmentRecord& r);
void Append(TableOutput& out, const DeliveryLinkRecord& r);
void Append(TableOutput& out, const ContactRecord& r);

}  // namespace nv::sample
