// Users with their rights, and the mail accounts.
#include <algorithm>
#include <map>

#include "db/target_tables.h"
#include "import_common/run_logs.h"
#include "import_mail/mail_import.h"
#include "import_mail/rights_catalogue.h"
#include "platform/cp1252.h"
#include "platform/date_format.h"
#include "platform/windows_paths.h"
#include "wizard/password_scrambler.h"

namespace nv {
namespace {

const std::vector<FieldSpec> kUserFields = {
    {"Kuerzel"}, {"Nr"}, {"Name"}, {"Vorname"}, {"Abteilung"}, {"Telefon"}, {"Fax"}, {"EMail"}, {"Protokoll"},
    {"Admin"}, {"Passwort"}, {"Oeffentlich"}, {"UZeich"}, {"Bild"}, {"BildUnterschr"}, {"LoginVersuche"},
    {"Login"}, {"Logout"}, {"GeaendertAm"}, {"GeaendertVon"}, {"BaumStrukt"}, {"BaumExp"}, {"LetzteMail"},
    {"LetzterOrdner"}};

const std::vector<FieldSpec> kAccountFields = {
    {"Kontoname"}, {"Standard"}, {"Aktiv"}, {"Benutzer"}, {"Benutzername"}, {"EMailAdresse"}, {"AntwortAdresse"},
    {"EingangServer"}, {"EingangKtoName"}, {"EingangPasswort"}, {"EingangAnschlussNr"}, {"AusgangServer"},
    {"AusgangKtoName", true}, {"AusgangPasswort"}, {"AusgangAnschlussNr"}, {"AntworttextSenden"}, {"AntwortText"},
    {"Umleiten"}, {"UmleitAdresse"}, {"MaxDownloadGroesse"}, {"MaxDownloadPruefen"}, {"LeseKopfWennZuGross"},
    {"LoescheZuGrosseMail"}, {"NachDownloadLoeschen"}, {"DownloadAm"}, {"DownloadVon"},
    {"DownloadZaehlerSessions"}, {"DownloadZaehlerEMails"}, {"InternSenden"}, {"Zeitlimit"}, {"OrdnerEingang"},
    {"Verbindung"}};

constexpr int kBothPrograms = 17;

// Copies a source field into a target column; a NULL source leaves the
// column empty, as the new products expect for values never entered.
void CopyValue(const BoundFields& src, const char* field, DataSet& dst, const char* column) {
  paradox::Field* f = src.Find(field);
  if (!f || f->IsNull()) return;
  DataField& c = dst.FieldByName(column);
  switch (f->Type()) {
    case paradox::FieldType::Date:
    case paradox::FieldType::Time:
    case paradox::FieldType::Timestamp:
      if (const auto value = src.DateTime(field)) c.SetAsDateTime(*value);
      break;
    case paradox::FieldType::Short:
    case paradox::FieldType::Long:
    case paradox::FieldType::AutoInc: c.SetAsInteger(f->AsInteger()); break;
    default:
      if (const auto value = src.TextOrNull(field)) c.SetAsString(*value);
      break;
  }
}

// Lower case of windows-1252 text (ASCII and the Latin-1 capitals).
std::string LowerText(std::string text) {
  for (char& ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) ch = static_cast<char>(u + 0x20);
  }
  return text;
}

}  // namespace

