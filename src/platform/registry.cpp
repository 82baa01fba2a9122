#include "platform/registry.h"

#include <fstream>
#include <iterator>

#include "platform/cp1252.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/utf16.h"

namespace nv {
namespace {

enum class FileKind { RegEdit4, RegEdit5, Wine };

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::optional<RegistryRoot> RootFromName(std::string_view name) {
  const std::string n = FoldCase(name);
  if (n == "hkey_local_machine" || n == "hklm") return RegistryRoot::LocalMachine;
  if (n == "hkey_current_user" || n == "hkcu") return RegistryRoot::CurrentUser;
  if (n == "hkey_classes_root" || n == "hkcr") return RegistryRoot::ClassesRoot;
  if (n == "hkey_users" || n == "hku") return RegistryRoot::Users;
  if (n == "hkey_current_config" || n == "hkcc") return RegistryRoot::CurrentConfig;
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendCodeUnit(std::string& out, char32_t unit) {
  const int b = CodePointToCp1252(unit);
  out.push_back(b < 0 ? '?' : static_cast<char>(b));
}

// Reads a quoted string starting at s[pos] == '"'; pos ends after the closing
// quote. regedit escapes only "\\" and "\""; Wine also writes C escapes, octal
// and "\x" with up to four hex digits (a UTF-16 unit). Unknown escapes of
// hand-written files keep their backslash.
std::optional<std::string> ReadQuoted(std::string_view s, size_t& pos, bool wine) {
  if (pos >= s.size() || s[pos] != '"') return std::nullopt;
  std::string out;
  for (size_t i = pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      out.push_back(c);
      continue;
    }
    const char e = s[++i];
    if (e == '\\' || e == '"') {
      out.push_back(e);
    } else if (wine && e == 'n') {
      out.push_back('\n');
    } else if (wine && e == 'r') {
      out.push_back('\r');
    } else if (wine && e == 't') {
      out.push_back('\t');
    } else if (wine && e == 'x') {
      char32_t unit = 0;
      int digits = 0;
      while (digits < 4 && i + 1 < s.size() && HexDigit(s[i + 1]) >= 0) {
        unit = unit * 16 + static_cast<char32_t>(HexDigit(s[++i]));
        ++digits;
      }
      AppendCodeUnit(out, unit);
    } else if (wine && e >= '0' && e <= '7') {
      char32_t unit = static_cast<char32_t>(e - '0');
      for (int digits = 1; digits < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++digits) {
        unit = unit * 8 + static_cast<char32_t>(s[++i] - '0');
      }
      AppendCodeUnit(out, unit);
    } else {
      out.push_back('\\');
      out.push_back(e);
    }
  }
  return std::nullopt;  // no closing quote: malformed
}

std::optional<std::string> ParseHexBytes(std::string_view s) {
  std::string bytes;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ',' || s[i] == ' ' || s[i] == '\t' || s[i] == '\\')) ++i;
    if (i >= s.size()) break;
    if (i + 1 >= s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
    i += 2;
  }
  return bytes;
}

