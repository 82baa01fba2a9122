#include "wizard/password_scrambler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace nv {
namespace {

// Added to every 16-bit group; 65535 + offset still fits five digits.
constexpr unsigned kGroupOffset = 23741;
constexpr size_t kMinBufferBytes = 10;  // five groups

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string ScramblePassword(std::string_view clear, size_t minLength) {
  if (clear.size() > 255) clear = clear.substr(0, 255);
  // Length byte, then the text repeated (or the filler) to fill five groups.
  std::string filler(clear);
  if (clear.empty())
    filler = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
  std::string buffer(1, static_cast<char>(clear.size()));
  buffer += clear;
  while (buffer.size() < kMinBufferBytes) buffer += filler.substr(0, kMinBufferBytes - buffer.size());
  if (buffer.size() % 2) buffer.push_back('\0');

  std::string out;
  for (size_t i = 0; i < buffer.size(); i += 2) {
    unsigned group = static_cast<unsigned char>(buffer[i]) | (static_cast<unsigned char>(buffer[i + 1]) << 8);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05u", group + kGroupOffset);
    out += digits;
  }
  if (out.size() < minLength) out.append(minLength - out.size(), '0');
  return out;
}

std::string UnscramblePassword(std::string_view scrambled) {
  std::string unchanged(scrambled);
  if (scrambled.empty() || !AllDigits(scrambled)) return unchanged;
  std::vector<unsigned char> buffer;
  for (size_t i = 0; i + 5 <= scrambled.size(); i += 5) {
    unsigned value = std::stoul(std::string(scrambled.substr(i, 5)));
    if (value < kGroupOffset || value - kGroupOffset > 0xFFFF) break;  // padding or foreign digits
    unsigned group = value - kGroupOffset;
    buffer.push_back(static_cast<unsigned char>(group & 0xFF));
    buffer.push_back(static_cast<unsigned char>(group >> 8));
  }
  if (buffer.empty() || buffer.size() < size_t(1) + buffer[0]) return unchanged;
  return std::string(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]);
}

}  // namespace nv
