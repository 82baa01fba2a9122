#include "import_invoicing/earlier_import.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>

#include "db/provider.h"
#include "db/data_set.h"
#include "db/query.h"
#include "import_invoicing/form_types.h"
#include "paradox/table.h"
#include "platform/delphi_format.h"
#include "platform/file_names.h"

namespace nv {
namespace fs = std::filesystem;

namespace {

// The old mail tables, in the order a run reads them.
const char* const kMailTables[] = {"MailGesendet.DB", "MailAusgang.DB", "MailEingang.DB", "MailGesendetArchiv.DB",
                                   "MailEingangArchiv.DB"};
// E-mails looked for per old table: a run imports each table from its first
// row on, so an earlier run that wrote any e-mail of a table wrote its first.
constexpr int kMailSamples = 20;
// The row that carries the old product's number counter (windows-1252).
const char* const kCounterRow = "Neue DS-Nr - Dieser Datensatz darf nicht gel\xF6scht werden!";

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string StripExtension(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

int64_t FormsOfInstallation(TRQDBProvider& db, const fs::path& dataDir) {
  const auto file = FindFileIgnoringCase(dataDir, "Formular.db");
  if (!file) return 0;
  std::set<std::tuple<std::string, std::string, std::string>> inTarget;
  // Few rows: every form, since a long description loses the mark when cut.
  auto q = db.CreateQuery("SELECT MODUL, TYP, BEZEICHNUNG FROM DRUCKFORMULAR");
  for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next())
    inTarget.insert({q->GetDataSet().Field(0).AsString(), q->GetDataSet().Field(1).AsString(),
                     q->GetDataSet().Field(2).AsString()});
  if (inTarget.empty()) return 0;
  // The description a run writes, cut to the column as a run cuts it.
  constexpr size_t kDescriptionWidth = 60;
  std::unique_ptr<paradox::Table> opened;
  try {
    opened = std::make_unique<paradox::Table>(file->parent_path(), file->filename().string());
  } catch (const std::exception&) {
    return 0;  // reported where the run reads it
  }
  paradox::Table& source = *opened;
  int64_t found = 0;
  for (source.First(); !source.Eof(); source.Next()) {
    const FormType* type = FindFormType(source.FieldByName("Modul").AsString(), source.FieldByName("Typ").AsString());
    if (!type) continue;
    std::string text = source.FieldByName("Bezeichnung").AsString() +
                       Format(" (%s aus Vor-Version)", {StripExtension(source.FieldByName("DateiErsteSeite").AsString())});
    if (text.size() > kDescriptionWidth) text.resize(kDescriptionWidth);
    if (inTarget.count({type->modul, std::string(1, type->typ), text})) ++found;
  }
  return found;
}

// The subject as a run writes it: trimmed, its first letter in upper case
// (windows-1252).
std::string SubjectAsWritten(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<unsigned char>(c - 32);
  text[0] = static_cast<char>(c);
  return text;
}

int64_t EmailsOfInstallation(TRQDBProvider& db, const fs::path& mailDataDir) {
  auto imported = db.CreateQuery("SELECT COUNT(*) FROM EMAILS WHERE ANGELEGTVON = 'ADM' AND GEAENDERTVON = 'ADM'");
  imported->Open();
  const int64_t marked = imported->GetDataSet().Field(0).AsInteger();
  if (marked == 0) return 0;
  // Subject (as a run writes it) and creation time (to the second; -1 when
  // none) of the marked e-mails.
  std::set<std::pair<std::string, int64_t>> marks;
  auto rows = db.CreateQuery(
      "SELECT BETREFF, ANGELEGTAM FROM EMAILS WHERE ANGELEGTVON = 'ADM' AND GEAENDERTVON = 'ADM'");
  for (rows->Open(); !rows->GetDataSet().Eof(); rows->GetDataSet().Next()) {
    DataSet& ds = rows->GetDataSet();
    marks.insert({ds.Field(0).IsNull() ? std::string() : ds.Field(0).AsString(),
                  ds.Field(1).IsNull() ? -1 : std::llround(ds.Field(1).AsDateTime() * 86400.0)});
  }
  for (const char* name : kMailTables) {
    const auto file = FindFileIgnoringCase(mailDataDir, name);
    if (!file) continue;
    // A table that cannot be read tells nothing here; the run reports it
    // where it reads the table.
    std::unique_ptr<paradox::Table> opened;
    try {
      opened = std::make_unique<paradox::Table>(file->parent_path(), file->filename().string());
    } catch (const std::exception&) {
      continue;
    }
    paradox::Table& table = *opened;
    paradox::Field* created = table.FindField("AngelegtAm");
    paradox::Field* folder = table.FindField("Ordner");
    paradox::Field* subject = table.FindField("Betreff");
    if (!created || !folder || !subject) continue;
    int samples = 0;
    for (table.First(); !table.Eof() && samples < kMailSamples; table.Next()) {
      const std::string path = folder->AsString();
      if (path.rfind("\\\\", 0) == 0 || EqualsIgnoringAsciiCase(path, kCounterRow)) continue;
      ++samples;
      int64_t second = -1;
      try {
        if (!created->IsNull()) second = std::llround(created->AsDateTime() * 86400.0);
      } catch (const std::exception&) {
        // an unreadable date: the run writes none either
      }
      const std::string text = SubjectAsWritten(subject->IsNull() ? std::string() : subject->AsString());
      // The column keeps the time to the millisecond; a second either way
      // covers any rounding on the way.
      if (second < 0 ? marks.count({text, -1}) > 0
                     : marks.count({text, second - 1}) + marks.count({text, second}) + marks.count({text, second + 1}) > 0)
        return marked;
    }
  }
  return 0;
}

}  // namespace

std::string EarlierImport::Description() const {
  std::string text;
  if (forms > 0) text = Format(forms == 1 ? "%d Druckformular" : "%d Druckformulare", {forms});
  if (emails > 0) text += (text.empty() ? "" : " und ") + Format(emails == 1 ? "%d E-Mail" : "%d E-Mails", {emails});
  return text;
}

EarlierImport FindEarlierImport(TRQDBProvider& db, const fs::path& dataDir, const fs::path& mailDataDir) {
  EarlierImport found;
  if (!dataDir.empty()) found.forms = FormsOfInstallation(db, dataDir);
  if (!mailDataDir.empty()) found.emails = EmailsOfInstallation(db, mailDataDir);
  return found;
}

fs::path NewestTargetBackup(const fs::path& folder) {
  fs::path newest;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Ziel vor dem Import ", 0) != 0 || entry.path().extension() != ".fbk") continue;
    // The names carry the time sortably.
    if (newest.empty() || name > newest.filename().string()) newest = entry.path();
  }
  return newest;
}

}  // namespace nv
