#pragma once
// The old mail product's base tables in a sample installation: the users
// ("NV-Benutzer.DB", in the data directory both old products share), the mail
// accounts ("MailKonten") and the mail tables whose rows name the folders the
// import creates. The records are hand-checked: folders nested several levels
// deep, names with umlauts and mixed letter case, a row of a user who is not
// imported, the old product's counter row. The user and account tables are
// protected with the old product's table password, as it protected them.
#include <filesystem>
#include <string>
#include <vector>

#include "sample_install/table_output.h"

namespace nv::sample {

struct SampleReport;

struct UserRecord {
  int Nr = 0;
  std::string Kuerzel, Name, Vorname, Abteilung, Telefon, Fax, EMail, Protokoll, Admin, Passwort;
  int Oeffentlich = 0;
};

struct MailAccountRecord {
  std::string Kontoname, Standard, Aktiv;
  int Benutzer = 0;
  std::string Benutzername, EMailAdresse, AntwortAdresse, EingangServer, EingangKtoName, EingangPasswort;
  int EingangAnschlussNr = 110;
  std::string AusgangServer, AusgangKtoName, AusgangPasswort;
  int AusgangAnschlussNr = 25;
  int MaxDownloadGroesse = 0;
  std::string MaxDownloadPruefen = "N", LeseKopfWennZuGross = "N", LoescheZuGrosseMail = "N",
              NachDownloadLoeschen = "N", DownloadVon, InternSenden = "N", OrdnerEingang, Verbindung = "LAN";
  int DownloadZaehlerSessions = 0, DownloadZaehlerEMails = 0, Zeitlimit = 60;
};

// One row of a mail table, with the fields the folder step reads and a few
// that show what the row is.
struct MailRecord {
  int LfdNr = 0;
  std::string Ordner;
  int Benutzer = 0;
  std::string Betreff, Von, Text, Format = "TXT";
};

struct MailTableRecords {
  std::string FileName;  // "MailGesendet.DB", ...
  std::vector<MailRecord> Rows;
};

struct MailBase {
  std::vector<UserRecord> Users;
  std::vector<MailAccountRecord> Accounts;
  std::vector<MailTableRecords> MailTables;  // the three mail tables, in table order
};

// The records of the small installation.
const MailBase& SmallMailBase();

// The old table password (windows-1252), as the old product set it.
extern const char* const kOldTablePassword;

// "NV-Benutzer.DB", keyed by "Nr".
TableSchema UserSchema();
// "MailKonten", keyed by "Kontoname"; older installations lack "AusgangKtoName".
TableSchema MailAccountSchema(bool outgoingAccountName = true);

// Writes the users into every data directory and the accounts and mail
// tables into the mail data directory.
void WriteMailBase(SampleReport& report, const std::vector<std::filesystem::path>& dataDirectories,
                   const MailBase& base);

}  // namespace nv::sample
