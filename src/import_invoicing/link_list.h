#pragma once
// TLinkList: "name:value" entries with a hash over the names; names compare
// without regard to case unless switched to case-sensitive; values are the
// decimal text of an integer. Maps old contact numbers (and, in the mail
// import, other old identifiers) to new keys.
//
// The list may hold one entry per old contact of a large installation, so it
// is kept compact: the entries' texts lie back to back in one byte arena, and
// the index is an open-addressing table of entry numbers (4 bytes a slot)
// that compares names against the arena instead of keeping its own copies.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

class TLinkList {
 public:
  explicit TLinkList(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

  // A missing entry or a value that is no number gives 0; "0x" reads hex.
  int64_t GetIntValue(std::string_view name) const;
  // Replaces the entry of the name (the first one, when several share it)
  // or adds one.
  void SetIntValue(std::string_view name, int64_t value);
  void IncValue(std::string_view name) { SetIntValue(name, GetIntValue(name) + 1); }
  // Index out of range: std::out_of_range (as for the functions below).
  int64_t IntValueFromIndex(int index) const;

  // The first entry of the name, -1 when there is none.
  int IndexOfName(std::string_view name) const;
  // The text before the first ":" (the whole entry when it has none).
  std::string Names(int index) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  std::string Strings(int index) const { return std::string(Entry(index)); }
  // Appends the entry as it is; a name that is already there keeps
  // finding its first entry.
  void Add(std::string_view entry);
  void Clear();
  void Assign(const TLinkList& other);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool on);

 private:
  struct Span {
    uint32_t offset;
    uint32_t length;
  };

  std::string_view Entry(int index) const;
  static std::string_view NameOf(std::string_view entry);
  uint64_t Hash(std::string_view name) const;
  bool SameName(std::string_view a, std::string_view b) const;
  // The slot holding the first entry of `name`, or the empty slot where it
  // would go; needs at least one empty slot.
  size_t Probe(std::string_view name, uint64_t hash) const;
  void IndexEntry(uint32_t entry);
  void Rebuild(size_t slotCount);
  uint32_t Append(std::string_view text);
  void Replace(size_t entry, std::string_view text);
  void CompactArena();

  bool caseSensitive_;
  std::string arena_;           // the entries' texts back to back
  std::vector<Span> entries_;   // where each entry lies in the arena
  std::vector<uint32_t> slots_; // entry number + 1 of the first entry of a name; 0 empty
  size_t indexed_ = 0;          // occupied slots
  size_t garbage_ = 0;          // arena bytes of replaced entry texts
};

// Reads a decimal or "0x" hexadecimal integer; false when the text is none.
bool ParseLinkValue(const std::string& text, int64_t& value);

}  // namespace nv
