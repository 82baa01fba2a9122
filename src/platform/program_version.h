#pragma once
// The release of the programs, the same for all of them. It comes from the
// newest entry of packaging/changelog, so the package, --version, the
// migration report and the error report cannot name different releases.
#include <string>
#include <string_view>

namespace nv {

// "1.0.0"
const char* ProgramVersion();

// What --version prints: "tk7import 1.0.0" and a line end.
std::string VersionText(std::string_view program);

}  // namespace nv
