#pragma once
// Paths read from the registry and the old products' ini files are Windows
// paths ("C:\Programme\TopKass\Daten\", "\\server\share\..."): windows-1252,
// backslash separators, drive letters or UNC shares. On Linux they name
// nothing until each drive or share is mapped to a local folder; the mappings
// come from options ("--drive C:=/mnt/c") or a Wine prefix's dosdevices.
// Components are then found without regard to case, as Windows would.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nv {

class PathMapper {
 public:
  // Maps a drive ("C", "c:" or "C:") or a UNC share ("\\server\share") to a
  // local folder. A later mapping of the same drive replaces the earlier.
  void MapDrive(std::string_view drive, std::filesystem::path folder);
  // "C:=DIR" as given on the command line (DIR in UTF-8); false when malformed.
  bool AddDriveOption(std::string_view option);
  // Every drive link in PREFIX/dosdevices ("c:" -> ../drive_c); false when the
  // folder cannot be read. Links whose target does not exist are skipped.
  bool AddWinePrefix(const std::filesystem::path& prefix);

  bool HasMappings() const { return !drives_.empty(); }
  std::optional<std::filesystem::path> DriveFolder(std::string_view drive) const;

  // The local path of a windows-1252 path. Each existing component is found
  // without regard to case; missing components are kept as written, so an
  // existence test of the result fails as it would on Windows. A path that is
  // already local (starts with "/") is taken as it is (in windows-1252, like
  // every other path here). Nothing for a relative path or an unmapped drive.
  std::optional<std::filesystem::path> ToLocal(std::string_view windowsPath) const;

  // Tests through ToLocal; false when the path cannot be mapped.
  bool DirectoryExists(std::string_view windowsPath) const;
  bool FileExists(std::string_view windowsPath) const;

  // The Windows form of a local path under one of the mapped folders
  // ("/mnt/c/Daten" -> "C:\Daten"), windows-1252; a path under no mapping
  // comes back as its own text (converted to windows-1252).
  std::string ToWindows(const std::filesystem::path& localPath) const;

 private:
  std::map<std::string, std::filesystem::path> drives_;  // "C:" or folded "\\server\share"
};

// Windows path text helpers (windows-1252, "\" and "/" both count as separators).
std::string IncludeTrailingBackslash(std::string_view path);
std::string ExcludeTrailingBackslash(std::string_view path);  // removes one
std::string ExtractFilePath(std::string_view path);   // up to and including the last separator
std::string ExtractFileName(std::string_view path);   // after the last separator
std::string ChangeFileExt(std::string_view path, std::string_view extension);  // extension with its dot
// Blanks and control characters removed at both ends (Delphi Trim).
std::string Trim(std::string_view text);

// A UTF-8 local path from a windows-1252 text and back.
std::filesystem::path LocalPathFromCp1252(std::string_view text);
std::string Cp1252FromLocalPath(const std::filesystem::path& path);

}  // namespace nv
