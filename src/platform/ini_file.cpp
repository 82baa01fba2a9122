#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/utf16.h"

namespace nv {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

char FoldChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 0x20);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);  // Š
    case 0x8C: return static_cast<char>(0x9C);  // Œ
    case 0x8E: return static_cast<char>(0x9E);  // Ž
    case 0x9F: return static_cast<char>(0xFF);  // Ÿ
    default: return static_cast<char>(c);
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

bool ParseInteger(std::string_view text, int& result) {
  std::string_view s = TrimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  int64_t value = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * base + digit;
    if (value > 0xFFFFFFFFLL) return false;
  }
  if (base == 10 && value > 0x7FFFFFFFLL + (negative ? 1 : 0)) return false;
  // Hexadecimal texts cover the full 32 bits, as Delphi's StrToInt does.
  result = static_cast<int>(static_cast<uint32_t>(negative ? -value : value));
  return true;
}

}  // namespace

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(static_cast<unsigned char>(a[i])) != FoldChar(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string FoldCase(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = FoldChar(static_cast<unsigned char>(c));
  return out;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  Parse(bytes);
}

IniFile IniFile::FromText(std::string_view fileBytes) {
  IniFile ini;
  ini.inMemory_ = true;
  ini.Parse(fileBytes);
  return ini;
}

void IniFile::Parse(std::string_view bytes) {
  // Split into lines in the file's own encoding, then read each as windows-1252.
  struct RawLine {
    std::string text;
    std::string original;
  };
  std::vector<RawLine> rawLines;
  if (HasUtf16LeBom(bytes)) {
    encoding_ = Encoding::Utf16Le;
    std::string_view units = bytes.substr(2);
    size_t pos = 0;
    while (pos + 1 < units.size()) {
      size_t end = pos;
      while (end + 1 < units.size() && !(units[end] == '\n' && units[end + 1] == '\0')) end += 2;
      std::string_view line = units.substr(pos, end - pos);
      if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\0') line.remove_suffix(2);
      rawLines.push_back({Utf16LeToCp1252(line), std::string(line)});
      pos = end + 2;
    }
  } else {
    std::string_view text = bytes;
    encoding_ = Encoding::Ansi;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      encoding_ = Encoding::Utf8Bom;
      text.remove_prefix(3);
    }
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (encoding_ == Encoding::Utf8Bom) rawLines.push_back({Utf8ToCp1252(line), std::string(line)});
      else rawLines.push_back({std::string(line), {}});
      pos = end + 1;
    }
  }
  lines_.clear();
  for (auto& rawLine : rawLines) {
    const std::string_view raw = rawLine.text;
    Line line;
    line.original = std::move(rawLine.original);
    line.keepOriginal = encoding_ != Encoding::Ansi;
    line.raw.assign(raw);
    const std::string_view trimmed = TrimBlanks(raw);
    if (!trimmed.empty() && trimmed.front() == '[') {
      size_t close = trimmed.find(']');
      line.kind = LineKind::Section;
      line.name.assign(TrimBlanks(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!trimmed.empty() && trimmed.front() != ';') {
      const size_t eq = trimmed.find('=');
      if (eq != std::string_view::npos) {
        const std::string_view key = TrimBlanks(trimmed.substr(0, eq));
        if (!key.empty()) {
          line.kind = LineKind::Key;
          line.name.assign(key);
          line.value.assign(Unquote(TrimBlanks(trimmed.substr(eq + 1))));
        }
      }
    }
    lines_.push_back(std::move(line));
  }
}

std::pair<size_t, size_t> IniFile::SectionRange(std::string_view section) const {
  const std::string_view wanted = TrimBlanks(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Section && NamesEqualIgnoringCase(lines_[i].name, wanted)) {
      size_t end = i + 1;
      while (end < lines_.size() && lines_[end].kind != LineKind::Section) ++end;
      return {i + 1, end};
    }
  }
  return {kNone, kNone};
}

const IniFile::Line* IniFile::FindKey(std::string_view section, std::string_view key) const {
  const auto [first, last] = SectionRange(section);
  if (first == kNone) return nullptr;
  const std::string_view wanted = TrimBlanks(key);
  for (size_t i = first; i < last; ++i) {
    if (lines_[i].kind == LineKind::Key && NamesEqualIgnoringCase(lines_[i].name, wanted)) return &lines_[i];
  }
  return nullptr;
}

