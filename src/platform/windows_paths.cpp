#include "platform/windows_paths.h"

#include <system_error>
#include <vector>

#include "platform/cp1252.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"

namespace nv {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && IsSeparator(path[pos])) ++pos;
    size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
    pos = end;
  }
  return parts;
}

// "C:" for a drive letter, the folded "\\server\share" for a share; empty when
// the text is neither.
std::string DriveKey(std::string_view drive) {
  if ((drive.size() == 1 || (drive.size() == 2 && drive[1] == ':')) &&
      ((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z'))) {
    return std::string(1, static_cast<char>(drive[0] & ~0x20)) + ":";
  }
  if (drive.size() > 2 && IsSeparator(drive[0]) && IsSeparator(drive[1])) {
    const auto parts = SplitComponents(drive);
    if (parts.size() == 2) return FoldCase("\\\\" + parts[0] + "\\" + parts[1]);
  }
  return {};
}

}  // namespace

void PathMapper::MapDrive(std::string_view drive, std::filesystem::path folder) {
  const std::string key = DriveKey(drive);
  if (!key.empty()) drives_[key] = std::move(folder);
}

bool PathMapper::AddDriveOption(std::string_view option) {
  const size_t eq = option.find('=');
  if (eq == std::string_view::npos || eq + 1 >= option.size()) return false;
  const std::string key = DriveKey(Utf8ToCp1252(option.substr(0, eq)));
  if (key.empty()) return false;
  drives_[key] = std::filesystem::path(std::string(option.substr(eq + 1)));
  return true;
}

bool PathMapper::AddWinePrefix(const std::filesystem::path& prefix) {
  std::error_code ec;
  std::filesystem::directory_iterator it(prefix / "dosdevices", ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.size() != 2 || name[1] != ':' || DriveKey(name).empty()) continue;
    std::error_code ec2;
    const auto target = std::filesystem::canonical(it->path(), ec2);
    if (!ec2 && std::filesystem::is_directory(target, ec2)) drives_[DriveKey(name)] = target;
  }
  return true;
}

std::optional<std::filesystem::path> PathMapper::DriveFolder(std::string_view drive) const {
  auto it = drives_.find(DriveKey(drive));
  if (it == drives_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::filesystem::path> PathMapper::ToLocal(std::string_view windowsPath) const {
  if (!windowsPath.empty() && windowsPath[0] == '/' && (windowsPath.size() == 1 || windowsPath[1] != '/')) {
    return LocalPathFromCp1252(windowsPath);
  }
  std::filesystem::path folder;
  std::string_view rest;
  if (windowsPath.size() > 2 && IsSeparator(windowsPath[0]) && IsSeparator(windowsPath[1])) {
    const auto parts = SplitComponents(windowsPath);
    if (parts.size() < 2) return std::nullopt;
    auto it = drives_.find(FoldCase("\\\\" + parts[0] + "\\" + parts[1]));
    if (it == drives_.end()) return std::nullopt;
    folder = it->second;
    // Skip "\\server\share" in the text.
    size_t pos = 2;
    for (int n = 0; n < 2; ++n) {
      pos = windowsPath.find_first_of("\\/", pos);
      if (pos == std::string_view::npos) { pos = windowsPath.size(); break; }
      if (n == 0) ++pos;
    }
    rest = windowsPath.substr(pos);
  } else if (windowsPath.size() >= 2 && windowsPath[1] == ':') {
    auto it = drives_.find(DriveKey(windowsPath.substr(0, 2)));
    if (it == drives_.end()) return std::nullopt;
    folder = it->second;
    rest = windowsPath.substr(2);
  } else {
    return std::nullopt;
  }

  std::filesystem::path result = folder;
  bool found = true;  // every component so far exists
  std::vector<std::filesystem::path> stack{result};
  for (const auto& part : SplitComponents(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (stack.size() > 1) stack.pop_back();
      result = stack.back();
      continue;
    }
    const std::string utf8 = Cp1252ToUtf8(part);
    if (found) {
      if (auto match = FindFileIgnoringCase(result, utf8)) {
        result = *match;
      } else {
        found = false;
        result /= utf8;
      }
    } else {
      result /= utf8;
    }
    stack.push_back(result);
  }
  return result;
}

bool PathMapper::DirectoryExists(std::string_view windowsPath) const {
  auto local = ToLocal(windowsPath);
  std::error_code ec;
  return local && std::filesystem::is_directory(*local, ec);
}

bool PathMapper::FileExists(std::string_view windowsPath) const {
  auto local = ToLocal(windowsPath);
  std::error_code ec;
  return local && std::filesystem::is_regular_file(*local, ec);
}

std::string PathMapper::ToWindows(const std::filesystem::path& localPath) const {
  const std::filesystem::path normal = localPath.lexically_normal();
  const std::string* bestKey = nullptr;
  std::filesystem::path bestRel;
  size_t bestLen = 0;
  for (const auto& [key, folder] : drives_) {
    const auto root = folder.lexically_normal();
    const auto rel = normal.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") continue;
    const size_t len = root.string().size();
    if (!bestKey || len > bestLen) {
      bestKey = &key;
      bestRel = rel;
      bestLen = len;
    }
  }
  if (!bestKey) return Cp1252FromLocalPath(localPath);
  std::string out = *bestKey;
  for (const auto& part : bestRel) {
    if (part == ".") continue;
    out += '\\';
    out += Utf8ToCp1252(part.string());
  }
  if (out == *bestKey) out += '\\';
  return out;
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || !IsSeparator(out.back())) out += '\\';
  return out;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && IsSeparator(out.back())) out.pop_back();
  return out;
}

std::string ExtractFilePath(std::string_view path) {
  const size_t pos = path.find_last_of("\\/:");
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t pos = path.find_last_of("\\/:");
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const size_t sep = path.find_last_of("\\/:");
  const size_t dot = path.rfind('.');
  const size_t cut = (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) ? dot : path.size();
  return std::string(path.substr(0, cut)) + std::string(extension);
}

std::string Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

std::filesystem::path LocalPathFromCp1252(std::string_view text) {
  return std::filesystem::path(Cp1252ToUtf8(text));
}

std::string Cp1252FromLocalPath(const std::filesystem::path& path) { return Utf8ToCp1252(path.string()); }

}  // namespace nv
