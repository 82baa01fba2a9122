#include "wizard/version_number.h"

#include <algorithm>
#include <charconv>

#include "platform/delphi_format.h"

namespace nv {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

uint16_t ReadPart(std::string_view part) {
  part = Trim(part);
  int base = 10;
  if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    base = 16;
  }
  unsigned long value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, base);
  if (ec != std::errc() || end != part.data() + part.size() || part.empty() || value > 0xFFFF) return 0;
  return static_cast<uint16_t>(value);
}

}  // namespace

TVersionNumber TVersionNumber::FromText(std::string_view text) {
  uint16_t parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && !text.empty(); ++i) {
    size_t dot = text.find('.');
    parts[i] = ReadPart(text.substr(0, dot));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return TVersionNumber{parts[0], parts[1], parts[2], parts[3]};
}

std::string TVersionNumber::ToText() const { return Format("%0:d.%1:d", {Major, Minor}); }

std::vector<std::string> SortVersionNamesDescending(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return TVersionNumber::FromText(a) > TVersionNumber::FromText(b);
  });
  return names;
}

}  // namespace nv
