#pragma once
// Encoded words of mail headers (=?charset?Q?...?= and =?charset?B?...?=),
// as mail programs put them into display names.
#include <string>
#include <string_view>

namespace nv {

// `text` (windows-1252) with every encoded word decoded when all of its
// characters exist in windows-1252; a word that does not decode cleanly, or
// holds a character windows-1252 lacks, stays as it was. Blanks between two
// decoded words are dropped, as the mail standard says.
std::string DecodeEncodedWords(std::string_view text);

}  // namespace nv
