#include "import_invoicing/number_cache.h"

#include <cstring>
#include <stdexcept>

#include "platform/cp1252.h"

namespace nv {

namespace {

uint64_t Hash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h ^ (h >> 29);
}

}  // namespace

std::string_view NumberCache::TextAt(uint32_t at) const {
  const auto* p = reinterpret_cast<const unsigned char*>(arena_.data()) + at;
  if (*p != 0xFF) return {reinterpret_cast<const char*>(p + 1), *p};
  uint32_t length;
  std::memcpy(&length, p + 1, 4);
  return {reinterpret_cast<const char*>(p + 5), length};
}

size_t NumberCache::Probe(std::string_view upper) const {
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>(Hash(upper)) & mask;
  while (slots_[i].at != kEmpty && TextAt(slots_[i].at) != upper) i = (i + 1) & mask;
  return i;
}

void NumberCache::Grow(size_t slots) {
  size_t size = 16;
  while (size < slots) size *= 2;
  if (size <= slots_.size()) return;
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(size, Slot{});
  for (const Slot& s : old)
    if (s.at != kEmpty) slots_[Probe(TextAt(s.at))] = s;
}

void NumberCache::Reserve(size_t n) {
  Grow(n + n / 3 + 1);
  arena_.reserve(n * 12);
}

void NumberCache::Add(const std::string& text, int32_t key) {
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow(slots_.size() * 2);
  const std::string upper = UpperIso8859_1(text);
  const size_t i = Probe(upper);
  if (slots_[i].at != kEmpty) return;
  if (arena_.size() + upper.size() + 5 > kEmpty) throw std::length_error("NumberCache: zu viele Einträge");
  const auto at = static_cast<uint32_t>(arena_.size());
  if (upper.size() < 0xFF) {
    arena_.push_back(static_cast<char>(upper.size()));
  } else {
    const auto length = static_cast<uint32_t>(upper.size());
    arena_.push_back(static_cast<char>(0xFF));
    const char* l = reinterpret_cast<const char*>(&length);
    arena_.insert(arena_.end(), l, l + 4);
  }
  arena_.insert(arena_.end(), upper.begin(), upper.end());
  slots_[i] = {at, key};
  ++count_;
}

bool NumberCache::Find(const std::string& text, int32_t& key) const {
  if (count_ == 0) return false;
  const size_t i = Probe(UpperIso8859_1(text));
  if (slots_[i].at == kEmpty) return false;
  key = slots_[i].key;
  return true;
}

}  // namespace nv
