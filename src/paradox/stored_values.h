#pragma once
// How the Paradox format stores values in a record. Numbers are big-endian
// with the sign bit inverted (negative doubles have every bit inverted), so
// that stored keys sort as plain bytes; a field of zero bytes is blank (NULL).
// Control structures (headers, blob descriptors) are little-endian.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace nv::paradox {

inline uint16_t ReadLe16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLe16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void WriteLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline bool AllZero(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Signed integers of 2 or 4 bytes; nothing for a blank field.
std::optional<int32_t> DecodeInteger(const unsigned char* p, int size);
void EncodeInteger(unsigned char* p, int size, int32_t value);

// 8-byte doubles (Number, Money, Timestamp).
std::optional<double> DecodeDouble(const unsigned char* p);
void EncodeDouble(unsigned char* p, double value);

// 17-byte BCD: the value as decimal text ("-1.23"); nothing when blank.
std::optional<std::string> DecodeBcd(const unsigned char* p);
// `digits` is the number of places after the point the field declares.
void EncodeBcd(unsigned char* p, std::string_view decimalText, int digits);

// Logical: 0 blank, 0x80 false, 0x81 true.
std::optional<bool> DecodeLogical(unsigned char b);

}  // namespace nv::paradox
