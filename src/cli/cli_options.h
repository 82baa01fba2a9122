#pragma once
// Options of the headless command line beyond the ones it shares with the
// window: the mode, the answers to the questions a run asks, which run.
#include <optional>
#include <string>
#include <vector>

#include "wizard/command_line.h"

namespace nv {

struct CliOptions {
  WizardOptions wizard;
  int mode = 0;  // 1, 16 or 17; 0: not given
  // Answers; none: the dialog's default button (so nothing is deleted
  // without an explicit yes).
  std::optional<bool> deleteAddresses;
  std::optional<bool> deleteOrders;
  std::optional<bool> importArchive;
  // Whether the print forms go on after a form that could not be read.
  std::optional<bool> continueForms;
  std::optional<bool> useCache;
  // Whether the target is backed up before the run; none: the settings file.
  std::optional<bool> backup;
  // Whether print forms and mail data go in again when an earlier run of the
  // same installation imported them.
  std::optional<bool> repeatImport;
  // --restore FILE: only put that backup back over the target.
  std::string restoreFile;
  std::optional<bool> restoreConfirm;
  // Whether the old tables are read ahead on a second thread; none: the settings file's choice.
  std::optional<bool> readAhead;
  enum class Run { Full, Tail, BillOfMaterials } run = Run::Full;
  bool help = false;
  bool version = false;
  bool quiet = false;
  // Reads the sources and the target without writing, and judges them.
  bool check = false;
  // The report's numbers also as JSON into this file.
  std::string reportJson;
  // --check-link-log [FILE]: only check the mail import's link log; an
  // empty file: the one the window would check.
  bool checkLinkLog = false;
  std::string linkLogFile;
};

// Raises EWizardOptionError (German text) for what it cannot take.
CliOptions ParseCliOptions(const std::vector<std::string>& args);
std::string CliHelp();

// Exit codes of the command line.
enum ExitCode : int {
  kExitDone = 0,
  kExitError = 1,
  kExitRefusedInput = 2,
  kExitDeclined = 3,
  kExitRowsRefused = 4,
  kExitCheckWarnings = 5,
  kExitCheckBlocked = 6,
};

}  // namespace nv
