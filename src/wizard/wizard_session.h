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
  Registry registry;
  PathMapper paths;
  std::unique_ptr<Environment> environment;
  std::filesystem::path settingsFile;
  // The debug log ("Debug" in the settings) and the mail import's log
  // ("DebugPkImport"): named like the program, beside it or in --log-dir.
  std::filesystem::path debugLogFile;
  std::filesystem::path pkLogFile;
};

// Reads the registry files (a missing one adds nothing), maps the drives
// (also those of a Wine prefix whose system.reg is given) and places the
// files. `environment` replaces the real machine (tests).
WizardSession OpenWizardSession(const WizardOptions& options, std::unique_ptr<Environment> environment = nullptr);

}  // namespace nv
