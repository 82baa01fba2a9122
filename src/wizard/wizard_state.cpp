#include "wizard/wizard_state.h"

#include "platform/cp1252.h"
#include "platform/environment.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/windows_paths.h"
#include "wizard/import_mode.h"
#include "wizard/target_connection.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

// The ini file of an old product in its installation folder, when the
// registry names an existing folder that holds it.
std::optional<IniFile> OldProductIni(const Registry& registry, const PathMapper& paths, const char* key,
                                     const char* iniName) {
  const RegistryKey* k = registry.OpenKeyReadOnly(RegistryRoot::LocalMachine, key);
  if (!k) return std::nullopt;
  std::string install = Trim(k->ReadString("Pfad"));
  if (install.empty() || !paths.DirectoryExists(install)) return std::nullopt;
  auto dir = paths.ToLocal(IncludeTrailingBackslash(install));
  if (!dir) return std::nullopt;
  auto file = FindFileIgnoringCase(*dir, iniName);
  if (!file) return std::nullopt;
  return IniFile(*file);
}

void Override(std::string& target, const std::optional<std::string>& utf8) {
  if (utf8) target = Utf8ToCp1252(*utf8);
}

}  // namespace

WizardState::WizardState(const Registry& registry, const PathMapper& paths, const Environment& environment,
                         TargetConnection* connection)
    : registry_(registry),
      paths_(paths),
      environment_(environment),
      connection_(connection),
      dbConnect_(registry, paths, environment) {}

void WizardState::Create() {
  dbConnect_.DetectVersions();
  versions_.Kassero = dbConnect_.KasseroVersion;
  versions_.Postkontor = dbConnect_.PostkontorVersion;
  mode_ = kModeNone;
  page_ = WizardPage::Start;
}

std::string WizardState::Caption(const char* defaultCaption) const {
  if (versions_.AreDefaults()) return defaultCaption;
  return RewriteVersionCaption(defaultCaption, versions_);
}

void WizardState::LoadSettings(const IniFile& ini) {
  settings_ = LoadWizardSettings(ini);
  UseCache = settings_.UseCache;
  ReadAhead = settings_.ReadAhead;
  if (settings_.TargetPassword) dbConnect_.StoredPassword = *settings_.TargetPassword;
}

void WizardState::SaveSettings(IniFile& ini) {
  std::array<std::string, 6> texts = {locations_.DataPath, locations_.MailDataPath, locations_.UserPath,
                                      locations_.FormPath, locations_.DBServer,     locations_.DBName};
  SaveWizardSettings(ini, UseCache, settings_.Histories, texts);
  settings_.UseCache = UseCache;
}

const std::vector<std::string>& WizardState::History(LocationField field) const {
  return settings_.Histories[static_cast<size_t>(field)];
}

void WizardState::SetChecks(bool invoicingChecked, bool mailChecked) {
  mode_ = ImportModeFromChecks(invoicingChecked, mailChecked);
}

bool WizardState::Next01() {
  if (mode_ == kModeNone) return false;
  page_ = WizardPage::Locations;
  FillDefaults();
  return true;
}

void WizardState::FillSourceDefaults() {
  locations_.DataPath.clear();
  locations_.MailDataPath.clear();
  locations_.UserPath.clear();
  locations_.FormPath.clear();
  if (mode_ == kModeInvoicing) {
    if (auto ini = OldProductIni(registry_, paths_, "Software\\Norvane\\TopKassero\\7.0", "Topkass.ini")) {
      locations_.DataPath = ini->ReadString("Pfade", "PfadDaten");
      locations_.FormPath = ini->ReadString("Pfade", "PfadFormulare");
    }
  } else if (MailMigrationChosen(mode_)) {
    if (auto ini = OldProductIni(registry_, paths_, "Software\\Norvane\\Postkontor\\2.0", "Postkontor.ini")) {
      locations_.DataPath = ini->ReadString("Path", "Data");
      locations_.MailDataPath = ini->ReadString("AECPath", "Data");
      locations_.FormPath = ini->ReadString("Path", "Forms");
    }
  }
  Override(locations_.DataPath, overrides_.DataPath);
  Override(locations_.MailDataPath, overrides_.MailDataPath);
  Override(locations_.FormPath, overrides_.FormPath);
}

void WizardState::FillDefaults() {
  FillSourceDefaults();
  dbConnect_.ConnectMode = mode_;
  dbConnect_.LoadTargetSettings();  // may raise "Unbekanntes Produkt": target boxes stay as they were
  locations_.DBServer = dbConnect_.ServerName;
  locations_.DBName = dbConnect_.DatabaseFile;
  Override(locations_.DBServer, overrides_.DBServer);
  Override(locations_.DBName, overrides_.DBName);
}

fs::path WizardState::LocalPath(const std::string& location) const {
  return paths_.ToLocal(location).value_or(fs::path());
}

bool WizardState::LocationsValid(LocationTexts texts) const {
  return !CheckLocations(texts, mode_, versions_, [this](const std::string& location) { return LocalPath(location); });
}

std::optional<LocationProblem> WizardState::Next02() {
  auto problem = CheckLocations(locations_, mode_, versions_,
                                [this](const std::string& location) { return LocalPath(location); });
  if (problem) return problem;
  ConfigureTarget();
  headerLeft_ = PageThreeHeaderLeft(mode_);
  headerRight_ = PageThreeHeaderRight(mode_, locations_.DataPath, locations_.MailDataPath, dbConnect_.DatabasePath());
  page_ = WizardPage::Import;
  return std::nullopt;
}

void WizardState::ConfigureTarget() {
  dbConnect_.SetServerName(locations_.DBServer);
  dbConnect_.DatabaseFile = locations_.DBName;

  if (connection_) {
    TargetConnectionSettings settings;
    settings.LibraryName = dbConnect_.DriverLibrary;
    settings.DriverFunc = dbConnect_.DriverFunc;
    settings.Server = dbConnect_.ServerName;
    settings.DatabaseFile = dbConnect_.DatabaseFile;
    settings.Database = dbConnect_.DatabasePath();
    settings.UserName = dbConnect_.LoginName;
    settings.Password = dbConnect_.LoginPassword;
    connection_->Configure(settings);
  }
}

void WizardState::Back() {
  if (page_ == WizardPage::Import)
    page_ = WizardPage::Locations;
  else if (page_ == WizardPage::Locations)
    page_ = WizardPage::Start;
}

}  // namespace nv
