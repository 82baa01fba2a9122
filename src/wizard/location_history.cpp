#include "wizard/location_history.h"

#include <algorithm>
#include <cstdio>

#include "platform/ini_file.h"

namespace nv {

std::string HistorySectionName(const std::string& controlName) {
  return controlName.size() > 3 ? controlName.substr(3) : controlName;
}

std::string HistoryKey(int index) {
  char key[8];
  std::snprintf(key, sizeof key, "%02X", index & 0xFF);
  return key;
}

void AddHistoryEntry(std::vector<std::string>& list, const std::string& value) {
  if (std::none_of(list.begin(), list.end(),
                   [&](const std::string& entry) { return NamesEqualIgnoringCase(entry, value); }))
    list.push_back(value);
}

void PromoteHistoryEntry(std::vector<std::string>& list, const std::string& text) {
  if (text.empty()) return;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::string& entry) { return NamesEqualIgnoringCase(entry, text); });
  if (it == list.end()) {
    list.insert(list.begin(), text);
  } else {
    std::rotate(list.begin(), it, it + 1);
  }
}

}  // namespace nv
