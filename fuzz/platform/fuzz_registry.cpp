// Registry exports and Wine registry files as --registry reads them: every
// key and value that was read is reached again by its path through the
// lookups the wizard uses (with the WOW6432Node twin), and version names and
// "Letzte Version" values go through the version reader. No input may crash,
// hang or read out of bounds; the file's own content is never an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../fuzz_files.h"
#include "platform/registry.h"
#include "wizard/version_number.h"

namespace {

using nv::RegistryKey;
using nv::RegistryRoot;

constexpr RegistryRoot kRoots[] = {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser, RegistryRoot::ClassesRoot,
                                   RegistryRoot::Users, RegistryRoot::CurrentConfig};

void Visit(const nv::Registry& registry, RegistryRoot root, const RegistryKey& key, const std::string& path,
           int depth, int& budget) {
  if (--budget < 0 || depth > 64) return;
  for (const std::string& name : key.ValueNames()) {
    const nv::RegistryValue* value = key.Value(name);
    if (!value) nv::fuzz::Fail("a listed value is not found by its name");
    (void)key.ReadString(name);
    if (!path.empty()) {
      const auto text = registry.ReadString(root, path, name);
      (void)nv::TVersionNumber::FromText(text ? *text : value->text);
    }
  }
  const auto names = key.SubKeyNames();
  (void)nv::SortVersionNamesDescending(names);
  for (const std::string& name : names) {
    const std::string childPath = path.empty() ? name : path + "\\" + name;
    const RegistryKey* child = registry.OpenKeyReadOnly(root, childPath);
    (void)nv::Wow6432Twin(childPath);
    // A name holding a backslash reads as two levels; the lookup may then
    // miss, which is no fault of the reader.
    if (child) Visit(registry, root, *child, childPath, depth + 1, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  nv::Registry registry;
  registry.LoadBytes(bytes, size % 2 == 0 ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser);
  // A second file merges into the first, as several --registry options do.
  registry.LoadBytes(bytes.substr(size / 2), RegistryRoot::LocalMachine);
  int budget = 20000;
  for (RegistryRoot root : kRoots)
    if (const RegistryKey* top = registry.OpenKeyReadOnly(root, "")) Visit(registry, root, *top, "", 0, budget);
  for (const char* product : {"SOFTWARE\\Norvane\\Kassero", "Software\\Norvane\\Postkontor\\2.0",
                              "Software\\Norvane\\TopKassero\\7.0"})
    if (const RegistryKey* key = registry.OpenKeyReadOnly(RegistryRoot::LocalMachine, product))
      (void)nv::TVersionNumber::FromText(key->ReadString("Letzte Version"));
  return 0;
}
