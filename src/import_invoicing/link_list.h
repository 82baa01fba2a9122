#pragma once
// TLinkList: "name:value" entries with a hash over the names; names compare
// without regard to case unless switched to case-sensitive; values are the
// decimal text of an integer. Maps old contact numbers (and, in the mail
// import, other old identifiers) to new keys.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace nv {

class TLinkList {
 public:
  explicit TLinkList(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

  // A missing entry or a value that is no number gives 0; "0x" reads hex.
  int64_t GetIntValue(const std::string& name) const;
  void SetIntValue(const std::string& name, int64_t value);
  void IncValue(const std::string& name) { SetIntValue(name, GetIntValue(name) + 1); }
  int64_t IntValueFromIndex(int index) const;

  int IndexOfName(const std::string& name) const;
  std::string Names(int index) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Strings(int index) const { return entries_.at(static_cast<size_t>(index)); }
  void Add(const std::string& entry);
  void Clear();
  void Assign(const TLinkList& other);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool on);

 private:
  std::string Key(const std::string& name) const;
  void Rebuild();

  bool caseSensitive_;
  std::vector<std::string> entries_;
  std::unordered_map<std::string, int> index_;  // key of a name -> first entry
};

// Reads a decimal or "0x" hexadecimal integer; false when the text is none.
bool ParseLinkValue(const std::string& text, int64_t& value);

}  // namespace nv
