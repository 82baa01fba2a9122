// Headless command line of the migration wizard.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/headless_run.h"
#include "cli/preflight_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  nv::CliOptions options;
  try {
    options = nv::ParseCliOptions(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n\n%s", e.what(), nv::CliHelp().c_str());
    return nv::kExitRefusedInput;
  }
  if (options.help) {
    std::fputs(nv::CliHelp().c_str(), stdout);
    return nv::kExitDone;
  }
  try {
    if (options.check) return nv::RunPreflightHeadless(options, stdout, stderr);
    return nv::RunHeadless(options, stdout, stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Fehler: %s\n", e.what());
    return nv::kExitError;
  }
}
