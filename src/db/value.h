#pragma once
// One database value as the layer moves it between parameters, fields and
// pending rows. Text and blobs are windows-1252 bytes, as stored.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tdatetime.h"

namespace nv {

class Value {
 public:
  enum class Kind { Null, Integer, Float, Text, DateTime, Bytes };

  Value() = default;
  static Value Integer(int64_t v) { Value x; x.kind_ = Kind::Integer; x.int_ = v; return x; }
  static Value Float(double v) { Value x; x.kind_ = Kind::Float; x.float_ = v; return x; }
  static Value Text(std::string v) { Value x; x.kind_ = Kind::Text; x.text_ = std::move(v); return x; }
  static Value DateTime(TDateTime v) { Value x; x.kind_ = Kind::DateTime; x.float_ = v; return x; }
  static Value Bytes(std::string v) { Value x; x.kind_ = Kind::Bytes; x.text_ = std::move(v); return x; }

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }

  // Conversions as a dataset field offers them; a text that is no number
  // raises nv::Error naming the text.
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;

  // The stored text or bytes without conversion (empty for other kinds).
  const std::string& RawText() const { return text_; }

  bool operator==(const Value& other) const;

 private:
  Kind kind_ = Kind::Null;
  int64_t int_ = 0;
  double float_ = 0;
  std::string text_;
};

// Text of a floating-point number as Delphi's FloatToStr gives it with a
// German decimal comma: up to 15 significant digits, no trailing zeros.
std::string FloatToText(double value);

// Reads "12", "-3", "12,5", "12.5"; false when the text is no number.
bool TextToFloat(std::string_view text, double& value);

}  // namespace nv
