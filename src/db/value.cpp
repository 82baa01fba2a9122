#include "db/value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/cp1252.h"
#include "platform/error.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

[[noreturn]] void NotANumber(const std::string& text) {
  throw Error("'" + Cp1252ToUtf8(text) + "' ist kein gültiger Zahlenwert");
}

std::string DateTimeText(TDateTime v) {
  const DateParts p = DecodeDateTime(v);
  char buf[64];
  if (v == std::trunc(v)) {
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.day, p.month, p.year);
  } else {
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
  }
  return buf;
}

}  // namespace

std::string FloatToText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s(buf);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

bool TextToFloat(std::string_view text, double& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  for (char& c : t)
    if (c == ',') c = '.';
  char* end = nullptr;
  errno = 0;
  value = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && errno == 0 && std::isfinite(value);
}

std::string Value::AsString() const {
  switch (kind_) {
    case Kind::Null: return {};
    case Kind::Integer: return std::to_string(int_);
    case Kind::Float: return FloatToText(float_);
    case Kind::DateTime: return DateTimeText(float_);
    case Kind::Text:
    case Kind::Bytes: return text_;
  }
  return {};
}

int64_t Value::AsInteger() const {
  switch (kind_) {
    case Kind::Null: return 0;
    case Kind::Integer: return int_;
    case Kind::Float:
    case Kind::DateTime: return static_cast<int64_t>(std::llround(float_));
    case Kind::Text:
    case Kind::Bytes: {
      const std::string t = Trim(text_);
      if (t.empty()) NotANumber(text_);
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(t.c_str(), &end, 10);
      if (*end != '\0' || errno != 0) NotANumber(text_);
      return v;
    }
  }
  return 0;
}

double Value::AsFloat() const {
  switch (kind_) {
    case Kind::Null: return 0;
    case Kind::Integer: return static_cast<double>(int_);
    case Kind::Float:
    case Kind::DateTime: return float_;
    case Kind::Text:
    case Kind::Bytes: {
      double v = 0;
      if (!TextToFloat(text_, v)) NotANumber(text_);
      return v;
    }
  }
  return 0;
}

TDateTime Value::AsDateTime() const {
  if (kind_ == Kind::Text || kind_ == Kind::Bytes) {
    int d = 0, m = 0, y = 0, h = 0, n = 0, s = 0;
    const int got = std::sscanf(text_.c_str(), "%d.%d.%d %d:%d:%d", &d, &m, &y, &h, &n, &s);
    if (got != 3 && got != 6)
      throw Error("'" + Cp1252ToUtf8(text_) + "' ist kein gültiges Datum");
    return EncodeDateTime(DateParts{y, m, d, h, n, s, 0});
  }
  return AsFloat();
}

bool Value::AsBoolean() const {
  if (kind_ == Kind::Text) {
    const std::string t = UpperIso8859_1(Trim(text_));
    return t == "TRUE" || t == "T" || t == "J" || t == "Y" || t == "1";
  }
  return AsInteger() != 0;
}

bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Integer: return int_ == o.int_;
    case Kind::Float:
    case Kind::DateTime: return float_ == o.float_;
    case Kind::Text:
    case Kind::Bytes: return text_ == o.text_;
  }
  return false;
}

}  // namespace nv
