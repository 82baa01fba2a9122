#include "sample_install/installation_files.h"

#include <array>
#include <fstream>

#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/error.h"
#include "platform/ini_file.h"

namespace nv::sample {

namespace fs = std::filesystem;

fs::path LocalOnDriveC(const fs::path& root, std::string_view windowsPath) {
  fs::path local = root;
  std::string_view rest = windowsPath.substr(windowsPath.find(':') + 1);
  while (!rest.empty()) {
    const size_t sep = rest.find('\\');
    const std::string_view part = rest.substr(0, sep);
    if (!part.empty()) local /= std::string(part);
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  return local;
}

std::string RegValueLine(std::string_view name, std::string_view value) {
  std::string line = "\"" + std::string(name) + "\"=\"";
  for (char c : value) {
    if (c == '\\' || c == '"') line += '\\';
    line += c;
  }
  return line + "\"";
}

namespace {

void WriteIni(const fs::path& file, std::initializer_list<std::array<const char*, 3>> entries) {
  fs::remove(file);
  IniFile ini(file);
  for (const auto& [section, key, value] : entries) ini.WriteString(section, key, Utf8ToCp1252(value));
}

}  // namespace

fs::path WriteProductFiles(const fs::path& root, const SampleOptions& options) {
  using P = InstallationPaths;
  const fs::path topKass = LocalOnDriveC(root, P::kTopKassProgram);
  const fs::path postkontor = LocalOnDriveC(root, P::kPostkontorProgram);
  fs::create_directories(topKass);
  fs::create_directories(postkontor);

  WriteIni(topKass / "Topkass.ini", {{"Allgemein", "Version", "7.0.12"},
                                     {"Allgemein", "Firma", "Muster-Handel GmbH"},
                                     {"Pfade", "PfadProgramm", P::kTopKassProgram},
                                     {"Pfade", "PfadDaten", P::kDataDirectory},
                                     {"Pfade", "PfadFormulare", P::kFormDirectory},
                                     {"Pfade", "PfadExport", "C:\\TopKass7\\Export"}});
  const char* mailProductData = options.SeparateMailDataDirectory ? P::kSeparateMailProductData : P::kDataDirectory;
  WriteIni(postkontor / "Postkontor.ini", {{"Path", "Data", mailProductData},
                                           {"Path", "Temp", "C:\\Postkontor2\\Temp"},
                                           {"AECPath", "Data", P::kMailDataDirectory},
                                           {"Path", "Forms", P::kFormDirectory},
                                           {"Optionen", "Signatur", "Mit freundlichen Grüßen"}});

  // The new products: registry key of the installed version with the target
  // database, both for the invoicing and the mail product.
  const std::string lm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\";
  std::string reg = "REGEDIT4\r\n\r\n";
  auto key = [&](const std::string& path, std::initializer_list<std::pair<const char*, std::string>> values) {
    reg += "[" + lm + path + "]\r\n";
    for (const auto& [name, value] : values) reg += RegValueLine(name, value) + "\r\n";
    reg += "\r\n";
  };
  key("TopKassero\\7.0", {{"Pfad", P::kTopKassProgram}, {"Version", "7.0.12"}});
  key("Postkontor", {{"Letzte Version", "3.0"}});
  key("Postkontor\\2.0", {{"Pfad", P::kPostkontorProgram}});
  key("Postkontor\\3.0", {{"Pfad", "C:\\Norvane\\Postkontor3\\"},
                          {"DBServer", Utf8ToCp1252(options.TargetServer)},
                          {"DBName", Utf8ToCp1252(options.TargetDatabase)}});
  key("Kassero", {{"Letzte Version", "8.0"}});
  key("Kassero\\8.0", {{"Pfad", "C:\\Norvane\\Kassero8\\"},
                       {"DBServer", Utf8ToCp1252(options.TargetServer)},
                       {"DBName", Utf8ToCp1252(options.TargetDatabase)}});
  const fs::path regFile = root / P::kRegistryFile;
  std::ofstream out(regFile, std::ios::binary | std::ios::trunc);
  out << reg;
  out.close();
  if (!out) throw Error(Format("Nach %s kann nicht geschrieben werden.", {regFile.string()}));
  return regFile;
}

}  // namespace nv::sample