std::string StripTrailingNuls(std::string s) {
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

// Text of a REG_SZ/REG_EXPAND_SZ/REG_MULTI_SZ given as bytes: UTF-16LE except
// in REGEDIT4 files, which store the ANSI bytes.
std::string TextFromBytes(const std::string& bytes, bool utf16) {
  return StripTrailingNuls(utf16 ? Utf16LeToCp1252(bytes) : bytes);
}

std::optional<RegistryValue> ParseValueData(std::string_view data, FileKind kind) {
  RegistryValue v;
  const bool wine = kind == FileKind::Wine;
  if (!data.empty() && data.front() == '"') {
    size_t pos = 0;
    auto text = ReadQuoted(data, pos, wine);
    if (!text) return std::nullopt;
    v.type = RegistryValueType::String;
    v.text = std::move(*text);
    return v;
  }
  const std::string lower = FoldCase(data.substr(0, std::min<size_t>(data.size(), 8)));
  if (lower.rfind("dword:", 0) == 0) {
    std::string_view digits = TrimRight(data.substr(6));
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint64_t n = 0;
    for (char c : digits) {
      if (HexDigit(c) < 0) return std::nullopt;
      n = n * 16 + static_cast<uint64_t>(HexDigit(c));
    }
    v.type = RegistryValueType::DWord;
    v.number = n;
    return v;
  }
  if (wine && lower.rfind("str", 0) == 0) {
    // str:"..." is REG_SZ, str(2):"..." REG_EXPAND_SZ, str(7):"..." REG_MULTI_SZ.
    size_t colon = data.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view type = data.substr(3, colon - 3);
    size_t pos = colon + 1;
    auto text = ReadQuoted(data, pos, true);
    if (!text) return std::nullopt;
    v.type = type == "(2)" ? RegistryValueType::ExpandString
             : type == "(7)" ? RegistryValueType::MultiString
                             : RegistryValueType::String;
    v.text = std::move(*text);
    if (v.type == RegistryValueType::MultiString) {
      v.text = StripTrailingNuls(v.text);
      for (char& c : v.text) if (c == '\0') c = '\n';
    }
    return v;
  }
  if (lower.rfind("hex", 0) == 0) {
    size_t colon = data.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    uint32_t typeCode = 3;  // REG_BINARY
    const std::string_view type = data.substr(3, colon - 3);
    if (!type.empty()) {
      // A type is a 32-bit number: more than 8 digits is a damaged line.
      if (type.size() < 3 || type.size() > 10 || type.front() != '(' || type.back() != ')') return std::nullopt;
      typeCode = 0;
      for (char c : type.substr(1, type.size() - 2)) {
        if (HexDigit(c) < 0) return std::nullopt;
        typeCode = typeCode * 16 + static_cast<uint32_t>(HexDigit(c));
      }
    }
    auto bytes = ParseHexBytes(data.substr(colon + 1));
    if (!bytes) return std::nullopt;
    const bool utf16 = kind != FileKind::RegEdit4;
    switch (typeCode) {
      case 1:
        v.type = RegistryValueType::String;
        v.text = TextFromBytes(*bytes, utf16);
        break;
      case 2:
        v.type = RegistryValueType::ExpandString;
        v.text = TextFromBytes(*bytes, utf16);
        break;
      case 7:
        v.type = RegistryValueType::MultiString;
        v.text = TextFromBytes(*bytes, utf16);
        for (char& c : v.text) if (c == '\0') c = '\n';
        break;
      case 4:
        v.type = RegistryValueType::DWord;
        for (size_t i = 0; i < bytes->size() && i < 4; ++i)
          v.number |= static_cast<uint64_t>(static_cast<unsigned char>((*bytes)[i])) << (8 * i);
        break;
      case 0xB:
        v.type = RegistryValueType::QWord;
        for (size_t i = 0; i < bytes->size() && i < 8; ++i)
          v.number |= static_cast<uint64_t>(static_cast<unsigned char>((*bytes)[i])) << (8 * i);
        break;
      default:
        v.type = typeCode == 3 ? RegistryValueType::Binary : RegistryValueType::Other;
        v.bytes = std::move(*bytes);
    }
    return v;
  }
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- RegistryKey

bool RegistryKey::ValueExists(std::string_view name) const { return Value(name) != nullptr; }

const RegistryValue* RegistryKey::Value(std::string_view name) const {
  auto it = values_.find(FoldCase(name));
  return it == values_.end() ? nullptr : &it->second;
}

std::string RegistryKey::ReadString(std::string_view name) const {
  const RegistryValue* v = Value(name);
  if (!v || (v->type != RegistryValueType::String && v->type != RegistryValueType::ExpandString)) return {};
  return v->text;
}

std::vector<std::string> RegistryKey::ValueNames() const {
  std::vector<std::string> names;
  for (const auto& folded : valueOrder_) names.push_back(values_.at(folded).name);
  return names;
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
  std::vector<std::string> names;
  for (const auto& folded : subKeyOrder_) names.push_back(subKeys_.at(folded)->name_);
  return names;
}

// ------------------------------------------------------------------- Registry

Registry::Registry() {
  for (auto& r : roots_) r = std::make_unique<RegistryKey>();
}
Registry::~Registry() = default;
Registry::Registry(Registry&&) noexcept = default;
Registry& Registry::operator=(Registry&&) noexcept = default;

RegistryKey* Registry::Root(RegistryRoot root) const { return roots_[static_cast<int>(root)].get(); }

bool Registry::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // user.reg of a Wine prefix is relative to HKEY_CURRENT_USER.
  const bool userFile = FoldCase(file.filename().string()) == "user.reg";
  LoadBytes(bytes, userFile ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine);
  return true;
}

void Registry::LoadBytes(std::string_view fileBytes, RegistryRoot wineRoot) {
  std::string text;
  bool utf16 = false;
  if (HasUtf16LeBom(fileBytes)) {
    text = Utf16LeToCp1252(fileBytes.substr(2));
    utf16 = true;
  } else if (fileBytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = Utf8ToCp1252(fileBytes.substr(3));
    utf16 = true;  // hand-written "version 5.00" file saved as UTF-8
  } else {
    text.assign(fileBytes);
  }

  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(TrimRight(std::string_view(text).substr(pos, end - pos)));
    pos = end + 1;
  }

  FileKind kind = utf16 ? FileKind::RegEdit5 : FileKind::RegEdit4;
  RegistryRoot relativeRoot = wineRoot;
  size_t i = 0;
  while (i < lines.size() && TrimLeft(lines[i]).empty()) ++i;
  if (i < lines.size()) {
    const std::string header = FoldCase(TrimLeft(lines[i]));
    if (header.rfind("wine registry", 0) == 0) kind = FileKind::Wine;
    else if (header.rfind("windows registry editor", 0) == 0) kind = FileKind::RegEdit5;
    else if (header.rfind("regedit4", 0) == 0) kind = FileKind::RegEdit4;
  }

  RegistryKey* current = nullptr;
  for (; i < lines.size(); ++i) {
    std::string line(TrimLeft(lines[i]));
    // Long hex values continue on the next line after a trailing backslash.
    const size_t eqPos = line.find('=');
    if (eqPos != std::string::npos && FoldCase(TrimLeft(std::string_view(line).substr(eqPos + 1)).substr(0, 3)) == "hex") {
      while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
        line.pop_back();
        line += TrimLeft(lines[++i]);
      }
    }
    if (line.empty() || line[0] == ';' || line[0] == '#') {
      if (kind == FileKind::Wine && line.rfind(";; All keys relative to", 0) == 0) {
        const std::string rel = FoldCase(line);
        if (rel.find("machine") != std::string::npos) relativeRoot = RegistryRoot::LocalMachine;
        else if (rel.find("user") != std::string::npos) relativeRoot = RegistryRoot::CurrentUser;
      }
      continue;
    }

    if (line[0] == '[') {
      current = nullptr;
      size_t close = line.rfind(']');
      if (close == std::string::npos || close < 1) continue;
      std::string path = line.substr(1, close - 1);
      bool remove = false;
      if (!path.empty() && path[0] == '-') {
        remove = true;
        path.erase(0, 1);
      }
      RegistryRoot root = relativeRoot;
      std::vector<std::string> parts;
      if (kind == FileKind::Wine) {
        // Key names are written with doubled backslashes and string escapes.
        std::string quoted = "\"" + path + "\"";
        size_t pos = 0;
        auto decoded = ReadQuoted(quoted, pos, true);
        if (!decoded) continue;
        parts = SplitKeyPath(*decoded);
      } else {
        parts = SplitKeyPath(path);
        if (parts.empty()) continue;
        auto r = RootFromName(parts.front());
        if (!r) continue;
        root = *r;
        parts.erase(parts.begin());
      }
      RegistryKey* key = Root(root);
      RegistryKey* parent = nullptr;
      for (const auto& part : parts) {
        const std::string folded = FoldCase(part);
        auto it = key->subKeys_.find(folded);
        if (it == key->subKeys_.end()) {
          if (remove) { key = nullptr; break; }
          auto child = std::make_unique<RegistryKey>();
          child->name_ = part;
          it = key->subKeys_.emplace(folded, std::move(child)).first;
          key->subKeyOrder_.push_back(folded);
        }
        parent = key;
        key = it->second.get();
      }
      if (remove) {
        if (key && parent) {
          const std::string folded = FoldCase(key->name_);
          std::erase(parent->subKeyOrder_, folded);
          parent->subKeys_.erase(folded);
        }
        continue;
      }
      current = parts.empty() ? nullptr : key;
      continue;
    }

    if (!current) continue;
    std::string name;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else {
      auto quoted = ReadQuoted(line, pos, kind == FileKind::Wine);
      if (!quoted) continue;
      name = std::move(*quoted);
    }
    std::string_view rest = TrimLeft(std::string_view(line).substr(pos));
    if (rest.empty() || rest.front() != '=') continue;
    rest = TrimLeft(rest.substr(1));
    const std::string folded = FoldCase(name);
    if (rest == "-") {
      if (current->values_.erase(folded)) std::erase(current->valueOrder_, folded);
      continue;
    }
    auto value = ParseValueData(rest, kind);
    if (!value) continue;
    value->name = name;
    if (!current->values_.count(folded)) current->valueOrder_.push_back(folded);
    current->values_[folded] = std::move(*value);
  }
}

