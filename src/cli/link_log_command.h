#pragma once
// tk7import --check-link-log [FILE]: the window's log check without a window.
#include <cstdio>
#include <memory>

#include "cli/cli_options.h"
#include "platform/environment.h"

namespace nv {

// Checks FILE, or the log the window would check: "PkImport.log" when the
// settings ask for it ("DebugPkImport"), else "Log.txt" (both beside the
// program or in --log-dir). Prints the closing message and the file's path;
// with a display the desktop's program for the file is started too.
int RunLinkLogCheck(const CliOptions& options, std::FILE* out, std::FILE* err,
                    std::unique_ptr<Environment> environment = nullptr);

}  // namespace nv
