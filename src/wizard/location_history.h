#pragma once
// The drop-down histories of the six location boxes of page 2, kept in the
// settings file: one section per box, keys "00" to "0E", most recent first.
#include <string>
#include <vector>

namespace nv {

constexpr int kMaxHistoryEntries = 15;

// The section of a box: its control name without the three-letter prefix
// ("edtDataPath" -> "DataPath").
std::string HistorySectionName(const std::string& controlName);

// The key of entry `index`: two upper-case hexadecimal digits.
std::string HistoryKey(int index);

// Adds `value` unless the list already holds it; entries compare without
// regard to case, as the drop-down list's own search and the saving do.
void AddHistoryEntry(std::vector<std::string>& list, const std::string& value);

// Puts `text` at the top: inserted when absent, else the existing entry
// (compared without regard to case) moves to the top. Empty text does nothing.
void PromoteHistoryEntry(std::vector<std::string>& list, const std::string& text);

}  // namespace nv
