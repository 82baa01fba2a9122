#pragma once
// The pre-flight check on the command line: the same options as a run, then
// the findings on the terminal and "Vorabprüfung.html" in the log folder.
#include <cstdio>
#include <memory>

#include "cli/cli_options.h"
#include "platform/environment.h"

namespace nv {

// Returns 0 (ready), 5 (ready with warnings) or 6 (blocked); 2 for options it
// cannot take.
int RunPreflightHeadless(const CliOptions& options, std::FILE* out, std::FILE* err,
                         std::unique_ptr<Environment> environment = nullptr);

}  // namespace nv
