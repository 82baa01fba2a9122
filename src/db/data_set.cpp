#include "db/data_set.h"

#include <algorithm>

#include <ibase.h>

#include <cmath>

#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {

const ColumnDef& DataField::Def() const { return owner_.columns_[static_cast<size_t>(index_)]; }

const Value& DataField::AsValue() const {
  if (!owner_.Active()) throw Error("Datenmenge ist geschlossen: " + owner_.displayName_);
  return owner_.CurrentValue(index_);
}

void DataField::SetValue(Value v) {
  if (owner_.state_ != DataSet::State::Edit && owner_.state_ != DataSet::State::Insert)
    throw Error("Datenmenge ist nicht im Bearbeitungsmodus: " + owner_.displayName_);
  owner_.StoreValue(index_, owner_.Coerce(index_, std::move(v)));
}

DataSet::~DataSet() = default;

void DataSet::SetColumns(std::vector<ColumnDef> columns) {
  columns_ = std::move(columns);
  fields_.clear();
  byName_.clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    fields_.push_back(std::make_unique<DataField>(*this, static_cast<int>(i)));
    byName_.emplace(UpperIso8859_1(columns_[i].name), static_cast<int>(i));
  }
}

DataField* DataSet::FindField(std::string_view name) {
  // Rows are filled by name, column by column: the upper-case key is built
  // in a buffer kept for the thread instead of a new string each time.
  thread_local std::string key;
  key.assign(name);
  for (char& c : key) c = UpperIso8859_1(c);
  const auto it = byName_.find(key);
  return it == byName_.end() ? nullptr : fields_[static_cast<size_t>(it->second)].get();
}

DataField& DataSet::FieldByName(std::string_view name) {
  if (DataField* f = FindField(name)) return *f;
  throw Error(displayName_ + ": Feld '" + Cp1252ToUtf8(name) + "' nicht gefunden");
}

void DataSet::RaiseReadOnly() const {
  throw Error("Die Datenmenge kann nicht geändert werden: " + displayName_);
}

void DataSet::Append() { RaiseReadOnly(); }
void DataSet::Insert() { RaiseReadOnly(); }
void DataSet::Edit() { RaiseReadOnly(); }
void DataSet::Post() { RaiseReadOnly(); }
void DataSet::Cancel() {}
void DataSet::Delete() { RaiseReadOnly(); }
void DataSet::StoreValue(int, Value) { RaiseReadOnly(); }

Value DataSet::Coerce(int i, Value v) const {
  if (v.IsNull()) return v;
  const ColumnDef& c = columns_[static_cast<size_t>(i)];
  switch (c.type) {
    case FieldType::String:
    case FieldType::FixedChar: {
      if (v.kind() == Value::Kind::Text && (c.size <= 0 || v.RawText().size() <= static_cast<size_t>(c.size)))
        return v;  // the common case: no copy
      std::string s = v.AsString();
      const bool whole = std::find(wholeColumns_.begin(), wholeColumns_.end(), c.name) != wholeColumns_.end();
      if (c.size > 0 && s.size() > static_cast<size_t>(c.size) && !whole) {
        if (onTruncate_) onTruncate_(c.name, s, c.size);
        s.resize(static_cast<size_t>(c.size));
      }
      return Value::Text(std::move(s));
    }
    // A memo or blob of the right kind is kept as it is: bodies of
    // megabytes are not copied once more on their way into the row.
    case FieldType::Memo:
      if (v.kind() == Value::Kind::Text) return v;
      return Value::Text(v.kind() == Value::Kind::Bytes ? v.RawText() : v.AsString());
    case FieldType::Blob:
      if (v.kind() == Value::Kind::Bytes) return v;
      return Value::Bytes(v.kind() == Value::Kind::Text ? v.RawText() : v.AsString());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean:
      if (v.kind() == Value::Kind::Text && v.RawText().find_first_not_of(" ") == std::string::npos)
        return Value();
      // A fraction stays as it is: the column refuses it when the row is
      // written instead of taking a rounded number.
      if (v.kind() == Value::Kind::Float) {
        const double d = v.AsFloat();
        return std::isfinite(d) && d == std::nearbyint(d) && std::fabs(d) < 9.2e18
                   ? Value::Integer(static_cast<int64_t>(d))
                   : v;
      }
      return Value::Integer(v.AsInteger());
    case FieldType::Numeric:
    case FieldType::Float:
      if (v.kind() == Value::Kind::Text && v.RawText().find_first_not_of(" ") == std::string::npos)
        return Value();
      return Value::Float(v.AsFloat());
    case FieldType::Date:
      return Value::DateTime(DayOf(v.AsDateTime()));
    case FieldType::Time:
    case FieldType::DateTime:
      return Value::DateTime(v.AsDateTime());
  }
  return v;
}

FieldType FieldTypeOf(unsigned sqlType, int subType, int scale) {
  switch (sqlType) {
    case SQL_VARYING: return FieldType::String;
    case SQL_TEXT: return FieldType::FixedChar;
    case SQL_SHORT: return scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG: return scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::Numeric : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BLOB: return subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::String;
  }
}

}  // namespace nv
