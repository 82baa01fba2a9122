#pragma once
// Text in this system is windows-1252 bytes held in std::string, as the old
// products stored it. These helpers convert at the edges (terminal, Qt, UTF-8
// files) and upper-case the way Firebird does under ISO8859_1.
#include <string>
#include <string_view>

namespace nv {

// Every byte maps to a code point; the five bytes windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code points.
std::string Cp1252ToUtf8(std::string_view text);

// Characters without a windows-1252 byte become `replacement`; malformed
// UTF-8 sequences are taken byte by byte as windows-1252.
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// The code point of one windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char byte);

// The windows-1252 byte of a code point, or -1 when it has none.
int CodePointToCp1252(char32_t codePoint);

// Upper-casing as Firebird's UPPER() under ISO8859_1: a-z and the bytes
// 0xE0..0xFE except 0xF7; all other bytes (among them ß, ÿ, š, œ, ž) stay.
char UpperIso8859_1(char c);
std::string UpperIso8859_1(std::string_view text);

}  // namespace nv
