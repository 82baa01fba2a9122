#include "import_invoicing/link_list.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "platform/cp1252.h"

namespace nv {

namespace {

constexpr size_t kMinSlots = 16;
// Replaced entry texts are left in the arena until they are more than half
// of it (and worth the copy).
constexpr size_t kCompactAfter = 4096;

size_t SlotCountFor(size_t entries) {
  size_t n = kMinSlots;
  while (n < entries * 2) n *= 2;
  return n;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

bool ParseLinkValue(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* start = text.c_str() + (hex ? 2 : 0);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(start, &end, hex ? 16 : 10);
  if (end == start || *end != '\0' || errno != 0) return false;
  value = v;
  return true;
}

std::string_view TLinkList::Entry(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size())
    throw std::out_of_range("TLinkList: index " + std::to_string(index) + " out of range");
  const Span s = entries_[static_cast<size_t>(index)];
  return std::string_view(arena_).substr(s.offset, s.length);
}

std::string_view TLinkList::NameOf(std::string_view entry) {
  const size_t sep = entry.find(':');
  return sep == std::string_view::npos ? entry : entry.substr(0, sep);
}

uint64_t TLinkList::Hash(std::string_view name) const {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(caseSensitive_ ? c : UpperIso8859_1(c));
    h *= 0x100000001b3ULL;
  }
  return Mix(h);
}

bool TLinkList::SameName(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  if (caseSensitive_) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperIso8859_1(a[i]) != UpperIso8859_1(b[i])) return false;
  return true;
}

size_t TLinkList::Probe(std::string_view name, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return i;
    const Span e = entries_[slot - 1];
    if (SameName(NameOf(std::string_view(arena_).substr(e.offset, e.length)), name)) return i;
  }
}

int TLinkList::IndexOfName(std::string_view name) const {
  if (slots_.empty()) return -1;
  const uint32_t slot = slots_[Probe(name, Hash(name))];
  return slot == 0 ? -1 : static_cast<int>(slot - 1);
}

std::string TLinkList::Names(int index) const { return std::string(NameOf(Entry(index))); }

int64_t TLinkList::IntValueFromIndex(int index) const {
  const std::string_view e = Entry(index);
  const size_t sep = e.find(':');
  int64_t v = 0;
  if (sep == std::string_view::npos || !ParseLinkValue(std::string(e.substr(sep + 1)), v)) return 0;
  return v;
}

int64_t TLinkList::GetIntValue(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? 0 : IntValueFromIndex(i);
}

void TLinkList::SetIntValue(std::string_view name, int64_t value) {
  std::string entry;
  entry.reserve(name.size() + 21);
  entry.append(name).append(":").append(std::to_string(value));
  const int i = IndexOfName(name);
  if (i >= 0) {
    Replace(static_cast<size_t>(i), entry);
  } else {
    Add(entry);
  }
}

uint32_t TLinkList::Append(std::string_view text) {
  if (arena_.size() + text.size() > UINT32_MAX && garbage_ > 0) CompactArena();
  if (arena_.size() + text.size() > UINT32_MAX) throw std::length_error("TLinkList: more than 4 GiB of entries");
  const auto offset = static_cast<uint32_t>(arena_.size());
  arena_.append(text);
  return offset;
}

void TLinkList::Replace(size_t entry, std::string_view text) {
  Span& s = entries_[entry];
  if (text.size() <= s.length) {
    arena_.replace(s.offset, text.size(), text);
    garbage_ += s.length - text.size();
    s.length = static_cast<uint32_t>(text.size());
  } else {
    const size_t old = s.length;
    const uint32_t offset = Append(text);  // may compact the arena: the span is read again
    entries_[entry] = {offset, static_cast<uint32_t>(text.size())};
    garbage_ += old;
  }
  if (garbage_ > kCompactAfter && garbage_ * 2 > arena_.size()) CompactArena();
}

void TLinkList::CompactArena() {
  std::string packed;
  packed.reserve(arena_.size() - garbage_);
  for (Span& s : entries_) {
    const auto offset = static_cast<uint32_t>(packed.size());
    packed.append(arena_, s.offset, s.length);
    s.offset = offset;
  }
  arena_.swap(packed);
  garbage_ = 0;
}

void TLinkList::Add(std::string_view entry) {
  if (entries_.size() >= static_cast<size_t>(INT_MAX)) throw std::length_error("TLinkList: too many entries");
  const uint32_t offset = Append(entry);
  entries_.push_back({offset, static_cast<uint32_t>(entry.size())});
  const auto number = static_cast<uint32_t>(entries_.size() - 1);
  if ((indexed_ + 1) * 4 > slots_.size() * 3) {
    Rebuild(SlotCountFor(entries_.size()));
  } else {
    IndexEntry(number);
  }
}

void TLinkList::IndexEntry(uint32_t entry) {
  const std::string_view name = NameOf(Entry(static_cast<int>(entry)));
  uint32_t& slot = slots_[Probe(name, Hash(name))];
  if (slot != 0) return;  // the first entry of a name keeps it
  slot = entry + 1;
  ++indexed_;
}

void TLinkList::Rebuild(size_t slotCount) {
  slots_.assign(slotCount, 0);
  indexed_ = 0;
  for (size_t i = 0; i < entries_.size(); ++i) IndexEntry(static_cast<uint32_t>(i));
}

void TLinkList::Clear() {
  std::string().swap(arena_);
  std::vector<Span>().swap(entries_);
  std::vector<uint32_t>().swap(slots_);
  indexed_ = 0;
  garbage_ = 0;
}

void TLinkList::Assign(const TLinkList& other) {
  if (this == &other) return;
  caseSensitive_ = other.caseSensitive_;
  arena_ = other.arena_;
  entries_ = other.entries_;
  slots_ = other.slots_;
  indexed_ = other.indexed_;
  garbage_ = other.garbage_;
}

void TLinkList::SetCaseSensitive(bool on) {
  caseSensitive_ = on;
  if (!entries_.empty()) Rebuild(SlotCountFor(entries_.size()));
}

}  // namespace nv
