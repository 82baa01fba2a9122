#include "import_invoicing/setup_values.h"

#include <cstdint>
#include <optional>

#include "platform/cp1252.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

std::optional<int64_t> WholeNumber(const std::string& raw) {
  const std::string t = Trim(raw);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  int base = 10;
  if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  } else if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= t.size()) return std::nullopt;
  int64_t n = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    n = n * base + digit;
    if (n > INT32_MAX) return std::nullopt;
  }
  return negative ? -n : n;
}

}  // namespace

CounterValue ParseCounter(const std::string& text) {
  const auto n = WholeNumber(text);
  if (!n) return {};
  return {true, *n > 0 ? static_cast<int>(*n) : 1};
}

std::string QuantityBookingValue(const std::string& text) {
  const std::string upper = UpperIso8859_1(text);
  return upper == "J" ? "B" : upper;
}

std::string BankCodeCheckValue(const std::string& text) {
  const auto n = WholeNumber(text);
  return n && *n >= 1 ? "J" : "N";
}

}  // namespace nv
