#pragma once
// The headless migration: the same wizard state and engine as the window,
// driven by options instead of clicks.
#include <cstdio>
#include <memory>

#include "cli/cli_options.h"
#include "platform/environment.h"

namespace nv {

// Runs what the options ask and returns the exit code. `environment`
// replaces the real machine (tests).
int RunHeadless(const CliOptions& options, std::FILE* out, std::FILE* err,
                std::unique_ptr<Environment> environment = nullptr);

}  // namespace nv
