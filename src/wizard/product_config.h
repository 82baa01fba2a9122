#pragma once
// Where the new products keep their database settings: a registry key per
// product and version, the product ini file (next to this program, in the
// installation folder, in the shared "Norvane-Data" documents folder) and the
// shared "Data.ini" beside the server database.
#include <string>
#include <vector>

#include "wizard/version_number.h"

namespace nv {

class Registry;
class PathMapper;
class Environment;

struct ProductKind {
  int Kind;                  // 1 invoicing, 2 mail
  const char* RegistryName;  // below HKEY_LOCAL_MACHINE "Software\Norvane"
  const char* IniFileName;
  std::vector<TVersionNumber> KnownVersions;
};

// The product table; nothing when the kind is unknown or the version (major,
// minor) is not one of the kind's known versions.
const ProductKind* FindProduct(int kind, const TVersionNumber& version);

struct ProductConfiguration {
  std::string InstallPath;    // Windows path with trailing backslash, or empty
  std::string Server;
  std::string Database;
  std::string DriverLibrary;
  std::string DriverFunc;
  std::string ServerDbPath;   // "PfadzurServerDB" with trailing backslash
  std::string Mandant;        // without "MD-"
};

// Reads the configuration of one product and version from all its places;
// values read later replace earlier ones, missing ones keep them. Missing
// keys, files or folders give empty values, never an error.
ProductConfiguration LoadProductConfiguration(const ProductKind& product, const TVersionNumber& version,
                                              const Registry& registry, const PathMapper& paths,
                                              const Environment& environment);

}  // namespace nv