void Registry::SetUserStore(std::filesystem::path iniFile) { userStore_ = std::move(iniFile); }

const RegistryKey* Registry::Find(RegistryRoot root, std::string_view keyPath) const {
  const RegistryKey* key = Root(root);
  for (const auto& part : SplitKeyPath(keyPath)) {
    auto it = key->subKeys_.find(FoldCase(part));
    if (it == key->subKeys_.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

const RegistryKey* Registry::OpenKeyReadOnly(RegistryRoot root, std::string_view keyPath) const {
  if (const RegistryKey* key = Find(root, keyPath)) return key;
  if (auto twin = Wow6432Twin(keyPath)) return Find(root, *twin);
  return nullptr;
}

bool Registry::KeyExists(RegistryRoot root, std::string_view keyPath) const {
  return OpenKeyReadOnly(root, keyPath) != nullptr;
}

namespace {
std::string StoreSection(std::string_view keyPath) {
  std::string section;
  for (const auto& part : SplitKeyPath(keyPath)) {
    if (!section.empty()) section += '\\';
    section += part;
  }
  return section;
}
std::string StoreKey(std::string_view valueName) { return valueName.empty() ? "@" : std::string(valueName); }
}  // namespace

std::optional<std::string> Registry::ReadString(RegistryRoot root, std::string_view keyPath,
                                                std::string_view valueName) const {
  if (root == RegistryRoot::CurrentUser) {
    const std::string section = StoreSection(keyPath);
    if (!userStore_.empty()) {
      IniFile store(userStore_);
      if (store.ValueExists(section, StoreKey(valueName))) return store.ReadString(section, StoreKey(valueName));
    } else {
      auto it = userValues_.find(FoldCase(section) + '\x01' + FoldCase(valueName));
      if (it != userValues_.end()) return it->second;
    }
  }
  const RegistryKey* key = Find(root, keyPath);
  if (!key || !key->ValueExists(valueName)) {
    auto twin = Wow6432Twin(keyPath);
    const RegistryKey* other = twin ? Find(root, *twin) : nullptr;
    if (other && other->ValueExists(valueName)) key = other;
  }
  if (!key) return std::nullopt;
  const RegistryValue* v = key->Value(valueName);
  if (!v || (v->type != RegistryValueType::String && v->type != RegistryValueType::ExpandString)) return std::nullopt;
  return v->text;
}

void Registry::WriteString(RegistryRoot root, std::string_view keyPath, std::string_view valueName,
                           std::string_view value) {
  if (root != RegistryRoot::CurrentUser) throw Error("Registrierungsschlüssel kann nicht geschrieben werden.");
  const std::string section = StoreSection(keyPath);
  if (userStore_.empty()) {
    userValues_[FoldCase(section) + '\x01' + FoldCase(valueName)] = std::string(value);
    return;
  }
  std::error_code ec;
  if (userStore_.has_parent_path()) std::filesystem::create_directories(userStore_.parent_path(), ec);
  IniFile store(userStore_);
  store.WriteString(section, StoreKey(valueName), value);
}

std::optional<std::string> Wow6432Twin(std::string_view keyPath) {
  auto parts = SplitKeyPath(keyPath);
  if (parts.empty() || FoldCase(parts[0]) != "software") return std::nullopt;
  if (parts.size() >= 2 && FoldCase(parts[1]) == "wow6432node") {
    parts.erase(parts.begin() + 1);
  } else {
    parts.insert(parts.begin() + 1, "WOW6432Node");
  }
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '\\';
    out += p;
  }
  return out;
}

}  // namespace nv
