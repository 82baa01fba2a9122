// Headless command line of the migration wizard.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/headless_run.h"
#include "cli/preflight_run.h"
#include "cli/restore_run.h"
#include "cli/unexpected_error.h"
#include "platform/program_version.h"
#include "platform/stop_signals.h"
#include "support/throw_trace.h"

int main(int argc, char** argv) {
  // Before anything starts a thread (the database client does): Ctrl+C and
  // SIGTERM then stop a run at its next record instead of cutting the
  // database connection under it.
  nv::WatchStopSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  nv::CliOptions options;
  try {
    options = nv::ParseCliOptions(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n\n%s", e.what(), nv::CliHelp().c_str());
    return nv::kExitRefusedInput;
  }
  if (options.version) {
    std::fputs(nv::VersionText("tk7import").c_str(), stdout);
    return nv::kExitDone;
  }
  if (options.help) {
    std::fputs(nv::CliHelp().c_str(), stdout);
    return nv::kExitDone;
  }
  nv::SetThrowTracking(true);  // an unexpected error's report shows where it was raised
  int status = nv::kExitError;
  try {
    if (!options.restoreFile.empty())
      status = nv::RunRestoreHeadless(options, stdout, stderr);
    else
      status = options.check ? nv::RunPreflightHeadless(options, stdout, stderr) : nv::RunHeadless(options, stdout, stderr);
  } catch (...) {
    nv::ReportUnexpectedError(stderr, nv::CliLogFolder(options));
    status = nv::kExitError;
  }
  return nv::StopRequested() ? nv::kExitStopped : status;
}
