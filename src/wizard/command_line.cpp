#include "wizard/command_line.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/delphi_format.h"

namespace nv {

DriveMapping ParseDriveMapping(const std::string& text) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
    throw EWizardOptionError(Format("Ungültige Laufwerkszuordnung \"%0:s\" (erwartet: C:=Verzeichnis).", {text}));
  std::string drive = text.substr(0, eq);
  std::string folder = text.substr(eq + 1);
  bool letter = std::isalpha(static_cast<unsigned char>(drive[0])) &&
                (drive.size() == 1 || (drive.size() == 2 && drive[1] == ':'));
  bool share = drive.size() > 2 && drive[0] == '\\' && drive[1] == '\\';
  if (!letter && !share)
    throw EWizardOptionError(Format("Ungültige Laufwerkszuordnung \"%0:s\" (erwartet: C:=Verzeichnis).", {text}));
  if (letter) drive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])))) + ":";
  while (share && drive.size() > 2 && drive.back() == '\\') drive.pop_back();
  return DriveMapping{drive, folder};
}

namespace {

// A local path as the programs print it: "tools/../demo-data" as "demo-data".
std::string Normal(const std::string& path) {
  return path.empty() ? path : std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

WizardOptions ParseWizardOptions(const std::vector<std::string>& args, std::vector<std::string>* rest) {
  WizardOptions options;
  using Setter = std::function<void(const std::string&)>;
  const std::map<std::string, Setter> setters = {
      {"--registry", [&](const std::string& v) { options.RegistryFiles.push_back(Normal(v)); }},
      {"--drive",
       [&](const std::string& v) {
         DriveMapping drive = ParseDriveMapping(v);
         drive.Folder = Normal(drive.Folder);
         options.Drives.push_back(std::move(drive));
       }},
      {"--settings", [&](const std::string& v) { options.SettingsFile = Normal(v); }},
      {"--log-dir", [&](const std::string& v) { options.LogFolder = Normal(v); }},
      {"--computer-name", [&](const std::string& v) { options.ComputerName = v; }},
      {"--common-documents", [&](const std::string& v) { options.CommonDocuments = Normal(v); }},
      {"--data-path", [&](const std::string& v) { options.DataPath = v; }},
      {"--mail-data-path", [&](const std::string& v) { options.MailDataPath = v; }},
      {"--form-path", [&](const std::string& v) { options.FormPath = v; }},
      {"--db-server", [&](const std::string& v) { options.DBServer = v; }},
      // A local database file (embedded) is a path of this machine; a name
      // on a server is taken as it stands.
      {"--db-name", [&](const std::string& v) { options.DBName = v.rfind('/', 0) == 0 ? Normal(v) : v; }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg, value;
    bool inlineValue = false;
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    auto it = setters.find(name);
    if (it == setters.end()) {
      if (rest) rest->push_back(arg);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw EWizardOptionError(Format("Die Option %0:s braucht einen Wert.", {name}));
      value = args[++i];
    }
    it->second(value);
  }
  return options;
}

std::string WizardOptionsHelp() {
  return "  --registry DATEI        Registry-Daten (regedit-Export .reg oder Wine system.reg), mehrfach möglich\n"
         "  --drive C:=VERZEICHNIS  Windows-Laufwerk auf ein Verzeichnis abbilden, mehrfach möglich\n"
         "  --settings DATEI        Einstellungsdatei des Imports\n"
         "  --log-dir VERZEICHNIS   Verzeichnis für die Protokolldateien\n"
         "  --computer-name NAME    Computername für die Abschnitte der Produkt-Ini-Dateien\n"
         "  --common-documents VERZEICHNIS\n"
         "                          gemeinsamer Dokumente-Ordner (Vorgabe: aus dem Wine-Präfix\n"
         "                          oder C:\\Users\\Public\\Documents des Laufwerks C:)\n"
         "  --data-path PFAD        Datenverzeichnis\n"
         "  --mail-data-path PFAD   Maildatenverzeichnis\n"
         "  --form-path PFAD        Formularverzeichnis\n"
         "  --db-server NAME        Datenbankserver (\"embedded\": die Datei ohne Server öffnen)\n"
         "  --db-name DATEI         Datenbankdatei auf dem Server\n";
}

}  // namespace nv
