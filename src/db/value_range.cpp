#include "db/value_range.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/cp1252.h"

namespace nv {
namespace {

// Binary floating point cannot hold most decimal fractions exactly (19.99 is
// 19.98999...); a difference this small is the representation, not a digit.
constexpr double kRelativeNoise = 1e-9;

int64_t Limit(int storageBytes) {
  switch (storageBytes) {
    case 2: return std::numeric_limits<int16_t>::max();
    case 4: return std::numeric_limits<int32_t>::max();
    default: return std::numeric_limits<int64_t>::max();
  }
}

std::string ValueText(const Value& v) {
  if (v.kind() == Value::Kind::Float) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v.AsFloat());
    return buf;
  }
  return Cp1252ToUtf8(v.AsString());
}

[[noreturn]] void Refuse(const Value& v, std::string_view column, const std::string& why) {
  throw EValueRange("Der Wert " + ValueText(v) + " passt nicht in die Spalte " + Cp1252ToUtf8(std::string(column)) +
                    ": " + why);
}

// The largest stored integer: of the storage, or below 10^precision when the
// column declares its digits.
int64_t Limit(int storageBytes, int precision) {
  int64_t max = Limit(storageBytes);
  if (precision > 0 && precision < 19) {
    int64_t declared = 1;
    for (int i = 0; i < precision; ++i) declared *= 10;
    max = std::min(max, declared - 1);
  }
  return max;
}

std::string RangeText(int storageBytes, int scale, int precision) {
  if (precision > 0 && scale > 0)
    return "erlaubt sind höchstens " + std::to_string(std::max(precision - scale, 0)) +
           " Stellen vor dem Komma (NUMERIC(" + std::to_string(precision) + "," + std::to_string(scale) + "))";
  const int64_t max = Limit(storageBytes, precision);
  const int64_t min = max == Limit(storageBytes) ? -max - 1 : -max;
  if (scale <= 0) return "erlaubt sind " + std::to_string(min) + " bis " + std::to_string(max);
  return "erlaubt sind höchstens " + std::to_string(std::to_string(max).size() - static_cast<size_t>(scale)) +
         " Stellen vor dem Komma";
}

}  // namespace

int64_t ExactColumnInteger(const Value& v, int storageBytes, int scale, std::string_view column, int precision) {
  const int64_t max = Limit(storageBytes, precision);
  // A declared precision is symmetric; the bare storage has one more below.
  const int64_t min = max == Limit(storageBytes) ? -max - 1 : -max;
  int64_t factor = 1;
  for (int i = 0; i < scale; ++i) factor *= 10;

  if (v.kind() == Value::Kind::Integer || v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes) {
    bool whole = true;
    int64_t n = 0;
    if (v.kind() == Value::Kind::Integer) {
      n = v.AsInteger();
    } else {
      // Texts: a whole number as such, anything else through its decimal value.
      try {
        n = v.AsInteger();
      } catch (const Error&) {
        whole = false;
      }
    }
    if (whole) {
      if (n > max / factor || n < min / factor) Refuse(v, column, RangeText(storageBytes, scale, precision));
      return n * factor;
    }
  }
  const double d = v.AsFloat();
  if (!std::isfinite(d)) Refuse(v, column, "keine Zahl");
  const double scaled = d * static_cast<double>(factor);
  const double rounded = std::nearbyint(scaled);
  // 2^63 is the first double outside int64_t.
  if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0 || rounded > static_cast<double>(max) ||
      rounded < static_cast<double>(min))
    Refuse(v, column, RangeText(storageBytes, scale, precision));
  if (std::fabs(scaled - rounded) > kRelativeNoise * std::max(1.0, std::fabs(scaled)))
    Refuse(v, column, scale > 0 ? "mehr als " + std::to_string(scale) + " Nachkommastellen" : "keine ganze Zahl");
  const auto n = static_cast<int64_t>(rounded);
  if (n > max || n < min) Refuse(v, column, RangeText(storageBytes, scale, precision));
  return n;
}

std::string WhyColumnCannotHold(const Value& v, const ColumnDef& c) {
  if (v.IsNull() || c.storage == 0) return {};
  try {
    ExactColumnInteger(v, c.storage, c.scale, c.name, c.precision);
  } catch (const EValueRange& e) {
    return e.what();
  }
  return {};
}

}  // namespace nv
