#include "convert/encoded_word.h"

#include <iconv.h>

#include <cerrno>

#include "platform/cp1252.h"

namespace nv {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool DecodeQ(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += ' ';
    } else if (c == '=') {
      const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

bool DecodeB(std::string_view text, std::string& out) {
  unsigned bits = 0;
  int count = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) return false;
    const int v = Base64Value(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return padding <= 2;
}

// The bytes of `charset` as windows-1252; false when a character has no
// windows-1252 byte or the bytes are no text of that charset.
bool ToCp1252(const std::string& bytes, std::string charset, std::string& out) {
  for (char& c : charset) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (charset == "ISO-8859-1" || charset == "US-ASCII" || charset == "LATIN1") charset = "WINDOWS-1252";
  iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string wide(bytes.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = wide.data();
  size_t outLeft = wide.size();
  const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  const size_t flushed = result == static_cast<size_t>(-1) ? result : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1) || inLeft != 0) return false;
  const size_t produced = wide.size() - outLeft;
  std::string text;
  for (size_t i = 0; i + 4 <= produced; i += 4) {
    const auto* p = reinterpret_cast<const unsigned char*>(wide.data() + i);
    const char32_t cp = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<char32_t>(p[3]) << 24);
    if (cp == 0xFEFF && i == 0) continue;
    const int byte = CodePointToCp1252(cp);
    if (byte < 0 || (cp >= 0x80 && cp <= 0x9F)) return false;
    text += static_cast<char>(byte);
  }
  out += text;
  return true;
}

// Decodes the encoded word starting at `at` ("=?"); returns its end, or 0
// when there is none there. `decoded` receives the text when it decodes
// cleanly into windows-1252.
size_t DecodeWord(std::string_view text, size_t at, std::string& decoded, bool& clean) {
  const size_t q1 = text.find('?', at + 2);
  if (q1 == std::string_view::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?') return 0;
  const char kind = text[q1 + 1];
  if (kind != 'Q' && kind != 'q' && kind != 'B' && kind != 'b') return 0;
  const size_t end = text.find("?=", q1 + 3);
  if (end == std::string_view::npos) return 0;
  const std::string_view payload = text.substr(q1 + 3, end - q1 - 3);
  if (payload.find_first_of(" \t\r\n") != std::string_view::npos) return 0;
  std::string charset(text.substr(at + 2, q1 - at - 2));
  if (const size_t star = charset.find('*'); star != std::string::npos) charset.resize(star);  // a language tag
  if (charset.empty()) return 0;
  std::string bytes;
  decoded.clear();
  clean = (kind == 'Q' || kind == 'q' ? DecodeQ(payload, bytes) : DecodeB(payload, bytes)) &&
          ToCp1252(bytes, charset, decoded);
  return end + 2;
}

}  // namespace

std::string DecodeEncodedWords(std::string_view text) {
  std::string out;
  size_t pos = 0;
  bool lastDecoded = false;  // the text so far ends with a decoded word
  for (size_t at = text.find("=?"); at != std::string_view::npos; at = text.find("=?", pos)) {
    std::string decoded;
    bool clean = false;
    const size_t end = DecodeWord(text, at, decoded, clean);
    if (end == 0) {
      out.append(text.substr(pos, at + 2 - pos));
      pos = at + 2;
      lastDecoded = false;
      continue;
    }
    const std::string_view between = text.substr(pos, at - pos);
    const bool onlyBlanks = between.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (!(clean && lastDecoded && onlyBlanks)) out.append(between);
    out.append(clean ? std::string_view(decoded) : text.substr(at, end - at));
    lastDecoded = clean;
    pos = end;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace nv
