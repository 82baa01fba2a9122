#include "support/loaded_modules.h"

#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace nv {
namespace {

// The ELF entry point of `module` mapped at its base, 0 when it has none.
uintptr_t EntryPoint(const LoadedModule& module) {
  std::ifstream in(module.path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return 0;
  if (std::string_view(reinterpret_cast<const char*>(header.e_ident), 4) != "\x7f" "ELF" ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_entry == 0)
    return 0;
  // A position-independent file is linked at 0 and moved to its base.
  return header.e_type == ET_DYN ? module.base + header.e_entry : header.e_entry;
}

}  // namespace

std::vector<LoadedModule> ParseProcMaps(std::string_view maps) {
  std::map<std::string, LoadedModule> byPath;
  std::istringstream lines{std::string(maps)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode;
    if (!(fields >> range >> perms >> offset >> device >> inode)) continue;
    std::string path;
    std::getline(fields >> std::ws, path);
    if (path.empty() || path.front() != '/') continue;  // anonymous, [heap], [vdso], ...
    const size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    const uintptr_t start = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
    auto [it, added] = byPath.try_emplace(path, LoadedModule{start, 0, path});
    if (!added) it->second.base = std::min(it->second.base, start);
  }
  std::vector<LoadedModule> modules;
  for (auto& [path, module] : byPath) {
    module.version = VersionFromFileName(std::filesystem::path(path).filename().string());
    modules.push_back(std::move(module));
  }
  std::sort(modules.begin(), modules.end(),
            [](const LoadedModule& a, const LoadedModule& b) { return a.base < b.base; });
  return modules;
}

std::string VersionFromFileName(std::string_view fileName) {
  const size_t so = fileName.find(".so.");
  if (so == std::string_view::npos) return {};
  const std::string_view version = fileName.substr(so + 4);
  if (version.empty() || version.find_first_not_of("0123456789.") != std::string_view::npos) return {};
  return std::string(version);
}

std::vector<LoadedModule> ReadLoadedModules() {
  std::ifstream in("/proc/self/maps");
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<LoadedModule> modules = ParseProcMaps(text.str());
  for (LoadedModule& module : modules) module.entry = EntryPoint(module);
  return modules;
}

}  // namespace nv
