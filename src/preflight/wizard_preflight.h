#pragma once
// The pre-flight check on what the wizard's page 2 holds, the same for the
// window and the command line: the mode, the local folders of the location
// texts and the configured target. Writes "Vorabprüfung.html" into the log
// folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "preflight/preflight_check.h"

namespace nv {
class TRQDBProvider;
class WizardState;
}  // namespace nv

namespace nv::preflight {

// `state` has passed the page-2 checks and configured `provider`. The target
// is opened here (and closed again); one that cannot be opened is a finding.
// `stopRequested` ends the check at the next table with ECheckStopped.
// `backupFolder`: where a run would back the target up (an empty path: the
// backup is switched off; none: not looked at).
PreflightResult RunWizardPreflight(const WizardState& state, TRQDBProvider& provider,
                                   std::function<void(const std::string& file, int64_t done, int64_t total)> progress = {},
                                   std::function<bool()> stopRequested = {},
                                   const std::optional<std::filesystem::path>& backupFolder = std::nullopt);

// Writes the page (and the JSON file when named); returns the page's path.
// Raises nv::Error naming the file when it cannot be written.
std::filesystem::path WritePreflightReport(const std::filesystem::path& logFolder, const PreflightResult& result,
                                           const std::filesystem::path& jsonFile = {});

}  // namespace nv::preflight