bool TdmMailImport::ImportUsers() {
  KeyProgress("");
  auto qryUser = OpenTargetQuery(provider_, "SELECT * FROM BENUTZER ORDER BY KUERZEL");
  qryUser->SetTruncationHandler([this](const std::string& column, const std::string& full, int width) {
    if (logs_) logs_->Cut("BENUTZER", lastKey_, column, full.size(), width);
  });
  qryUserRights_ = OpenAppend("BENRECHT");
  SourceTable users = OpenSource(pdx_->DataDir(), "NV-Benutzer.DB", kUserFields);
  MaxProgress(TImportCounter::imcUser, users->RecordCount());
  const bool targetWasEmpty = qryUser->RecordCount() == 0;

  const BoundFields& f = users.fields;
  const size_t kuerzelWidth = static_cast<size_t>(qryUser->FieldByName("KUERZEL").Size());
  // Old number of the first record of each abbreviation read.
  std::map<std::string, std::string> firstOfAbbreviation;
  for (users->First(); !users->Eof(); users->Next()) {
    const std::string kuerzel = f.Text("Kuerzel");
    if (kuerzelWidth > 0 && kuerzel.size() > kuerzelWidth) {
      // Cut, it could merge two old users into one; the user and with it
      // everything of his stays out, each with its own line in the logs.
      ReportDiscarded("BENUTZER", kuerzel,
                      "Das Kürzel ist länger als " + std::to_string(kuerzelWidth) + " Zeichen.");
      continue;
    }
    int key = 0;
    bool found = false;
    if (!targetWasEmpty) {
      for (qryUser->First(); !qryUser->Eof(); qryUser->Next())
        if (qryUser->FieldByName("KUERZEL").AsString() == kuerzel) {
          found = true;
          break;
        }
    }
    if (found) {
      key = static_cast<int>(qryUser->FieldByName("LFDNR").AsInteger());
      const DataField& program = qryUser->FieldByName("PROGRAMM");
      const int64_t code = program.IsNull() ? 0 : program.AsInteger();
      if (code != kBothPrograms && code != ImportMode) {
        KeyProgress(kuerzel);
        // Changed on the server at once and in the rows read, so that a
        // second old row of the abbreviation sees the new program.
        auto widen = provider_.CreateQuery("UPDATE BENUTZER SET PROGRAMM = :PROGRAMM WHERE LFDNR = :LFDNR");
        widen->Params().ParamByName("PROGRAMM").SetAsInteger(kBothPrograms);
        widen->Params().ParamByName("LFDNR").SetAsInteger(key);
        widen->ExecSQL();
        if (logs_) logs_->Updated("BENUTZER", 1);
        qryUser->Edit();
        qryUser->FieldByName("PROGRAMM").SetAsInteger(kBothPrograms);
        qryUser->Post();
        qryUser->MergeChangeLog();
        IncCounter(TImportCounter::imcUser);
      }
      ImportRights(key, true);
    } else {
      KeyProgress(kuerzel);
      qryUser->Append();
      key = genLfdNr.NextValue();
      DataSet& u = *qryUser;
      u.FieldByName("LFDNR").SetAsInteger(key);
      u.FieldByName("KUERZEL").SetAsString(kuerzel);
      CopyValue(f, "Admin", u, "ISADMIN");
      CopyValue(f, "Vorname", u, "VORNAME");
      const std::string name = f.Text("Name");
      u.FieldByName("NAME").SetAsString(Trim(name).empty() ? std::string("<unbekannt>") : name);
      CopyValue(f, "Abteilung", u, "ABTEILUNG");
      CopyValue(f, "Telefon", u, "TELEFON");
      CopyValue(f, "Fax", u, "FAX");
      CopyValue(f, "EMail", u, "EMAIL");
      u.FieldByName("PASSWORT").SetAsString(ScramblePassword(f.Text("Passwort"), 0));
      u.FieldByName("GEAENDERTAM").SetAsDateTime(Now());
      u.FieldByName("ANGELEGTAM").SetAsDateTime(Now());
      u.FieldByName("GEAENDERTVON").SetAsString("ADM");
      u.FieldByName("ANGELEGTVON").SetAsString("ADM");
      CopyValue(f, "Protokoll", u, "PROTOKOLL");
      u.FieldByName("LOGINVERSUCHE").SetAsInteger(0);
      u.FieldByName("PROGRAMM").SetAsInteger(ImportMode);
      u.FieldByName("PRIVAT").SetAsString(f.Int("Oeffentlich") == 0 ? "J" : "N");
      qryUser->Post();
      IncCounter(TImportCounter::imcUser);
      // Written at once: the rights and later steps refer to the user.
      qryUser->ApplyUpdates();
      qryUser->MergeChangeLog();
      ImportRights(key, false);
    }
    const std::string nr = std::to_string(f.Int("Nr"));
    if (const auto [first, added] = firstOfAbbreviation.try_emplace(kuerzel, nr); !added && logs_) {
      // The later steps know a user by the abbreviation too (tasks name
      // their users so): the administrator learns where they go.
      logs_->Warning("NV-Benutzer.DB", kuerzel, "Kuerzel",
                     "das Kürzel kommt in der Tabelle mehrfach vor (Nr " + first->second + " und Nr " + nr + "); " +
                         (found ? "Nr " + nr + " wird kein eigener Benutzer, alles von ihm gehört zum Benutzer "
                                  "dieses Kürzels"
                                : "jeder Datensatz wird ein eigener Benutzer, die Aufgaben mit diesem Kürzel gehören zum "
                                  "zuletzt gelesenen (Nr " + nr + ")"));
    }
    LnkUserImport.SetIntValue(nr, key);
    LnkUserImport2.SetIntValue(kuerzel, key);
  }
  qryUser->ApplyUpdates();
  FlushRows(*qryUserRights_);
  qryUserRights_.reset();
  KeyProgress("");
  try {
    provider_.ExecSQL("UPDATE BENUTZER SET AKTIV = 'J' WHERE AKTIV IS NULL");
  } catch (const std::exception&) {
    // a target without the column keeps its users as they are
  }
  return true;
}

