#include "wizard/location_history.h"

#include <algorithm>
#include <cstdio>

namespace nv {
namespace {

unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // windows-1252 upper-case letters À..Þ except × fold to their lower twins.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 16;  // Š Œ Ž
  if (c == 0x9F) return 0xFF;                              // Ÿ
  return c;
}

}  // namespace

std::string HistorySectionName(const std::string& controlName) {
  return controlName.size() > 3 ? controlName.substr(3) : controlName;
}

std::string HistoryKey(int index) {
  char key[8];
  std::snprintf(key, sizeof key, "%02X", index & 0xFF);
  return key;
}

void AddHistoryEntry(std::vector<std::string>& list, const std::string& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(static_cast<unsigned char>(x)) == FoldCase(static_cast<unsigned char>(y));
         });
}

void PromoteHistoryEntry(std::vector<std::string>& list, const std::string& text) {
  if (text.empty()) return;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::string& entry) { return SameTextIgnoringCase(entry, text); });
  if (it == list.end()) {
    list.insert(list.begin(), text);
  } else {
    std::rotate(list.begin(), it, it + 1);
  }
}

}  // namespace nv
