#pragma once
// Delphi-style Format: "%s", "%d", "%0:s", "%1:d", "%-10s", "%.2f", "%n",
// "%x", "%.8x", "%p" and "%%". An index ("%2:") selects the argument; the
// specifiers after it continue with the next one, as Delphi does. Numbers
// use German separators (decimal ",", thousands ".").
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace nv {

class FormatArg {
 public:
  FormatArg(int v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(unsigned v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(long long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(unsigned long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(unsigned long long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(const char* v) : value_(std::string_view(v)) {}
  FormatArg(std::string_view v) : value_(v) {}
  FormatArg(const std::string& v) : value_(std::string_view(v)) {}
  FormatArg(const void* v) : value_(v) {}

  const std::variant<int64_t, double, std::string_view, const void*>& value() const { return value_; }

 private:
  std::variant<int64_t, double, std::string_view, const void*> value_;
};

// Raised for a bad format text or an argument of the wrong kind, as Delphi's
// EConvertError. The message is ASCII.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// Integer with German thousands separators: 1234567 -> "1.234.567".
std::string FormatThousands(int64_t value);

}  // namespace nv
