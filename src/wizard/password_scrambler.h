#pragma once
// The reversible scrambling of passwords into decimal digits that the new
// products read and write (user and mail-account passwords, the stored
// passwords of this program). It is obfuscation, not encryption.
#include <string>
#include <string_view>

namespace nv {

// `clear` is windows-1252 text of at most 255 bytes (longer text is cut).
// The result has five digits per 16-bit group, at least 25, padded with "0"
// up to `minLength`.
std::string ScramblePassword(std::string_view clear, size_t minLength = 0);

// The inverse. A text that is not made of five-digit groups that decode to
// a length-prefixed text is returned unchanged.
std::string UnscramblePassword(std::string_view scrambled);

}  // namespace nv
