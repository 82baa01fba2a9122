#pragma once
// Columns of terminal output: a UTF-8 text's width is its characters, not
// its bytes, so labels with umlauts line up with the others.
#include <cstddef>
#include <string>
#include <string_view>

namespace nv {

// Characters of UTF-8 text (continuation bytes do not count).
size_t Utf8Width(std::string_view utf8);
// `utf8` followed by blanks up to `width` characters (unchanged when wider).
std::string PadRight(std::string utf8, size_t width);
// Blanks up to `width` characters followed by `utf8` (numbers in a column).
std::string PadLeft(const std::string& utf8, size_t width);

}  // namespace nv
