#pragma once
// tk7import --restore FILE: puts the backup a run made before its first
// write back over the target (after a question), and checks the restored
// target's table counts against the ones that run recorded.
#include <cstdio>
#include <memory>

#include "cli/cli_options.h"
#include "platform/environment.h"

namespace nv {

// Returns the exit code: 0 restored and the counts agree, 1 an error or
// counts that differ, 2 refused input, 3 the question was not answered yes.
int RunRestoreHeadless(const CliOptions& options, std::FILE* out, std::FILE* err,
                       std::unique_ptr<Environment> environment = nullptr);

}  // namespace nv
