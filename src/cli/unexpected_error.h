#pragma once
// The command line's face of the exception dialog: an error nobody handled
// where it arose is printed to standard error (message, class, stack) and
// the full report is saved as "ERR yyyy-mm-dd hhnnss.log" in the log folder.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace nv {

struct CliOptions;

// Only inside a catch handler. `message` replaces the error's own when given
// (an error context added to it). Gives the file written, or an empty path
// when it could not be written (that is said on `err`, never raised).
std::filesystem::path ReportUnexpectedError(std::FILE* err, const std::filesystem::path& logFolder,
                                            const std::optional<std::string>& message = std::nullopt);

// Where the command line keeps its logs: --log-dir, else beside the program
// (or the per-user folder when that is not writable).
std::filesystem::path CliLogFolder(const CliOptions& options);

}  // namespace nv
