#include "wizard/db_connect.h"

#include <system_error>

#include "platform/environment.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/windows_paths.h"
#include "wizard/import_mode.h"
#include "wizard/password_scrambler.h"
#include "wizard/product_config.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::optional<fs::path> FileIn(const fs::path& dir, const std::string& name) {
  if (dir.empty()) return std::nullopt;
  auto found = FindFileIgnoringCase(dir, name);
  if (found && IsFile(*found)) return found;
  return std::nullopt;
}

}  // namespace

const char* const kTargetLoginName = "Norvane03";
const char* const kPasswordVariable = "NV_DB_PASSWORD";
const char* const kDefaultScrambledPassword = "4371836147429925327849712";

TVersionNumber ReadLastVersion(const Registry& registry, std::string_view product) {
  const RegistryKey* key =
      registry.OpenKeyReadOnly(RegistryRoot::LocalMachine, "SOFTWARE\\Norvane\\" + std::string(product));
  if (!key) return TVersionNumber{};
  if (key->ValueExists("Letzte Version")) return TVersionNumber::FromText(key->ReadString("Letzte Version"));
  // The old mail product registers itself under the same name ("Postkontor\2.0"):
  // its keys are the product being migrated, never its successor.
  const TVersionNumber oldest = product == "Postkontor" ? TVersionNumber{3, 0, 0, 0} : TVersionNumber{};
  for (const std::string& name : SortVersionNamesDescending(key->SubKeyNames())) {
    const TVersionNumber version = TVersionNumber::FromText(name);
    if (version >= oldest) return version;
  }
  return TVersionNumber{};
}

TDBConnect::TDBConnect(const Registry& registry, const PathMapper& paths, const Environment& environment)
    : registry_(registry), paths_(paths), environment_(environment) {}

void TDBConnect::DetectVersions() {
  KasseroVersion = ReadLastVersion(registry_, "Kassero");
  if (KasseroVersion.IsZero()) KasseroVersion = TVersionNumber{8, 0, 0, 0};
  PostkontorVersion = ReadLastVersion(registry_, "Postkontor");
  if (PostkontorVersion.IsZero()) PostkontorVersion = TVersionNumber{3, 0, 0, 0};
}

void TDBConnect::SetServerName(const std::string& name) {
  if (NamesEqualIgnoringCase(name, kEmbeddedServer)) {
    ServerName.clear();
    return;
  }
  if (name.empty() || NamesEqualIgnoringCase(name, "localhost")) {
    // Without any IPv4 address the loopback address is the closest answer.
    ServerName = environment_.FirstIPv4Address().value_or("127.0.0.1");
  } else {
    ServerName = name;
  }
}

std::string SearchDriverLibrary(const std::string& library, const std::string& installPath, const PathMapper& paths,
                                const Environment& environment) {
  if (library.empty()) return {};
  // As given: a Windows or local path through the drive mappings, a bare
  // name relative to the current folder.
  if (auto local = paths.ToLocal(library); local && IsFile(*local)) return library;
  if (library.find_first_of("\\/:") == std::string::npos && IsFile(LocalPathFromCp1252(library))) return library;
  const std::string name = ExtractFileName(library);
  for (const fs::path& dir : environment.SearchPath())
    if (auto found = FileIn(dir, LocalPathFromCp1252(name).string())) return Cp1252FromLocalPath(*found);
  if (!installPath.empty())
    if (auto dir = paths.ToLocal(installPath))
      if (auto found = FileIn(*dir, LocalPathFromCp1252(name).string()))
        return IncludeTrailingBackslash(installPath) + Cp1252FromLocalPath(found->filename());
  return {};
}

void TDBConnect::LoadTargetSettings() {
  const ProductKind* product = nullptr;
  TVersionNumber version;
  if (ConnectMode == kModeInvoicing) {
    version = KasseroVersion;
    product = FindProduct(1, version);
  } else if (MailMigrationChosen(ConnectMode)) {
    version = PostkontorVersion;
    product = FindProduct(2, version);
  }
  if (!product) throw EUnknownProduct();

  ProductConfiguration config = LoadProductConfiguration(*product, version, registry_, paths_, environment_);
  SetServerName(config.Server);
  DatabaseFile = config.Database;
  DriverLibrary = config.DriverLibrary;
  DriverFunc = config.DriverFunc;

  DriverLibrary = SearchDriverLibrary(DriverLibrary, config.InstallPath, paths_, environment_);
  if (DriverLibrary.empty()) {
    DriverLibrary = "dbxint30.dll";
    DriverFunc = "getSQLDriverINTERBASE";
  }
  LoginName = kTargetLoginName;
  // The environment may replace the stored password (never a command-line option).
  const std::string fromEnvironment = environment_.Variable(kPasswordVariable);
  LoginPassword = UnscramblePassword(fromEnvironment.empty() ? StoredPassword : fromEnvironment);
}

}  // namespace nv
