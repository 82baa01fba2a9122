#include "convert/idna.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp1252.h"

namespace nv {
namespace {

constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72,
                   kInitialN = 128;
constexpr uint32_t kMaxInt = 0x7FFFFFFF;

char EncodeDigit(uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

int DecodeDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0' + 26;
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

uint32_t Adapt(uint32_t delta, uint32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

void ToLowerLabel(std::u32string_view label, std::u32string& out) {
  out.clear();
  for (char32_t c : label) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
      c += 0x20;
    } else if (c == 0x160 || c == 0x17D) {
      c += 1;  // Š, Ž
    } else if (c == 0x152) {
      c = 0x153;  // Œ
    } else if (c == 0x178) {
      c = 0xFF;  // Ÿ
    }
    if (c == 0xDF) {
      out += U"ss";
    } else {
      out += c;
    }
  }
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u32string CodePoints(std::string_view cp1252) {
  std::u32string out;
  for (char c : cp1252) out += Cp1252ToCodePoint(static_cast<unsigned char>(c));
  return out;
}

// DNS labels have at most 63 characters; longer ones are no domain labels and
// are left alone, which also keeps the quadratic Punycode steps small.
constexpr size_t kMaxLabel = 63;

std::string LabelToAscii(std::string_view label) {
  if (label.size() > kMaxLabel) return std::string(label);
  std::u32string lower;
  ToLowerLabel(CodePoints(label), lower);
  if (std::all_of(lower.begin(), lower.end(), [](char32_t c) { return c < 0x80; })) {
    return std::string(lower.begin(), lower.end());
  }
  std::string encoded;
  if (!PunycodeEncode(lower, encoded)) return std::string(label);
  return "xn--" + encoded;
}

std::string LabelToUnicode(std::string_view label) {
  if (label.size() < 5 || label.size() > kMaxLabel || (label.substr(0, 4) != "xn--" && label.substr(0, 4) != "XN--" &&
                           label.substr(0, 4) != "Xn--" && label.substr(0, 4) != "xN--")) {
    return std::string(label);
  }
  // Labels are compared without regard to case: "XN--MLLER-KVA" is "müller".
  std::string lowerLabel(label);
  for (char& c : lowerLabel) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  std::u32string decoded;
  if (!PunycodeDecode(std::string_view(lowerLabel).substr(4), decoded)) return std::string(label);
  std::string again;
  if (!PunycodeEncode(decoded, again) || "xn--" + again != lowerLabel) return std::string(label);
  std::string out;
  for (char32_t c : decoded) {
    const int byte = CodePointToCp1252(c);
    if (byte < 0 || c < 0x20) return std::string(label);
    out += static_cast<char>(byte);
  }
  return out;
}

template <typename Fn>
std::string MapLabels(std::string_view domain, Fn fn) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t dot = domain.find('.', start);
    out += fn(domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

}  // namespace

bool PunycodeEncode(std::u32string_view input, std::string& output) {
  output.clear();
  for (char32_t c : input) {
    if (c < 0x80) output += static_cast<char>(c);
  }
  const uint32_t basic = static_cast<uint32_t>(output.size());
  uint32_t handled = basic;
  if (basic > 0) output += '-';
  uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  while (handled < input.size()) {
    uint32_t m = kMaxInt;
    for (char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    if (m - n > (kMaxInt - delta) / (handled + 1)) return false;
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : input) {
      if (c < n && ++delta == 0) return false;
      if (c == n) {
        uint32_t q = delta;
        for (uint32_t k = kBase;; k += kBase) {
          const uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
          if (q < t) break;
          output += EncodeDigit(t + (q - t) % (kBase - t));
          q = (q - t) / (kBase - t);
        }
        output += EncodeDigit(q);
        bias = Adapt(delta, handled + 1, handled == basic);
        delta = 0;
        ++handled;
      }
    }
    ++delta;
    ++n;
  }
  return true;
}

bool PunycodeDecode(std::string_view input, std::u32string& output) {
  output.clear();
  const size_t dash = input.rfind('-');
  size_t in = 0;
  if (dash != std::string_view::npos) {
    for (size_t i = 0; i < dash; ++i) {
      if (static_cast<unsigned char>(input[i]) >= 0x80) return false;
      output += static_cast<char32_t>(input[i]);
    }
    in = dash + 1;
  }
  uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  while (in < input.size()) {
    const uint32_t oldi = i;
    uint32_t w = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) return false;
      const int digit = DecodeDigit(input[in++]);
      if (digit < 0) return false;
      if (static_cast<uint32_t>(digit) > (kMaxInt - i) / w) return false;
      i += digit * w;
      const uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (static_cast<uint32_t>(digit) < t) break;
      if (w > kMaxInt / (kBase - t)) return false;
      w *= kBase - t;
    }
    const uint32_t count = static_cast<uint32_t>(output.size()) + 1;
    bias = Adapt(i - oldi, count, oldi == 0);
    if (i / count > kMaxInt - n) return false;
    n += i / count;
    i %= count;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return false;
    output.insert(output.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return true;
}

std::string DomainToAscii(std::string_view domain) {
  if (IsAscii(domain)) return std::string(domain);
  return MapLabels(domain, LabelToAscii);
}

std::string DomainToUnicode(std::string_view domain) { return MapLabels(domain, LabelToUnicode); }

}  // namespace nv
