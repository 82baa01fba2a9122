#pragma once
// Datasets of the database layer: a row cursor with named fields, read
// forward (statement cursors) or held in memory and editable (client
// datasets with a change log). Field access mirrors what the import steps
// use: FindField / FieldByName, As... readers and setters, IsNull.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/value.h"

namespace nv {

enum class FieldType { String, FixedChar, SmallInt, Integer, LargeInt, Numeric, Float, Date, Time, DateTime,
                       Memo, Blob, Boolean };

struct ColumnDef {
  std::string name;  // upper case as the database reports it
  FieldType type = FieldType::String;
  int size = 0;      // declared characters of a text column, else 0
  int scale = 0;     // digits after the decimal point of a numeric column
  int storage = 0;   // bytes of an exact number's stored integer (2, 4, 8), else 0
  int precision = 0; // declared digits of a NUMERIC/DECIMAL column (p of (p,s)), else 0
  bool required = false;
};

// Called when an assigned text is longer than its column and was cut.
using TruncationHandler =
    std::function<void(const std::string& column, const std::string& fullText, int width)>;

class DataSet;

class DataField {
 public:
  DataField(DataSet& owner, int index) : owner_(owner), index_(index) {}

  const ColumnDef& Def() const;
  const std::string& Name() const { return Def().name; }
  FieldType Type() const { return Def().type; }
  int Size() const { return Def().size; }
  int Index() const { return index_; }

  bool IsNull() const { return AsValue().IsNull(); }
  const Value& AsValue() const;
  std::string AsString() const { return AsValue().AsString(); }
  int64_t AsInteger() const { return AsValue().AsInteger(); }
  double AsFloat() const { return AsValue().AsFloat(); }
  TDateTime AsDateTime() const { return AsValue().AsDateTime(); }
  bool AsBoolean() const { return AsValue().AsBoolean(); }

  // Setters convert to the column's kind; a text longer than a text column
  // is cut to its width and reported to the dataset's truncation handler.
  // Only in edit or insert state.
  void SetValue(Value v);
  void SetAsString(std::string v) { SetValue(Value::Text(std::move(v))); }
  void SetAsInteger(int64_t v) { SetValue(Value::Integer(v)); }
  void SetAsFloat(double v) { SetValue(Value::Float(v)); }
  void SetAsDateTime(TDateTime v) { SetValue(Value::DateTime(v)); }
  void Clear() { SetValue(Value()); }

 private:
  DataSet& owner_;
  int index_;
};

class DataSet {
 public:
  enum class State { Inactive, Browse, Edit, Insert };

  virtual ~DataSet();

  virtual void Open() = 0;
  virtual void Close() = 0;
  bool Active() const { return state_ != State::Inactive; }
  State GetState() const { return state_; }

  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  // Back to the first row; a forward-only cursor allows it only before Next.
  virtual void First() = 0;
  virtual int RecordCount() const = 0;

  int FieldCount() const { return static_cast<int>(columns_.size()); }
  DataField& Field(int i) { return *fields_.at(static_cast<size_t>(i)); }
  DataField* FindField(std::string_view name);
  DataField& FieldByName(std::string_view name);
  const std::vector<ColumnDef>& Columns() const { return columns_; }

  // Editing; datasets that cannot be changed raise nv::Error.
  virtual void Append();
  virtual void Insert();
  virtual void Edit();
  virtual void Post();
  virtual void Cancel();
  virtual void Delete();

  void SetTruncationHandler(TruncationHandler h) { onTruncate_ = std::move(h); }
  // Columns whose texts are never cut (keys such as a customer number): an
  // over-long text is kept whole, so the row is refused when it is written
  // instead of merging with another record.
  void SetWholeColumns(std::vector<std::string> names) { wholeColumns_ = std::move(names); }

 protected:
  friend class DataField;
  // The value of column i in the current row (or the edit buffer).
  virtual const Value& CurrentValue(int i) const = 0;
  virtual void StoreValue(int i, Value v);

  void SetColumns(std::vector<ColumnDef> columns);
  void SetState(State s) { state_ = s; }
  [[noreturn]] void RaiseReadOnly() const;
  // Converts v to the kind of column i (cutting over-long text).
  Value Coerce(int i, Value v) const;

  std::string displayName_;  // for messages: table name or statement

 private:
  std::vector<ColumnDef> columns_;
  std::vector<std::unique_ptr<DataField>> fields_;
  std::unordered_map<std::string, int> byName_;
  State state_ = State::Inactive;
  TruncationHandler onTruncate_;
  std::vector<std::string> wholeColumns_;
};

// Declared width of a column's text, for callers that cut or check lengths.
FieldType FieldTypeOf(unsigned sqlType, int subType, int scale);

}  // namespace nv
