#pragma once
// The files mapped into the running process (the program, its libraries), as
// the exception report lists them. Linux files carry no version resources;
// a shared library's version is the one its file name carries
// ("libQt6Core.so.6.4.2" -> "6.4.2").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

struct LoadedModule {
  uintptr_t base = 0;   // lowest address the file is mapped at
  uintptr_t entry = 0;  // the program's entry point; 0 when the file has none
  std::string path;
  std::string version;      // empty: none known
  std::string description;  // empty: none known
  std::string company;      // empty: none known
};

// One module per mapped file of a /proc/<pid>/maps text (its lowest mapping
// gives the base; anonymous and pseudo mappings such as "[heap]" are
// skipped), sorted by base address.
std::vector<LoadedModule> ParseProcMaps(std::string_view maps);

// "libfoo.so.1.2.3" -> "1.2.3"; "" when the name carries no version.
std::string VersionFromFileName(std::string_view fileName);

// The modules of this process with their versions and entry points; empty
// when the list cannot be read.
std::vector<LoadedModule> ReadLoadedModules();

}  // namespace nv
