#pragma once
// A value of the old tables as a variant for a target column: text, numbers,
// dates and bytes as they are; a logical as "True"/"False" for a text column
// and 1/0 otherwise.
#include "db/data_set.h"
#include "db/value.h"
#include "paradox/field_value.h"

namespace nv {

inline Value SourceValue(const paradox::FieldValue& v, FieldType target = FieldType::String) {
  if (v.IsNull()) return Value();
  if (v.IsText()) return Value::Text(v.Text());
  if (v.IsInteger()) return Value::Integer(v.Integer());
  if (v.IsFloat()) return Value::Float(v.Float());
  if (v.IsDateTime()) return Value::DateTime(v.DateTimeOf());
  if (v.IsBytes()) return Value::Bytes(v.BytesOf());
  if (target == FieldType::String || target == FieldType::FixedChar || target == FieldType::Memo)
    return Value::Text(v.Boolean() ? "True" : "False");
  return Value::Integer(v.Boolean() ? 1 : 0);
}

}  // namespace nv
