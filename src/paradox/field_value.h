#pragma once
// A field's value in the shape of a Delphi Variant: NULL, text (windows-1252),
// integer, floating-point, boolean, date-time or bytes. Also used to pass key
// values to FindKey/SetRange and record values to the writer.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/tdatetime.h"

namespace nv::paradox {

struct DateTimeValue {
  TDateTime value = 0;
};
struct BytesValue {
  std::string bytes;
};

class FieldValue {
 public:
  using Storage = std::variant<std::monostate, std::string, int64_t, double, bool, DateTimeValue, BytesValue>;

  FieldValue() = default;
  FieldValue(const char* text) : v_(std::string(text)) {}
  FieldValue(std::string text) : v_(std::move(text)) {}
  FieldValue(std::string_view text) : v_(std::string(text)) {}
  FieldValue(int v) : v_(static_cast<int64_t>(v)) {}
  FieldValue(int64_t v) : v_(v) {}
  FieldValue(double v) : v_(v) {}
  FieldValue(bool v) : v_(v) {}
  FieldValue(DateTimeValue v) : v_(v) {}
  FieldValue(BytesValue v) : v_(std::move(v)) {}

  static FieldValue Null() { return FieldValue(); }
  static FieldValue DateTime(TDateTime t) { return FieldValue(DateTimeValue{t}); }
  static FieldValue Bytes(std::string b) { return FieldValue(BytesValue{std::move(b)}); }

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(v_); }
  bool IsFloat() const { return std::holds_alternative<double>(v_); }
  bool IsBoolean() const { return std::holds_alternative<bool>(v_); }
  bool IsDateTime() const { return std::holds_alternative<DateTimeValue>(v_); }
  bool IsBytes() const { return std::holds_alternative<BytesValue>(v_); }

  const std::string& Text() const { return std::get<std::string>(v_); }
  int64_t Integer() const { return std::get<int64_t>(v_); }
  double Float() const { return std::get<double>(v_); }
  bool Boolean() const { return std::get<bool>(v_); }
  TDateTime DateTimeOf() const { return std::get<DateTimeValue>(v_).value; }
  const std::string& BytesOf() const { return std::get<BytesValue>(v_).bytes; }

  const Storage& storage() const { return v_; }
  bool operator==(const FieldValue& o) const;

 private:
  Storage v_;
};

inline bool operator==(const DateTimeValue& a, const DateTimeValue& b) { return a.value == b.value; }
inline bool operator==(const BytesValue& a, const BytesValue& b) { return a.bytes == b.bytes; }
inline bool FieldValue::operator==(const FieldValue& o) const { return v_ == o.v_; }

}  // namespace nv::paradox
