#pragma once
// What both faces set up from the shared options before the wizard starts:
// the registry data, the drive mappings, the machine and the files the
// program keeps beside itself.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/windows_paths.h"
#include "wizard/command_line.h"

namespace nv {

struct WizardSession {
  // The options the session was opened with; their locations replace the
  // detected defaults of page 2 in both faces.
  WizardOptions options;
  Registry registry;
  PathMapper paths;
  std::unique_ptr<Environment> environment;
  std::filesystem::path settingsFile;
  // The debug log ("Debug" in the settings) and the mail import's log
  // ("DebugPkImport"): named like the program, beside it or in --log-dir.
  std::filesystem::path debugLogFile;
  std::filesystem::path pkLogFile;
  // Where the run's logs and the database layer's diagnostic trace go: the
  // option's folder, else the program's folder when writable, else a
  // per-user folder.
  std::filesystem::path logFolder;
};

// Reads the registry files (a missing one adds nothing), maps the drives
// (also those of a Wine prefix whose system.reg is given) and places the
// files. `environment` replaces the real machine (tests).
WizardSession OpenWizardSession(const WizardOptions& options, std::unique_ptr<Environment> environment = nullptr);

}  // namespace nv
