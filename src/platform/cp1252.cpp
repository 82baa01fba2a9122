/*
 * Converts between windows-1252 bytes and UTF-8, and upper-cases Latin-1 bytes. Bytes 0x80..0x9F
 * go through kHighTable, all others map to the equal code point. Conversion to UTF-8 runs byte by
 * byte through Cp1252ToCodePoint and AppendUtf8; the way back runs through DecodeUtf8 and
 * CodePointToCp1252.
 */
#include "platform/cp1252.h"

namespace nv {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined five keep their C1 value.
constexpr char32_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};


// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 if malformed.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  size_t len = 0;
  if (b0 < 0x80) { cp = b0; return 1; }
  // The leading byte fixes the length and its payload bits; each continuation byte then adds six
  // bits.
  if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
  else return 0;
  // A sequence cut off by the end of the text counts as malformed.
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 gives 0, below the two-byte minimum 0x80), values above 0x10FFFF
  // and surrogates.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Example: 0xE4 is below 0x800, so it becomes the two bytes C3 A4.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t Cp1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighTable[byte - 0x80];
  return byte;
}

int CodePointToCp1252(char32_t cp) {
  // Below 0x80 and in 0xA0..0xFF the byte equals the code point; other code points are searched in
  // the table, whose index i gives byte 0x80 + i.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighTable[i] == cp) return 0x80 + i;
  return -1;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // Only an estimate: each input byte yields one to three output bytes.
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text, char replacement) {
  std::string out;
  // Each decoded sequence or malformed byte yields exactly one output byte, so the output never
  // exceeds the input.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(text, i, cp);
    // A malformed byte is copied unchanged and decoding resumes at the next byte.
    if (len == 0) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    const int b = CodePointToCp1252(cp);
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
    i += len;
  }
  return out;
}

char UpperIso8859_1(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  // Lower-case Latin-1 letters here sit 0x20 above their capitals; 0xF7 and 0xFF fall outside the
  // test and stay.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  return c;
}

std::string UpperIso8859_1(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperIso8859_1(c);
  return out;
}

}  // namespace nv
