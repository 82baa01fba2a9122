#include "platform/utf16.h"

#include "platform/cp1252.h"

namespace nv {

std::string Utf16LeToCp1252(std::string_view bytes, char replacement) {
  std::string out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      // A surrogate pair never has a windows-1252 byte; consume both halves.
      i += 2;
      out.push_back(replacement);
      continue;
    }
    const int b = CodePointToCp1252(unit);
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
  }
  return out;
}

std::string Cp1252ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    const char32_t cp = Cp1252ToCodePoint(c);
    out.push_back(static_cast<char>(cp & 0xFF));
    out.push_back(static_cast<char>((cp >> 8) & 0xFF));
  }
  return out;
}

bool HasUtf16LeBom(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xFE;
}

}  // namespace nv
