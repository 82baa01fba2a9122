#pragma once
// Tables made under DOS carry their code page (437, 850, ...) in the header;
// the rest of the system works with windows-1252 bytes.
#include <string>
#include <string_view>

namespace nv::paradox {

// True for 1252 and the code pages converted below.
bool IsCodePageKnown(int codePage);

// Bytes of `codePage` to windows-1252; a character windows-1252 lacks
// becomes '?'. Unknown code pages and 1252 pass unchanged.
std::string ToCp1252(std::string_view text, int codePage);

// The reverse, used by the writer for tables of another code page.
std::string FromCp1252(std::string_view text, int codePage);

}  // namespace nv::paradox
