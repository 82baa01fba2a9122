#pragma once
// The wizard's own settings file: switches in the section "Main" and the
// histories of the six location boxes of page 2.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nv {

class IniFile;
class Environment;

// The six boxes in their fixed order, by control name.
inline constexpr std::array<const char*, 6> kLocationBoxNames = {"edtDataPath", "edtMailDataPath", "edtUserPath",
                                                                 "edtFormPath", "edtDBServer",     "edtDBName"};

using LocationHistories = std::array<std::vector<std::string>, 6>;

struct WizardSettings {
  bool DebugPkImport = false;  // log of the mail import next to the program
  bool Debug = false;          // debug log of the keys read
  bool UseCache = true;        // cbxCache
  // The target is backed up into the log folder before a run writes.
  bool BackupBeforeImport = true;
  // The old tables are read ahead on a second thread ([Main] "ReadAhead",
  // on unless 0); never written back by the wizard.
  bool ReadAhead = true;
  // The target database's password as stored ([Ziel] "Passwort"); nothing
  // keeps the built-in one. Never written back by the wizard.
  std::optional<std::string> TargetPassword;
  LocationHistories Histories;  // the server's list starts with "localhost"
};

// Missing file, sections or keys give the defaults. Each history stops at
// the first missing key and skips entries it already holds.
WizardSettings LoadWizardSettings(const IniFile& ini);

// Saves "UseCache" and, for each box in order, puts its current text at the
// top of its history, erases the box's section and writes at most 15
// entries. `texts` are the boxes' current texts (windows-1252). Raises
// IniFileWriteError ("Nach %s kann nicht geschrieben werden.").
void SaveWizardSettings(IniFile& ini, bool useCache, LocationHistories& histories,
                        const std::array<std::string, 6>& texts);

// Files the program keeps next to itself: that folder when writable and not
// an installed program's folder below /usr, else a per-user folder
// ($XDG_DATA_HOME/tk7import). `fileName` is the bare name ("ImportTK2NK.ini").
std::filesystem::path FileBesideProgram(const Environment& environment, const std::string& fileName);

// The settings file: the option's path when given, else the program's name
// with ".ini" beside the program (see FileBesideProgram).
std::filesystem::path SettingsFilePath(const Environment& environment, const std::optional<std::string>& option);

}  // namespace nv
