#pragma once
// The checks run when page 2 is left forward: source directories must exist
// and hold the old products' tables and forms, and a database file must be
// named. Texts are windows-1252 as typed or read from the settings; they are
// normalised in place, and stay normalised when a later check fails.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "wizard/wizard_texts.h"

namespace nv {

enum class LocationField { DataPath, MailDataPath, UserPath, FormPath, DBServer, DBName };

struct LocationTexts {
  std::string DataPath;
  std::string MailDataPath;
  std::string UserPath;
  std::string FormPath;
  std::string DBServer;
  std::string DBName;

  std::string& Text(LocationField field);
  const std::string& Text(LocationField field) const;
};

// The box to focus and the message to show (UTF-8) for the first failure.
struct LocationProblem {
  LocationField Field;
  std::string Message;
};

// Turns a location as the user or the old products wrote it (a Windows path
// with a drive letter, or a local path) into a local folder.
using LocalPathResolver = std::function<std::filesystem::path(const std::string& location)>;

// Trims blanks and removes one trailing path separator.
std::string NormaliseDirectoryText(const std::string& text);

// "server:path" typed into the name box keeps only the path when the server
// part equals the server box (without regard to case).
std::string StripServerPrefix(const std::string& databaseName, const std::string& server);

// Runs the checks in their order; nothing when all passed. An empty server
// becomes "localhost" on the way.
std::optional<LocationProblem> CheckLocations(LocationTexts& texts, int mode, const TargetVersions& versions,
                                              const LocalPathResolver& resolve);

}  // namespace nv
