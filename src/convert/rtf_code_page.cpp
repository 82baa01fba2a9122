#include "convert/rtf_code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/cp1252.h"

namespace nv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number after the control word `name` in `words`, or -1.
int WordValue(std::string_view words, std::string_view name) {
  for (size_t at = words.find(name); at != std::string_view::npos; at = words.find(name, at + 1)) {
    size_t p = at + name.size();
    if (p >= words.size() || !IsDigit(words[p])) continue;
    int value = 0;
    while (p < words.size() && IsDigit(words[p]) && value < 100000) value = value * 10 + (words[p++] - '0');
    return value;
  }
  return -1;
}

// Converts `bytes` of code page `name` to one code point; false when they are
// incomplete (`incomplete` set) or not a character.
bool ConvertOne(const std::string& name, const char* bytes, size_t length, char32_t& out, bool& incomplete) {
  incomplete = false;
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(bytes);
  size_t inLeft = length;
  unsigned char buffer[16];
  char* outPtr = reinterpret_cast<char*>(buffer);
  size_t outLeft = sizeof buffer;
  const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  const int error = errno;
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) {
    incomplete = error == EINVAL;
    return false;
  }
  if (sizeof buffer - outLeft != 4 || inLeft != 0) return false;
  out = buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | (static_cast<char32_t>(buffer[3]) << 24);
  return true;
}

std::vector<std::string> LibraryNames(int codePage) {
  std::vector<std::string> names{"CP" + std::to_string(codePage)};
  switch (codePage) {
    case 932: names.push_back("SHIFT_JIS"); break;
    case 936: names.push_back("GBK"); break;
    case 949: names.push_back("UHC"); break;
    case 950: names.push_back("BIG5"); break;
    case 1361: names.push_back("JOHAB"); break;
    // The Macintosh code pages under the library's names; for the East Asian
    // ones the standard encodings they extend.
    case 10000: names.insert(names.begin(), "MACINTOSH"); break;
    case 10001: names.push_back("SHIFT_JIS"); break;
    case 10002: names.push_back("BIG5"); break;
    case 10003: names.push_back("EUC-KR"); break;
    case 10007: names.push_back("MAC-CYRILLIC"); break;
    case 10008: names.push_back("EUC-CN"); break;
    case 10017: names.push_back("MAC-UK"); break;
    case 10029: names.push_back("MAC-CENTRALEUROPE"); break;
    case 10079: names.push_back("MAC-IS"); break;
    case 20866: names.insert(names.begin(), "KOI8-R"); break;
    case 28591: names.insert(names.begin(), "ISO-8859-1"); break;
    case 28592: names.insert(names.begin(), "ISO-8859-2"); break;
    case 28595: names.insert(names.begin(), "ISO-8859-5"); break;
    default: break;
  }
  return names;
}

}  // namespace

int CharsetCodePage(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // symbol fonts: the bytes are glyph numbers and stay as they are
    // The Macintosh character sets.
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;  // 1 (default) and unknown: the document's
  }
}

int FontWordsCodePage(std::string_view words) {
  const int cpg = WordValue(words, "\\cpg");
  if (cpg > 0) return cpg;
  const int charset = WordValue(words, "\\fcharset");
  return charset >= 0 ? CharsetCodePage(charset) : 0;
}

const CodePageDecoder::Table& CodePageDecoder::TableOf(int codePage) {
  auto [it, added] = tables_.try_emplace(codePage);
  Table& table = it->second;
  if (!added) return table;
  for (const std::string& name : LibraryNames(codePage)) {
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    iconv_close(cd);
    table.known = true;
    table.name = name;
    break;
  }
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    char32_t cp = 0;
    bool incomplete = false;
    if (b < 0x80) {
      table.single[b] = static_cast<char32_t>(b);
    } else if (!table.known) {
      table.single[b] = Cp1252ToCodePoint(static_cast<unsigned char>(b));
    } else if (ConvertOne(table.name, &byte, 1, cp, incomplete)) {
      table.single[b] = cp;
    } else {
      table.single[b] = incomplete ? 0 : kReplacement;
    }
  }
  return table;
}

char32_t CodePageDecoder::DecodePair(const Table& table, unsigned char lead, unsigned char trail) {
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char32_t cp = 0;
  bool incomplete = false;
  return ConvertOne(table.name, bytes, 2, cp, incomplete) ? cp : kReplacement;
}

char32_t CodePageDecoder::Decode(int codePage, unsigned char byte) {
  if (lead_ >= 0) {
    const unsigned char lead = static_cast<unsigned char>(lead_);
    lead_ = -1;
    if (leadCodePage_ == codePage) return DecodePair(TableOf(codePage), lead, byte);
  }
  const Table& table = TableOf(codePage);
  const char32_t cp = table.single[byte];
  if (cp == 0 && byte != 0) {
    lead_ = byte;
    leadCodePage_ = codePage;
  }
  return cp;
}

}  // namespace nv