void TdmMailImport::ImportRights(int userKey, bool checkExisting) {
  if (checkExisting && !rightsLoaded_) {
    // What existed when the lookup was first made; kept for the run.
    auto q = provider_.CreateQuery("SELECT IDENT, BENUTZERLFDNR FROM BENRECHT\r\nORDER BY IDENT, BENUTZERLFDNR");
    DataSet& ds = q->GetDataSet();
    for (q->Open(); !ds.Eof(); ds.Next())
      existingRights_.emplace_back(static_cast<int>(ds.Field(0).AsInteger()), static_cast<int>(ds.Field(1).AsInteger()));
    std::sort(existingRights_.begin(), existingRights_.end());
    rightsLoaded_ = true;
  }
  const std::string emptyPassword = ScramblePassword("", 0);
  TRQClientDataSet& rights = *qryUserRights_;
  for (const RightEntry& entry : RightsCatalogue()) {
    if (entry.program == 0) continue;
    KeyProgress(std::to_string(entry.ident));
    if (checkExisting &&
        std::binary_search(existingRights_.begin(), existingRights_.end(), std::make_pair(entry.ident, userKey)))
      continue;
    AppendRow(rights);
    rights.FieldByName("BENUTZERLFDNR").SetAsInteger(userKey);
    rights.FieldByName("PROGRAMM").SetAsInteger(entry.program);
    rights.FieldByName("IDENT").SetAsInteger(entry.ident);
    rights.FieldByName("PASSWORT").SetAsString(emptyPassword);
    rights.FieldByName("SPERRE").SetAsString(IsLockedRight(entry.ident) ? "J" : "N");
    rights.FieldByName("GEAENDERTAM").SetAsDateTime(ImportTime);
    rights.FieldByName("GEAENDERTVON").SetAsString("ADM");
    PostRow(rights, TImportCounter::imcUserRight);
  }
}

bool TdmMailImport::AccountExists(const std::string& name) {
  if (!accountsLoaded_) {
    auto q = provider_.CreateQuery("SELECT LFDNR, KONTONAME\r\n\tFROM MAILKONTEN\r\nORDER BY KONTONAME");
    DataSet& ds = q->GetDataSet();
    for (q->Open(); !ds.Eof(); ds.Next())
      existingAccounts_.emplace_back(ds.Field(1).AsString(), static_cast<int>(ds.Field(0).AsInteger()));
    accountsLoaded_ = true;
  }
  for (const auto& [kontoname, key] : existingAccounts_)
    if (kontoname == name) {
      AccountMap.SetIntValue(name, key);
      return true;
    }
  return false;
}

