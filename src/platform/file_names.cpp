#include "platform/file_names.h"

#include <system_error>

namespace nv {
namespace {

// Next code point of a UTF-8 text folded to lower case; invalid bytes stand
// for themselves.
char32_t NextFolded(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  char32_t cp = b0;
  if (b0 >= 0xC0 && b0 < 0xE0 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
    cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    i += 2;
  } else {
    i += 1;
  }
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  return cp;
}

}  // namespace

bool FileNamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (NextFolded(a, i) != NextFolded(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& dir,
                                                          std::string_view name) {
  std::error_code ec;
  const auto exact = dir / std::filesystem::path(std::string(name));
  if (std::filesystem::exists(exact, ec)) return exact;
  std::optional<std::filesystem::path> found;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (FileNamesEqualIgnoringCase(entry, name)) {
      found = it->path();
      break;
    }
  }
  return found;
}

}  // namespace nv
