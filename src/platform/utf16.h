#pragma once
// UTF-16LE files (regedit's version 5.00 exports, Unicode ini files) turned
// into the windows-1252 text the rest of the system works with, and back.
#include <string>
#include <string_view>

namespace nv {

// Bytes of UTF-16LE text (without BOM) to windows-1252; characters without a
// windows-1252 byte become `replacement`, an odd last byte is dropped.
std::string Utf16LeToCp1252(std::string_view bytes, char replacement = '?');
std::string Cp1252ToUtf16Le(std::string_view text);

// True when the bytes start with the UTF-16LE byte order mark FF FE.
bool HasUtf16LeBom(std::string_view bytes);

}  // namespace nv
