#include "sample_install/mail_base.h"

#include "sample_install/sample_install.h"
#include "sample_install/source_schemas.h"

namespace nv::sample {

using paradox::FieldType;

const char* const kOldTablePassword = "Pk2Tab";

namespace {

paradox::FieldDef A(const char* name, int size) { return {name, FieldType::Alpha, size}; }
paradox::FieldDef Of(const char* name, FieldType type) { return {name, type, 0}; }
paradox::FieldDef M(const char* name, int leader) { return {name, FieldType::Memo, leader}; }

const char* const kCounterRow = "Neue DS-Nr - Dieser Datensatz darf nicht gelöscht werden!";

MailBase BuildSmall() {
  MailBase b;
  // ABC exists in some targets already (the invoicing product's user); MÜL
  // has an umlaut in the abbreviation; "xy" has no name.
  b.Users = {
      {1, "ABC", "Berg", "Anna", "Verwaltung", "0221 12345", "0221 12346", "Anna.Berg@Firma.de", "J", "J", "geheim", 1},
      {2, "MÜL", "Müller", "Jörg", "Vertrieb", "0221 555", "", "jm@firma.de", "N", "N", "", 0},
      {3, "xy", "", "", "", "", "", "", "N", "N", "1234567890", 0},
  };
  MailAccountRecord anna;
  anna.Kontoname = "Anna Büro";
  anna.Standard = "J";
  anna.Aktiv = "J";
  anna.Benutzer = 1;
  anna.Benutzername = "Anna Berg";
  anna.EMailAdresse = "Anna.Berg@Firma.DE";
  anna.AntwortAdresse = "Info@Firma.DE";
  anna.EingangServer = "pop.firma.de";
  anna.EingangKtoName = "anna.berg";
  anna.EingangPasswort = "pöp3";
  anna.AusgangServer = "smtp.firma.de";
  anna.AusgangKtoName = "anna.smtp";
  anna.AusgangPasswort = "smtp-Geheim";
  anna.MaxDownloadGroesse = 2048;
  anna.MaxDownloadPruefen = "J";
  anna.DownloadVon = "ABC";
  anna.DownloadZaehlerSessions = 12;
  anna.DownloadZaehlerEMails = 345;
  anna.OrdnerEingang = "Kunden\\Müller";

  MailAccountRecord joerg;
  joerg.Kontoname = "Jörg privat";
  joerg.Standard = "N";
  joerg.Aktiv = "J";
  joerg.Benutzer = 2;
  joerg.Benutzername = "Jörg Müller";
  joerg.EMailAdresse = "JM@Firma.de";
  joerg.EingangServer = "pop.firma.de";
  joerg.EingangKtoName = "jm";
  joerg.AusgangServer = "smtp.firma.de";
  joerg.OrdnerEingang = "Rückläufer";

  MailAccountRecord shared = anna;  // a name the new product may already know
  shared.Kontoname = "Info";
  shared.Standard = "N";
  shared.EMailAdresse = "Info@Firma.DE";
  shared.OrdnerEingang = "";

  MailAccountRecord orphan = joerg;  // its user is not in the user table
  orphan.Kontoname = "Ehemalige";
  orphan.Benutzer = 9;
  orphan.OrdnerEingang = "Alt";

  b.Accounts = {anna, joerg, shared, orphan};

  b.MailTables = {
      {"MailGesendet.DB",
       {{10, "Gesendet\\Kunden", 1, "Angebot", "Anna.Berg@Firma.de"},
        {11, "Gesendet\\Kunden\\Müller\\Alt", 2, "Rechnung 2004", "jm@firma.de"},
        {12, "Posteingang\\rückläufer", 2, "Wiedervorlage", "jm@firma.de"}}},
      {"MailAusgang.DB", {{20, "Postausgang", 1, "Entwurf", "Anna.Berg@Firma.de"}}},
      {"MailEingang.DB",
       {{1, "Posteingang\\Kunden\\Müller", 1, "Anfrage", "mueller@kunde.de"},
        {2, "Private Ordner\\Posteingang\\Projekte\\2005\\", 1, "Projektplan", "chef@firma.de"},
        {3, "Posteingang\\RÜCKLÄUFER", 2, "Unzustellbar", "postmaster@firma.de"},
        {4, kCounterRow, 1, "", ""},
        {5, "Posteingang\\Fremd", 9, "Alt", "alt@firma.de"},
        {6, "Archiv\\2005", 1, "Ohne Systemordner", "x@y.de"},
        {7, "Posteingang", 1, "Willkommen", "info@norvane.de"}}},
  };
  return b;
}

TableSchema MailTableLayout(const std::string& fileName) { return MailTableSchema(fileName); }

}  // namespace

const MailBase& SmallMailBase() {
  static const MailBase base = BuildSmall();
  return base;
}

TableSchema UserSchema() {
  TableSchema s;
  s.FileName = "NV-Benutzer.DB";
  s.KeyFields = 1;
  s.Password = kOldTablePassword;
  s.Fields = {Of("Nr", FieldType::Short), A("Kuerzel", 3), A("Name", 30), A("Vorname", 20), A("Abteilung", 60),
              A("Telefon", 25), A("Fax", 25), A("EMail", 40), A("Protokoll", 1), A("Admin", 1), A("Passwort", 10),
              Of("Oeffentlich", FieldType::Short), A("UZeich", 3), Of("Bild", FieldType::Graphic),
              Of("BildUnterschr", FieldType::Blob), Of("LoginVersuche", FieldType::Short),
              Of("Login", FieldType::Timestamp), Of("Logout", FieldType::Timestamp),
              Of("GeaendertAm", FieldType::Timestamp), A("GeaendertVon", 3), M("BaumStrukt", 10),
              M("BaumExp", 10), Of("LetzteMail", FieldType::Long), A("LetzterOrdner", 80)};
  return s;
}

TableSchema MailAccountSchema(bool outgoingAccountName) {
  TableSchema s;
  s.FileName = "MailKonten.DB";
  s.KeyFields = 1;
  s.Password = kOldTablePassword;
  s.Fields = {A("Kontoname", 50), A("Standard", 1), A("Aktiv", 1), Of("Benutzer", FieldType::Short),
              A("Benutzername", 50), A("EMailAdresse", 50), A("AntwortAdresse", 50), A("EingangServer", 80),
              A("EingangKtoName", 80), A("EingangPasswort", 50), Of("EingangAnschlussNr", FieldType::Long),
              A("AusgangServer", 80)};
  if (outgoingAccountName) s.Fields.push_back(A("AusgangKtoName", 80));
  for (auto&& f : {A("AusgangPasswort", 50), Of("AusgangAnschlussNr", FieldType::Long), A("AntworttextSenden", 1),
                   M("AntwortText", 10), A("Umleiten", 1), A("UmleitAdresse", 50),
                   Of("MaxDownloadGroesse", FieldType::Long), A("MaxDownloadPruefen", 1),
                   A("LeseKopfWennZuGross", 1), A("LoescheZuGrosseMail", 1), A("NachDownloadLoeschen", 1),
                   Of("DownloadAm", FieldType::Timestamp), A("DownloadVon", 3),
                   Of("DownloadZaehlerSessions", FieldType::Long), Of("DownloadZaehlerEMails", FieldType::Long),
                   A("InternSenden", 1), Of("Zeitlimit", FieldType::Long), A("OrdnerEingang", 80),
                   A("Verbindung", 6)})
    s.Fields.push_back(f);
  return s;
}

namespace {

void Append(TableOutput& out, const UserRecord& r) {
  out.Set("Nr", paradox::FieldValue(r.Nr));
  out.Text("Kuerzel", r.Kuerzel);
  out.Text("Name", r.Name);
  out.Text("Vorname", r.Vorname);
  out.Text("Abteilung", r.Abteilung);
  out.Text("Telefon", r.Telefon);
  out.Text("Fax", r.Fax);
  out.Text("EMail", r.EMail);
  out.Text("Protokoll", r.Protokoll);
  out.Text("Admin", r.Admin);
  out.Text("Passwort", r.Passwort);
  out.Set("Oeffentlich", paradox::FieldValue(r.Oeffentlich));
  out.Set("LoginVersuche", paradox::FieldValue(0));
  out.Append();
}

void Append(TableOutput& out, const MailAccountRecord& r) {
  out.Text("Kontoname", r.Kontoname);
  out.Text("Standard", r.Standard);
  out.Text("Aktiv", r.Aktiv);
  out.Set("Benutzer", paradox::FieldValue(r.Benutzer));
  out.Text("Benutzername", r.Benutzername);
  out.Text("EMailAdresse", r.EMailAdresse);
  out.Text("AntwortAdresse", r.AntwortAdresse);
  out.Text("EingangServer", r.EingangServer);
  out.Text("EingangKtoName", r.EingangKtoName);
  out.Text("EingangPasswort", r.EingangPasswort);
  out.Set("EingangAnschlussNr", paradox::FieldValue(r.EingangAnschlussNr));
  out.Text("AusgangServer", r.AusgangServer);
  out.Text("AusgangKtoName", r.AusgangKtoName);
  out.Text("AusgangPasswort", r.AusgangPasswort);
  out.Set("AusgangAnschlussNr", paradox::FieldValue(r.AusgangAnschlussNr));
  out.Text("AntworttextSenden", "N");
  out.Text("Umleiten", "N");
  out.Set("MaxDownloadGroesse", paradox::FieldValue(r.MaxDownloadGroesse));
  out.Text("MaxDownloadPruefen", r.MaxDownloadPruefen);
  out.Text("LeseKopfWennZuGross", r.LeseKopfWennZuGross);
  out.Text("LoescheZuGrosseMail", r.LoescheZuGrosseMail);
  out.Text("NachDownloadLoeschen", r.NachDownloadLoeschen);
  out.Date("DownloadAm", 2006, 3, 14);
  out.Text("DownloadVon", r.DownloadVon);
  out.Set("DownloadZaehlerSessions", paradox::FieldValue(r.DownloadZaehlerSessions));
  out.Set("DownloadZaehlerEMails", paradox::FieldValue(r.DownloadZaehlerEMails));
  out.Text("InternSenden", r.InternSenden);
  out.Set("Zeitlimit", paradox::FieldValue(r.Zeitlimit));
  out.Text("OrdnerEingang", r.OrdnerEingang);
  out.Text("Verbindung", r.Verbindung);
  out.Append();
}

void Append(TableOutput& out, const MailRecord& r) {
  out.Set("LfdNr", paradox::FieldValue(r.LfdNr));
  out.Text("Ordner", r.Ordner);
  out.Set("Benutzer", paradox::FieldValue(r.Benutzer));
  out.Text("Betreff", r.Betreff);
  out.Text("Von", r.Von);
  out.Text("Text", r.Text);
  out.Text("Format", r.Format);
  out.Set("Oeffentlich", paradox::FieldValue(0));
  out.Set("MailTyp", paradox::FieldValue(0));
  out.Append();
}

template <class Record>
void WriteRows(const std::filesystem::path& dir, const TableSchema& schema, SampleReport& report,
               const std::vector<Record>& rows) {
  TableOutput out(dir, schema);
  for (const auto& r : rows) Append(out, r);
  out.Close();
  report.Tables.push_back({out.Path(), out.Records()});
}

}  // namespace

void WriteMailBase(SampleReport& report, const std::vector<std::filesystem::path>& dataDirectories,
                   const MailBase& base) {
  for (const auto& dir : dataDirectories) WriteRows(dir, UserSchema(), report, base.Users);
  WriteRows(report.MailDataDirectory, MailAccountSchema(), report, base.Accounts);
  for (const char* name : kMailTables) {
    std::vector<MailRecord> rows;
    for (const auto& t : base.MailTables)
      if (t.FileName == name) rows = t.Rows;
    WriteRows(report.MailDataDirectory, MailTableLayout(name), report, rows);
  }
}

}  // namespace nv::sample
