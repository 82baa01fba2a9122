#include "paradox/stored_values.h"

#include <cmath>
#include <cstdlib>

namespace nv::paradox {

std::optional<int32_t> DecodeInteger(const unsigned char* p, int size) {
  if (AllZero(p, static_cast<size_t>(size))) return std::nullopt;
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  if (size == 2) {
    v ^= 0x8000u;
    return static_cast<int16_t>(static_cast<uint16_t>(v));
  }
  v ^= 0x80000000u;
  return static_cast<int32_t>(v);
}

void EncodeInteger(unsigned char* p, int size, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  v ^= size == 2 ? 0x8000u : 0x80000000u;
  for (int i = size - 1; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(v);
    v >>= 8;
  }
}

std::optional<double> DecodeDouble(const unsigned char* p) {
  if (AllZero(p, 8)) return std::nullopt;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | p[i];
  if (bits & 0x8000000000000000ull)
    bits &= 0x7FFFFFFFFFFFFFFFull;  // positive: only the sign bit was set
  else
    bits = ~bits;  // negative: every bit was inverted
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void EncodeDouble(unsigned char* p, double value) {
  uint64_t bits;
  if (value == 0.0) value = 0.0;  // -0 is stored as +0
  std::memcpy(&bits, &value, 8);
  if (bits & 0x8000000000000000ull)
    bits = ~bits;
  else
    bits |= 0x8000000000000000ull;
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(bits);
    bits >>= 8;
  }
}

// Byte 0: bit 7 set for positive values, bit 6 always set, bits 0-5 the
// number of places after the point. Then 32 digits, two per byte; negative
// values store every digit as 15 - digit. Digits past the declared precision
// may hold leftovers, so reading stops at the first nibble that is no digit.
std::optional<std::string> DecodeBcd(const unsigned char* p) {
  if (p[0] == 0) return std::nullopt;
  const bool negative = (p[0] & 0x80) == 0;
  const int scale = p[0] & 0x3F;
  if (scale > 32) return std::string("0");
  std::string digits;
  digits.reserve(32);
  for (int i = 0; i < 32; ++i) {
    int nib = (i % 2 == 0) ? (p[1 + i / 2] >> 4) : (p[1 + i / 2] & 0x0F);
    if (negative) nib = 15 - nib;
    if (nib > 9) break;
    digits.push_back(static_cast<char>('0' + nib));
  }
  const int intDigits = 32 - scale;
  std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), static_cast<size_t>(intDigits)));
  std::string frac = digits.size() > static_cast<size_t>(intDigits) ? digits.substr(static_cast<size_t>(intDigits)) : "";
  const size_t firstNonZero = intPart.find_first_not_of('0');
  intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string text = intPart;
  if (!frac.empty()) text += "." + frac;
  if (negative && text != "0") text = "-" + text;
  return text;
}

void EncodeBcd(unsigned char* p, std::string_view text, int digits) {
  std::memset(p, 0, 17);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::string intPart, frac;
  const size_t dot = text.find_first_of(".,");
  intPart = std::string(text.substr(0, dot));
  if (dot != std::string_view::npos) frac = std::string(text.substr(dot + 1));
  if (digits < 0) digits = 0;
  if (digits > 32) digits = 32;
  frac.resize(static_cast<size_t>(digits), '0');
  const size_t intDigits = static_cast<size_t>(32 - digits);
  if (intPart.size() > intDigits) intPart = intPart.substr(intPart.size() - intDigits);
  const std::string all = std::string(intDigits - intPart.size(), '0') + intPart + frac;
  if (all.find_first_not_of('0') == std::string::npos) negative = false;
  p[0] = static_cast<unsigned char>((negative ? 0x00 : 0x80) | 0x40 | digits);
  for (int i = 0; i < 32; ++i) {
    int nib = (all[static_cast<size_t>(i)] >= '0' && all[static_cast<size_t>(i)] <= '9') ? all[static_cast<size_t>(i)] - '0' : 0;
    if (negative) nib = 15 - nib;
    if (i % 2 == 0)
      p[1 + i / 2] = static_cast<unsigned char>(nib << 4);
    else
      p[1 + i / 2] |= static_cast<unsigned char>(nib);
  }
}

std::optional<bool> DecodeLogical(unsigned char b) {
  if (b == 0) return std::nullopt;
  return (b & 0x7F) != 0;
}

}  // namespace nv::paradox
