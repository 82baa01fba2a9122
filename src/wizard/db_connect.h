#pragma once
// The target-database settings of the wizard: which server and database file
// the import writes to, with which driver and login. Filled from the new
// product's configuration on each entry of page 2 and from the boxes of
// page 2 when it is left forward.
#include <string>
#include <string_view>

#include "platform/error.h"
#include "wizard/version_number.h"

namespace nv {

class Registry;
class PathMapper;
class Environment;

// "Unbekanntes Produkt": a registered version the product table does not know.
class EUnknownProduct : public Error {
 public:
  EUnknownProduct() : Error("Unbekanntes Produkt") {}
};

// The installed version of a new product ("Kassero", "Postkontor") below
// HKEY_LOCAL_MACHINE "SOFTWARE\Norvane": the value "Letzte Version", else the
// highest subkey name, else 0.0.0.0. Below "Postkontor" the subkeys of the
// old mail product (versions under 3.0) do not count.
TVersionNumber ReadLastVersion(const Registry& registry, std::string_view product);

// The built-in login of the target database. The password is kept scrambled;
// a setting may replace it.
extern const char* const kTargetLoginName;           // "Norvane03"
extern const char* const kDefaultScrambledPassword;
// The environment variable that replaces the stored password (clear or scrambled).
extern const char* const kPasswordVariable;               // "NV_DB_PASSWORD"
// The server name that opens the database file inside this process, without
// a server (a local copy for trying the system; not one the new products use).
inline constexpr const char* kEmbeddedServer = "embedded";

class TDBConnect {
 public:
  TDBConnect(const Registry& registry, const PathMapper& paths, const Environment& environment);

  int ConnectMode = 0;
  std::string LoginName = kTargetLoginName;
  std::string LoginPassword;  // clear text; never logged or shown
  std::string DatabaseFile;
  std::string ServerName;
  std::string DriverLibrary;
  std::string DriverFunc;
  TVersionNumber KasseroVersion{8, 0, 0, 0};
  TVersionNumber PostkontorVersion{3, 0, 0, 0};

  // The stored password (scrambled, or clear text, which descrambling leaves
  // as it is) that LoadTargetSettings turns into LoginPassword.
  std::string StoredPassword = kDefaultScrambledPassword;

  // Reads both versions; 8.0 and 3.0 when nothing is registered.
  void DetectVersions();

  // Fills server, database, driver and login from the configuration of the
  // product the mode selects. Raises EUnknownProduct for a version the
  // product table does not know.
  void LoadTargetSettings();

  // Empty or "localhost" (any case) becomes the first IPv4 address of this
  // computer; any other name is kept as given.
  void SetServerName(const std::string& name);

  // ServerName + ":" + DatabaseFile.
  // "server:file"; the bare file for the embedded server name.
  std::string DatabasePath() const { return ServerName.empty() ? DatabaseFile : ServerName + ":" + DatabaseFile; }

 private:
  const Registry& registry_;
  const PathMapper& paths_;
  const Environment& environment_;
};

// Where a configured driver library is found: as given, in each folder of
// PATH, then in the installation folder; empty when nowhere. The library is
// only looked for, never loaded.
std::string SearchDriverLibrary(const std::string& library, const std::string& installPath,
                                const PathMapper& paths, const Environment& environment);

}  // namespace nv
