#pragma once
// Options shared by the window and the headless command line: where the
// registry data, the drive mappings and the settings file come from, the
// computer name the product ini files are read under, and locations that
// replace the detected defaults of page 2.
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace nv {

class EWizardOptionError : public Error {
 public:
  using Error::Error;
};

struct DriveMapping {
  std::string Drive;   // "C:" (upper case) or a UNC share "\\server\share"
  std::string Folder;  // local folder, UTF-8
};

struct WizardOptions {
  std::vector<std::string> RegistryFiles;  // .reg exports or Wine registry files, UTF-8 paths
  std::vector<DriveMapping> Drives;
  std::optional<std::string> SettingsFile;  // UTF-8 path
  std::optional<std::string> LogFolder;     // debug log and the mail import's logs
  std::optional<std::string> ComputerName;
  // The folder all users share for documents (the new products' shared
  // "Norvane-Data" lies below it); else derived from a Wine prefix.
  std::optional<std::string> CommonDocuments;

  // Locations (UTF-8 as given); each replaces the detected default.
  std::optional<std::string> DataPath;
  std::optional<std::string> MailDataPath;
  std::optional<std::string> FormPath;
  std::optional<std::string> DBServer;
  std::optional<std::string> DBName;
};

// Reads the shared options from `args` (without the program name). Both
// "--name value" and "--name=value" are accepted. Arguments that are not
// shared options are returned in `rest`, in order, for the caller's own
// options. A shared option without its value or a malformed drive mapping
// raises EWizardOptionError.
WizardOptions ParseWizardOptions(const std::vector<std::string>& args, std::vector<std::string>* rest);

// "C:=/srv/c" -> {"C:", "/srv/c"}; also "c=/srv/c" and "\\server\share=/mnt/s".
DriveMapping ParseDriveMapping(const std::string& text);

// The help lines of the shared options (German, UTF-8, one per line).
std::string WizardOptionsHelp();

}  // namespace nv
