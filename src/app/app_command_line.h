#pragma once
// The window program's command line, read before Qt starts: a wrong option
// is refused in German with exit code 2 even where no display is, and help
// needs none. Qt's own options ("-platform offscreen", "-style fusion", ...)
// pass through to Qt.
#include <optional>
#include <string>
#include <vector>

#include "wizard/command_line.h"

namespace nv {

struct AppCommandLine {
  WizardOptions options;
  std::optional<std::string> screenshots;  // --screenshots DIR
  bool help = false;
};

// Raises EWizardOptionError: "Unbekannte Option: X", or a value missing.
AppCommandLine ParseAppCommandLine(const std::vector<std::string>& args);

}  // namespace nv
