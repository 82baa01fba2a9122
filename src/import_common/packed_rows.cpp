#include "import_common/packed_rows.h"

#include <cstring>

namespace nv {

namespace {

void PutUint32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

uint32_t GetUint32(const std::string& in, size_t& at) {
  uint32_t v = 0;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return v;
}

template <class T>
void PutNumber(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
T GetNumber(const std::string& in, size_t& at) {
  T v{};
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return v;
}

}  // namespace

size_t PackedRows::Probe(int32_t key) const {
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>(static_cast<uint32_t>(key) * 2654435761u) & mask;
  while (slots_[i].at != kEmpty && slots_[i].key != key) i = (i + 1) & mask;
  return i;
}

void PackedRows::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  for (const Slot& s : old)
    if (s.at != kEmpty) slots_[Probe(s.key)] = s;
}

void PackedRows::Add(int32_t key, const std::vector<Value>& values) {
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
  const size_t i = Probe(key);
  if (slots_[i].at != kEmpty) return;
  // Offsets are 32 bits: a buffer that large keeps nothing more (the caller
  // reads the row again instead).
  if (data_.size() >= kEmpty - 1) return;
  slots_[i] = {key, static_cast<uint32_t>(data_.size())};
  ++count_;
  PutUint32(data_, static_cast<uint32_t>(values.size()));
  for (const Value& v : values) {
    data_.push_back(static_cast<char>(v.kind()));
    switch (v.kind()) {
      case Value::Kind::Null:
        break;
      case Value::Kind::Integer:
        PutNumber(data_, v.AsInteger());
        break;
      case Value::Kind::Float:
      case Value::Kind::DateTime:
        PutNumber(data_, v.AsFloat());
        break;
      case Value::Kind::Text:
      case Value::Kind::Bytes:
        PutUint32(data_, static_cast<uint32_t>(v.RawText().size()));
        data_ += v.RawText();
        break;
    }
  }
}

bool PackedRows::Find(int32_t key, std::vector<Value>& out) const {
  out.clear();
  if (slots_.empty()) return false;
  const Slot& slot = slots_[Probe(key)];
  if (slot.at == kEmpty) return false;
  size_t at = slot.at;
  const uint32_t n = GetUint32(data_, at);
  out.reserve(n);
  for (uint32_t k = 0; k < n; ++k) {
    const auto kind = static_cast<Value::Kind>(data_[at++]);
    switch (kind) {
      case Value::Kind::Null:
        out.emplace_back();
        break;
      case Value::Kind::Integer:
        out.push_back(Value::Integer(GetNumber<int64_t>(data_, at)));
        break;
      case Value::Kind::Float:
        out.push_back(Value::Float(GetNumber<double>(data_, at)));
        break;
      case Value::Kind::DateTime:
        out.push_back(Value::DateTime(GetNumber<double>(data_, at)));
        break;
      case Value::Kind::Text:
      case Value::Kind::Bytes: {
        const uint32_t length = GetUint32(data_, at);
        std::string text = data_.substr(at, length);
        at += length;
        out.push_back(kind == Value::Kind::Text ? Value::Text(std::move(text)) : Value::Bytes(std::move(text)));
        break;
      }
    }
  }
  return true;
}

}  // namespace nv
