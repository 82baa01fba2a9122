#pragma once
// Read access to the Windows registry on a machine that has none: the data
// comes from files given by an option, a regedit export (REGEDIT4 in
// windows-1252, "Windows Registry Editor Version 5.00" in UTF-16LE) or a Wine
// registry file (system.reg relative to HKEY_LOCAL_MACHINE, user.reg relative
// to HKEY_CURRENT_USER). Without a file every lookup is "missing".
//
// Names compare without regard to case. The old products are 32-bit programs
// whose keys a 64-bit Windows keeps below "Software\WOW6432Node", so opening
// "Software\X" also finds "Software\WOW6432Node\X" (and the other way round);
// the key as given wins when both exist.
//
// The few values the system itself writes (below HKEY_CURRENT_USER) go to a
// small per-user store, an ini file whose sections are key paths; reading a
// value of HKEY_CURRENT_USER looks there first.
//
// Key paths use "\" as separator and are windows-1252, as are values.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot, Users, CurrentConfig };

enum class RegistryValueType { String, ExpandString, MultiString, DWord, QWord, Binary, Other };

struct RegistryValue {
  std::string name;  // as written; "" is the default value ("@")
  RegistryValueType type = RegistryValueType::String;
  std::string text;   // String/ExpandString: the text; MultiString: entries joined by "\n"
  uint64_t number = 0;  // DWord/QWord
  std::string bytes;  // Binary/Other: the raw bytes
};

// One key as read from the files; values and subkeys looked up without regard to case.
class RegistryKey {
 public:
  const std::string& Name() const { return name_; }
  bool ValueExists(std::string_view name) const;
  const RegistryValue* Value(std::string_view name) const;
  // The text of a string value (REG_SZ, REG_EXPAND_SZ unexpanded); empty when
  // missing or of another type.
  std::string ReadString(std::string_view name) const;
  std::vector<std::string> ValueNames() const;
  std::vector<std::string> SubKeyNames() const;  // in the order first read
  bool HasSubKeys() const { return !subKeyOrder_.empty(); }

 private:
  friend class Registry;
  std::string name_;
  std::map<std::string, RegistryValue> values_;  // by folded name
  std::vector<std::string> valueOrder_;
  std::map<std::string, std::unique_ptr<RegistryKey>> subKeys_;  // by folded name
  std::vector<std::string> subKeyOrder_;
};

class Registry {
 public:
  Registry();
  ~Registry();
  Registry(Registry&&) noexcept;
  Registry& operator=(Registry&&) noexcept;

  // Reads one file (format detected from its first line) and merges it into
  // what was read before. A missing or unreadable file adds nothing and gives
  // false; malformed lines are skipped.
  bool LoadFile(const std::filesystem::path& file);
  // The same for file contents in memory. `wineRoot` is the root a Wine file
  // without a ";; All keys relative to" line is taken to be relative to.
  void LoadBytes(std::string_view fileBytes, RegistryRoot wineRoot = RegistryRoot::LocalMachine);

  // Where HKEY_CURRENT_USER values written by the system are kept.
  void SetUserStore(std::filesystem::path iniFile);

  // The key (or its WOW6432Node twin), or nullptr when neither exists. Keys of
  // HKEY_CURRENT_USER that exist only in the per-user store are not returned
  // here; use ReadString for them.
  const RegistryKey* OpenKeyReadOnly(RegistryRoot root, std::string_view keyPath) const;
  bool KeyExists(RegistryRoot root, std::string_view keyPath) const;

  // A string value, or nothing when the key or value is missing.
  std::optional<std::string> ReadString(RegistryRoot root, std::string_view keyPath,
                                        std::string_view valueName) const;

  // Writes a string value of HKEY_CURRENT_USER to the per-user store (other
  // roots are read-only here and raise nv::Error). Raises IniFileWriteError
  // when the store cannot be written; without a store the value is kept in
  // memory only.
  void WriteString(RegistryRoot root, std::string_view keyPath, std::string_view valueName,
                   std::string_view value);

 private:
  RegistryKey* Root(RegistryRoot root) const;
  const RegistryKey* Find(RegistryRoot root, std::string_view keyPath) const;

  std::unique_ptr<RegistryKey> roots_[5];
  std::filesystem::path userStore_;
  std::map<std::string, std::string> userValues_;  // folded "key\x01value" -> value, when no store
};

// The key path with "WOW6432Node" inserted after a leading "Software", or
// removed when it is there; nothing for paths not below "Software".
std::optional<std::string> Wow6432Twin(std::string_view keyPath);

}  // namespace nv
