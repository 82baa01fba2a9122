#include "import_invoicing/link_list.h"

#include <cerrno>
#include <cstdlib>

#include "platform/cp1252.h"

namespace nv {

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

std::string TLinkList::Key(const std::string& name) const { return caseSensitive_ ? name : UpperIso8859_1(name); }

std::string TLinkList::Names(int index) const {
  const std::string& e = Strings(index);
  const size_t sep = e.find(':');
  return sep == std::string::npos ? e : e.substr(0, sep);
}

int TLinkList::IndexOfName(const std::string& name) const {
  const auto it = index_.find(Key(name));
  return it == index_.end() ? -1 : it->second;
}

int64_t TLinkList::IntValueFromIndex(int index) const {
  const std::string& e = Strings(index);
  const size_t sep = e.find(':');
  int64_t v = 0;
  if (sep == std::string::npos || !ParseLinkValue(e.substr(sep + 1), v)) return 0;
  return v;
}

int64_t TLinkList::GetIntValue(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? 0 : IntValueFromIndex(i);
}

void TLinkList::SetIntValue(const std::string& name, int64_t value) {
  const int i = IndexOfName(name);
  const std::string entry = name + ":" + std::to_string(value);
  if (i >= 0) {
    entries_[static_cast<size_t>(i)] = entry;
  } else {
    Add(entry);
  }
}

void TLinkList::Add(const std::string& entry) {
  entries_.push_back(entry);
  const size_t sep = entry.find(':');
  index_.emplace(Key(sep == std::string::npos ? entry : entry.substr(0, sep)), static_cast<int>(entries_.size() - 1));
}

void TLinkList::Clear() {
  entries_.clear();
  index_.clear();
}

void TLinkList::Assign(const TLinkList& other) {
  entries_ = other.entries_;
  caseSensitive_ = other.caseSensitive_;
  Rebuild();
}

void TLinkList::SetCaseSensitive(bool on) {
  caseSensitive_ = on;
  Rebuild();
}

void TLinkList::Rebuild() {
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const size_t sep = entries_[i].find(':');
    index_.emplace(Key(sep == std::string::npos ? entries_[i] : entries_[i].substr(0, sep)), static_cast<int>(i));
  }
}

}  // namespace nv
