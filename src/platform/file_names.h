#pragma once
// Windows compares file names without regard to case; Linux file systems do
// not. Old tables copied from Windows may be "KUNDEN.DB" or "kunden.db", and a
// table's companions (.MB, .PX, index files) may differ in case from the .DB.
#include <filesystem>
#include <optional>
#include <string_view>

namespace nv {

// True when two UTF-8 file names are equal without regard to case (ASCII and
// the Latin-1 letters, which covers the old products' German names).
bool FileNamesEqualIgnoringCase(std::string_view a, std::string_view b);

// The entry of `dir` whose name equals `name` without regard to case; an exact
// match wins. `name` is a bare UTF-8 file name. Nothing when there is none or
// the folder cannot be read.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& dir,
                                                          std::string_view name);

}  // namespace nv
