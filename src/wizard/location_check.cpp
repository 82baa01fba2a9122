#include "wizard/location_check.h"

#include <system_error>

#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/file_names.h"
#include "wizard/import_mode.h"
#include "platform/ini_file.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

// The old product(s) whose directories page 2 asks for, as the messages name them.
std::string SourceProductName(int mode) {
  if (mode == kModeInvoicing) return "Top-Kassero 7.0";
  if (mode == kModeMail) return "Norvane Postkontor 2.0";
  return "Top-Kassero 7.0/Norvane Postkontor 2.0";
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

bool HoldsFile(const fs::path& dir, const char* name) {
  auto found = FindFileIgnoringCase(dir, name);
  std::error_code ec;
  return found && !fs::is_directory(*found, ec);
}

bool HoldsFormFile(const fs::path& dir) {
  // The old products' print forms: list, label and card files.
  for (const char* ext : {".LBL", ".LSV", ".LST"}) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name.size() > 4 && FileNamesEqualIgnoringCase(name.substr(name.size() - 4), ext)) return true;
    }
  }
  return false;
}

LocationProblem Problem(LocationField field, const char* format, const std::string& location) {
  return LocationProblem{field, Format(format, {Cp1252ToUtf8(location)})};
}

}  // namespace

std::string& LocationTexts::Text(LocationField field) {
  switch (field) {
    case LocationField::DataPath: return DataPath;
    case LocationField::MailDataPath: return MailDataPath;
    case LocationField::UserPath: return UserPath;
    case LocationField::FormPath: return FormPath;
    case LocationField::DBServer: return DBServer;
    case LocationField::DBName: break;
  }
  return DBName;
}

const std::string& LocationTexts::Text(LocationField field) const {
  return const_cast<LocationTexts*>(this)->Text(field);
}

std::string NormaliseDirectoryText(const std::string& text) {
  std::string s = Trim(text);
  // One trailing backslash goes, also when it is all there is; a local
  // path keeps its root folder "/".
  if (!s.empty() && s.back() == '\\') s.pop_back();
  else if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string StripServerPrefix(const std::string& databaseName, const std::string& server) {
  std::string prefix = server + ":";
  if (databaseName.size() >= prefix.size() && NamesEqualIgnoringCase(databaseName.substr(0, prefix.size()), prefix))
    return databaseName.substr(prefix.size());
  return databaseName;
}

std::optional<LocationProblem> CheckLocations(LocationTexts& texts, int mode, const TargetVersions& versions,
                                              const LocalPathResolver& resolve) {
  const std::string product = SourceProductName(mode);

  texts.DataPath = NormaliseDirectoryText(texts.DataPath);
  fs::path data = resolve(texts.DataPath);
  if (!IsDirectory(data))
    return Problem(LocationField::DataPath,
                   ("Das Datenverzeichnis von " + product + " ist nicht vorhanden: \"%0:s\".").c_str(), texts.DataPath);
  if (!HoldsFile(data, "Kunden.DB"))
    return Problem(LocationField::DataPath,
                   ("\"%0:s\" ist kein gültiges Datenverzeichnis von " + product + ".").c_str(), texts.DataPath);

  if (MailMigrationChosen(mode)) {
    texts.MailDataPath = NormaliseDirectoryText(texts.MailDataPath);
    fs::path mail = resolve(texts.MailDataPath);
    if (!IsDirectory(mail))
      return Problem(LocationField::MailDataPath,
                     "Das Maildatenverzeichnis von Norvane Postkontor 2.0 ist nicht vorhanden: \"%0:s\".",
                     texts.MailDataPath);
    if (!HoldsFile(mail, "MailEingang.DB"))
      return Problem(LocationField::MailDataPath,
                     "\"%0:s\" ist kein gültiges Maildatenverzeichnis von Norvane Postkontor 2.0.", texts.MailDataPath);
  }

  if (!texts.FormPath.empty()) {
    texts.FormPath = NormaliseDirectoryText(texts.FormPath);
    fs::path forms = resolve(texts.FormPath);
    if (!IsDirectory(forms))
      return Problem(LocationField::FormPath,
                     ("Das Formularverzeichnis von " + product + " ist nicht vorhanden: \"%0:s\".").c_str(),
                     texts.FormPath);
    if (!HoldsFormFile(forms))
      return Problem(LocationField::FormPath,
                     ("\"%0:s\" ist kein gültiges Formularverzeichnis von " + product + ".").c_str(), texts.FormPath);
  }

  if (texts.DBServer.empty()) texts.DBServer = "localhost";

  if (texts.DBName.empty()) {
    const TVersionNumber& k = versions.Kassero;
    const TVersionNumber& p = versions.Postkontor;
    std::string message;
    if (mode == kModeInvoicing)
      message = Format("Der Datenbankname von Norvane Kassero %0:d.%1:d ist nicht vorhanden.", {k.Major, k.Minor});
    else if (mode == kModeMail)
      message = Format("Der Datenbankname von Norvane Postkontor %0:d.%1:d ist nicht vorhanden.", {p.Major, p.Minor});
    else
      message = Format("Der Datenbankname von Norvane Kassero %0:d.%1:d/Postkontor %2:d.%3:d ist nicht vorhanden.",
                       {k.Major, k.Minor, p.Major, p.Minor});
    return LocationProblem{LocationField::DBName, message};
  }
  texts.DBName = StripServerPrefix(texts.DBName, texts.DBServer);
  return std::nullopt;
}

}  // namespace nv