void TdmMailImport::ImportAccounts() {
  KeyProgress("");
  auto qryAccounts = OpenAppend("MAILKONTEN");
  SourceTable accounts = OpenSource(pdx_->MailDir(), "MailKonten", kAccountFields);
  MaxProgress(TImportCounter::imcMailAccounts, accounts->RecordCount());
  const BoundFields& f = accounts.fields;
  const bool hasOutgoingName = f.Has("AusgangKtoName");
  for (accounts->First(); !accounts->Eof(); accounts->Next()) {
    const std::string kontoname = f.Text("Kontoname");
    const std::string user = std::to_string(f.Int("Benutzer"));
    if (LnkUserImport.IndexOfName(user) < 0) {
      ReportUnresolved("MAILKONTEN", kontoname, "Benutzer", user);
      continue;
    }
    if (AccountExists(kontoname)) {
      ReportDiscarded("MAILKONTEN", kontoname,
                      "Ein Konto dieses Namens besteht bereits; die E-Mails werden ihm zugeordnet.");
      continue;
    }
    KeyProgress(kontoname);
    DataSet& a = *qryAccounts;
    const int key = AppendRow(*qryAccounts);
    const int userKey = static_cast<int>(LnkUserImport.GetIntValue(user));
    a.FieldByName("BENUTZERLFDNR").SetAsInteger(userKey);
    CopyValue(f, "Kontoname", a, "KONTONAME");
    CopyValue(f, "Standard", a, "STANDARD");
    CopyValue(f, "Aktiv", a, "AKTIV");
    const std::string inbox = f.Text("OrdnerEingang");
    if (!inbox.empty()) {
      const int folder = ResolveFolder("Posteingang\\" + inbox, userKey, true);
      a.FieldByName("LFDNRORDNEREINGANG").SetAsInteger(folder);
      if (folder == 0) ReportUnresolved("MAILKONTEN", kontoname, "OrdnerEingang", inbox);
    }
    CopyValue(f, "Benutzername", a, "NAME");
    if (!f.IsNull("EMailAdresse")) a.FieldByName("EMAILADRESSE").SetAsString(LowerText(f.Text("EMailAdresse")));
    if (!f.IsNull("AntwortAdresse"))
      a.FieldByName("ANTWORTADRESSE").SetAsString(LowerText(f.Text("AntwortAdresse")));
    CopyValue(f, "EingangServer", a, "EINGANGSERVER");
    CopyValue(f, "EingangKtoName", a, "EINGANGKTONAME");
    a.FieldByName("EINGANGPASSWORT").SetAsString(ScramblePassword(f.Text("EingangPasswort"), 0));
    a.FieldByName("EINGANGAUTHTYP").SetAsInteger(1);
    a.FieldByName("EINGANGTYP").SetAsString("POP3");
    CopyValue(f, "EingangAnschlussNr", a, "EINGANGANSCHLUSSNR");
    CopyValue(f, "AusgangServer", a, "AUSGANGSERVER");
    CopyValue(f, hasOutgoingName ? "AusgangKtoName" : "EingangKtoName", a, "AUSGANGKTONAME");
    a.FieldByName("AUSGANGPASSWORT").SetAsString(ScramblePassword(f.Text("AusgangPasswort"), 0));
    a.FieldByName("AUSGANGAUTHTYP").SetAsInteger(2);
    CopyValue(f, "AusgangAnschlussNr", a, "AUSGANGANSCHLUSSNR");
    CopyValue(f, "Verbindung", a, "VERBINDUNG");
    for (const char* same : {"MaxDownloadGroesse", "MaxDownloadPruefen", "LeseKopfWennZuGross", "LoescheZuGrosseMail",
                             "NachDownloadLoeschen", "DownloadAm", "DownloadVon", "DownloadZaehlerSessions",
                             "DownloadZaehlerEMails", "InternSenden", "Zeitlimit"})
      CopyValue(f, same, a, UpperIso8859_1(same).c_str());
    a.FieldByName("NURKOPFZEILEN").SetAsString("N");
    a.FieldByName("NICHTERNEUTLADEN").SetAsString("J");
    a.FieldByName("PRIVAT").SetAsString("V");
    PostRow(*qryAccounts, TImportCounter::imcMailAccounts);
    AccountMap.SetIntValue(kontoname, key);
  }
  FlushRows(*qryAccounts);
  accountsLoaded_ = false;
  existingAccounts_.clear();
  KeyProgress("");
}

}  // namespace nv
