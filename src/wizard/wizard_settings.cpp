#include "wizard/wizard_settings.h"

#include <system_error>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/ini_file.h"
#include "wizard/location_history.h"

namespace nv {

WizardSettings LoadWizardSettings(const IniFile& ini) {
  WizardSettings settings;
  settings.DebugPkImport = ini.ReadBool("Main", "DebugPkImport", false);
  settings.Debug = ini.ReadBool("Main", "Debug", false);
  settings.UseCache = ini.ReadBool("Main", "UseCache", true);
  settings.BackupBeforeImport = ini.ReadBool("Main", "BackupBeforeImport", true);
  settings.ReadAhead = ini.ReadBool("Main", "ReadAhead", true);
  if (ini.ValueExists("Ziel", "Passwort")) settings.TargetPassword = ini.ReadString("Ziel", "Passwort");
  // The server box offers "localhost" before any history.
  settings.Histories[4].push_back("localhost");
  for (size_t box = 0; box < kLocationBoxNames.size(); ++box) {
    const std::string section = HistorySectionName(kLocationBoxNames[box]);
    for (int i = 0; i < kMaxHistoryEntries; ++i) {
      const std::string key = HistoryKey(i);
      if (!ini.ValueExists(section, key)) break;
      AddHistoryEntry(settings.Histories[box], ini.ReadString(section, key));
    }
  }
  return settings;
}

void SaveWizardSettings(IniFile& ini, bool useCache, LocationHistories& histories,
                        const std::array<std::string, 6>& texts) {
  // One save for the whole set: a run writes a dozen values.
  IniFile::ChangeSet changes(ini);
  ini.WriteBool("Main", "UseCache", useCache);
  for (size_t box = 0; box < kLocationBoxNames.size(); ++box) {
    std::vector<std::string>& history = histories[box];
    PromoteHistoryEntry(history, texts[box]);
    const std::string section = HistorySectionName(kLocationBoxNames[box]);
    ini.EraseSection(section);
    for (size_t i = 0; i < history.size() && i < static_cast<size_t>(kMaxHistoryEntries); ++i)
      ini.WriteString(section, HistoryKey(static_cast<int>(i)), history[i]);
  }
  changes.Commit();
}

namespace {

// Below /usr the folder belongs to the package manager (or the
// administrator's installation): nobody's files go there, not even root's.
bool InstalledProgramFolder(const std::filesystem::path& dir) {
  const std::string text = dir.lexically_normal().generic_string();
  return text == "/usr" || text.rfind("/usr/", 0) == 0;
}

}  // namespace

std::filesystem::path FileBesideProgram(const Environment& environment, const std::string& fileName) {
  std::filesystem::path dir = environment.ExecutableFile().parent_path();
  if (dir.empty() || InstalledProgramFolder(dir) || ::access(dir.c_str(), W_OK) != 0) {
    dir = environment.UserDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a failure shows when the file is written
  }
  return dir / fileName;
}

std::filesystem::path SettingsFilePath(const Environment& environment, const std::optional<std::string>& option) {
  if (option) return std::filesystem::path(*option);
  return FileBesideProgram(environment, environment.ExecutableFile().stem().string() + ".ini");
}

}  // namespace nv
