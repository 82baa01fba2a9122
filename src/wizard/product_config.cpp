#include "wizard/product_config.h"

#include <optional>
#include <system_error>

#include "platform/environment.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> FindFileIn(const std::optional<fs::path>& dir, const char* name) {
  if (!dir || dir->empty()) return std::nullopt;
  auto found = FindFileIgnoringCase(*dir, name);
  std::error_code ec;
  if (found && fs::is_regular_file(*found, ec)) return found;
  return std::nullopt;
}

// Replaces `target` only when the key exists.
void ReadIfPresent(const IniFile& ini, const std::string& section, const char* key, std::string& target) {
  if (ini.ValueExists(section, key)) target = ini.ReadString(section, key);
}

void ReadProductIni(const fs::path& file, const std::string& computer, ProductConfiguration& config) {
  IniFile ini(file);
  ReadIfPresent(ini, computer, "DBXLibraryName", config.DriverLibrary);
  ReadIfPresent(ini, computer, "DBXGetDriverFunc", config.DriverFunc);
  if (ini.ValueExists(computer, "PfadzurServerDB"))
    config.ServerDbPath = IncludeTrailingBackslash(ini.ReadString(computer, "PfadzurServerDB"));
  if (ini.ValueExists(computer, "Mandant")) {
    std::string mandant = ini.ReadString(computer, "Mandant");
    if (mandant.rfind("MD-", 0) == 0) mandant.erase(0, 3);
    config.Mandant = mandant;
  }
}

void ReadDataIni(const fs::path& file, ProductConfiguration& config) {
  IniFile ini(file);
  ReadIfPresent(ini, "Net", "DBServer", config.Server);
  ReadIfPresent(ini, "Net", "DBName", config.Database);
  if (!config.Mandant.empty()) {
    std::string section = "MD-" + config.Mandant;
    ReadIfPresent(ini, section, "DBServer", config.Server);
    ReadIfPresent(ini, section, "DBName", config.Database);
  }
}

}  // namespace

const ProductKind* FindProduct(int kind, const TVersionNumber& version) {
  static const std::vector<ProductKind> table = {
      {1, "Kassero", "Kassero.ini", {{8, 0}, {8, 5}, {9, 0}, {10, 0}, {11, 0}}},
      {2, "Postkontor", "Postkontor.ini", {{3, 0}, {3, 5}, {4, 0}}},
  };
  for (const ProductKind& product : table) {
    if (product.Kind != kind) continue;
    for (const TVersionNumber& known : product.KnownVersions)
      if (known.Major == version.Major && known.Minor == version.Minor) return &product;
  }
  return nullptr;
}

ProductConfiguration LoadProductConfiguration(const ProductKind& product, const TVersionNumber& version,
                                              const Registry& registry, const PathMapper& paths,
                                              const Environment& environment) {
  ProductConfiguration config;

  std::string key = std::string("Software\\Norvane\\") + product.RegistryName + "\\" + version.ToText();
  if (const RegistryKey* k = registry.OpenKeyReadOnly(RegistryRoot::LocalMachine, key)) {
    std::string install = k->ReadString("Pfad");
    if (!install.empty()) config.InstallPath = IncludeTrailingBackslash(install);
    config.Server = k->ReadString("DBServer");
    config.Database = k->ReadString("DBName");
  }

  const std::string computer = environment.ComputerName();
  const fs::path exeDir = environment.ExecutableFile().parent_path();
  std::optional<fs::path> installDir;
  if (!config.InstallPath.empty()) installDir = paths.ToLocal(config.InstallPath);

  if (auto file = FindFileIn(exeDir, product.IniFileName))
    ReadProductIni(*file, computer, config);
  else if (auto file2 = FindFileIn(installDir, product.IniFileName))
    ReadProductIni(*file2, computer, config);

  std::optional<fs::path> documents = environment.CommonDocumentsFolder();
  if (!documents) documents = environment.UserDocumentsFolder();
  if (auto shared = FindFileIn(FindFileIgnoringCase(*documents, "Norvane-Data"), product.IniFileName))
    ReadProductIni(*shared, computer, config);

  std::optional<fs::path> serverDbDir;
  if (!config.ServerDbPath.empty()) serverDbDir = paths.ToLocal(config.ServerDbPath);
  for (const std::optional<fs::path>& dir : {serverDbDir, std::optional<fs::path>(exeDir)})
    if (auto dataIni = FindFileIn(dir, "Data.ini")) ReadDataIni(*dataIni, config);

  config.Server = Trim(config.Server);
  return config;
}

}  // namespace nv
