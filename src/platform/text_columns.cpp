#include "platform/text_columns.h"

namespace nv {

size_t Utf8Width(std::string_view utf8) {
  size_t width = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++width;
  return width;
}

std::string PadRight(std::string utf8, size_t width) {
  const size_t has = Utf8Width(utf8);
  if (has < width) utf8.append(width - has, ' ');
  return utf8;
}

std::string PadLeft(const std::string& utf8, size_t width) {
  const size_t has = Utf8Width(utf8);
  return has < width ? std::string(width - has, ' ') + utf8 : utf8;
}

}  // namespace nv
