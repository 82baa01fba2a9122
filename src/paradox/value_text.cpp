/*
 * Turns doubles and TDateTime values into German display text; the date functions decode the value
 * through DecodeDateTime and print zero-filled fields.
 */
#include "paradox/value_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nv::paradox {

std::string FloatText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // %G keeps at most 15 significant digits, drops trailing zeros and picks exponent form by
  // itself.
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s(buf);
  std::string out;
  const size_t e = s.find('E');
  std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
  for (char& c : mantissa)
    if (c == '.') c = ',';
  out = mantissa;
  if (e != std::string::npos) {
    // atoi drops the "+" and leading zeros: "1.5E+20" becomes "1,5E20", "1E-05" becomes "1E-5".
    const int exp = std::atoi(s.c_str() + e + 1);
    out += "E" + std::to_string(exp);
  }
  return out;
}

std::string DateText(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  return buf;
}

std::string TimeText(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return buf;
}

std::string DateTimeText(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  // Milliseconds count too, so a value with only milliseconds keeps its time part.
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) return DateText(value);
  return DateText(value) + " " + TimeText(value);
}

}  // namespace nv::paradox
