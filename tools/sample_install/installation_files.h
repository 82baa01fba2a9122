#pragma once
// The files around the tables: "Topkass.ini" in the invoicing product's
// program folder, the old "Postkontor.ini" in the mail product's, and a
// REGEDIT4 export with the keys of the old products (their program folders)
// and of the new ones (installed version, installation path, target server
// and database).
#include <filesystem>
#include <string>
#include <string_view>

#include "sample_install/sample_install.h"

namespace nv::sample {

// The local folder of a Windows path on drive C: ("C:\TopKass7\Daten" ->
// root/TopKass7/Daten).
std::filesystem::path LocalOnDriveC(const std::filesystem::path& root, std::string_view windowsPath);

// Writes both ini files and the registry file; returns the registry file.
std::filesystem::path WriteProductFiles(const std::filesystem::path& root, const SampleOptions& options);

// A REGEDIT4 string value line: "name"="value" with backslashes and quotes escaped.
std::string RegValueLine(std::string_view name, std::string_view value);

}  // namespace nv::sample