bool IniFile::SectionExists(std::string_view section) const { return SectionRange(section).first != kNone; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKey(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const Line* line = FindKey(section, key);
  return line ? line->value : std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const Line* line = FindKey(section, key);
  int value = 0;
  if (line && ParseInteger(line->value, value)) return value;
  return defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind != LineKind::Section) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || NamesEqualIgnoringCase(n, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> names;
  const auto [first, last] = SectionRange(section);
  if (first == kNone) return names;
  for (size_t i = first; i < last; ++i) {
    if (lines_[i].kind != LineKind::Key) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || NamesEqualIgnoringCase(n, lines_[i].name);
    if (!seen) names.push_back(lines_[i].name);
  }
  return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string keyName(TrimBlanks(key));
  Line line;
  line.kind = LineKind::Key;
  line.name = keyName;
  line.value.assign(value);
  line.raw = keyName + "=" + std::string(value);

  const auto [first, last] = SectionRange(section);
  if (first == kNone) {
    Line header;
    header.kind = LineKind::Section;
    header.name.assign(TrimBlanks(section));
    header.raw = "[" + header.name + "]";
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(line));
  } else {
    size_t insertAt = first;
    bool replaced = false;
    for (size_t i = first; i < last; ++i) {
      if (lines_[i].kind == LineKind::Key && NamesEqualIgnoringCase(lines_[i].name, keyName)) {
        lines_[i] = std::move(line);
        replaced = true;
        break;
      }
      if (!TrimBlanks(lines_[i].raw).empty()) insertAt = i + 1;
    }
    if (!replaced) lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  }
  Save();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::EraseSection(std::string_view section) {
  bool changed = false;
  for (auto range = SectionRange(section); range.first != kNone; range = SectionRange(section)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range.first - 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range.second));
    changed = true;
  }
  if (changed) Save();
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  const auto [first, last] = SectionRange(section);
  if (first == kNone) return;
  for (size_t i = first; i < last; ++i) {
    if (lines_[i].kind == LineKind::Key && NamesEqualIgnoringCase(lines_[i].name, TrimBlanks(key))) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      Save();
      return;
    }
  }
}

std::string IniFile::ToBytes() const {
  std::string out;
  if (encoding_ == Encoding::Utf16Le) out = "\xFF\xFE";
  if (encoding_ == Encoding::Utf8Bom) out = "\xEF\xBB\xBF";
  for (const Line& line : lines_) {
    const std::string text = line.raw + "\r\n";
    switch (encoding_) {
      case Encoding::Utf16Le:
        out += line.keepOriginal ? line.original + Cp1252ToUtf16Le("\r\n") : Cp1252ToUtf16Le(text);
        break;
      case Encoding::Utf8Bom:
        out += line.keepOriginal ? line.original + "\r\n" : Cp1252ToUtf8(text);
        break;
      case Encoding::Ansi:
        out += text;
        break;
    }
  }
  return out;
}

IniFile::ChangeSet::ChangeSet(IniFile& ini) : ini_(ini) { ++ini_.openChangeSets_; }

IniFile::ChangeSet::~ChangeSet() {
  if (open_) --ini_.openChangeSets_;
}

void IniFile::ChangeSet::Commit() {
  if (!open_) return;
  open_ = false;
  --ini_.openChangeSets_;
  if (ini_.openChangeSets_ == 0 && ini_.unsaved_) ini_.Save();
}

namespace {

// Writes `bytes` to a new file beside `target` and renames it over `target`:
// the old file is replaced whole or not at all.
bool ReplaceFile(const std::filesystem::path& target, const std::string& bytes) {
  std::filesystem::path file = target;
  std::error_code ec;
  if (std::filesystem::is_symlink(file, ec)) {  // replace what the link points to, keep the link
    const auto resolved = std::filesystem::canonical(file, ec);
    if (!ec) file = resolved;
  }
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old {};
  mode_t mode;
  if (::stat(file.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

void IniFile::Save() {
  if (inMemory_) return;
  if (openChangeSets_ > 0) {
    unsaved_ = true;
    return;
  }
  if (!ReplaceFile(path_, ToBytes())) {
    unsaved_ = true;
    throw IniFileWriteError(Format("Nach %s kann nicht geschrieben werden.", {path_.string()}));
  }
  unsaved_ = false;
}

}  // namespace nv
