#pragma once
// Query objects: one statement with parameters and a dataset. Made only by a
// provider's CreateQuery and owned by the caller.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/data_set.h"
#include "db/fb_client.h"
#include "db/sql_params.h"

namespace nv {

class TRQDBProvider;
class TRQClientDataSet;

class TParam {
 public:
  explicit TParam(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  const Value& AsValue() const { return value_; }
  void SetValue(Value v) { value_ = std::move(v); }
  void SetAsString(const std::string& v) { value_ = Value::Text(v); }
  void SetAsInteger(int64_t v) { value_ = Value::Integer(v); }
  void SetAsFloat(double v) { value_ = Value::Float(v); }
  void SetAsDateTime(TDateTime v) { value_ = Value::DateTime(v); }
  void Clear() { value_ = Value(); }
  bool IsNull() const { return value_.IsNull(); }

 private:
  std::string name_;
  Value value_;
};

class TParams {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  const TParam& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  TParam* FindParam(std::string_view name);
  TParam& ParamByName(std::string_view name);
  void Rebuild(const std::vector<std::string>& names);
  void EnsureCount(size_t n);

 private:
  std::vector<TParam> items_;
};

// The statement behind a query: parsed text, parameters, the prepared
// Firebird statement (kept while Prepared is true).
class QueryStatement {
 public:
  QueryStatement(TRQDBProvider& provider, std::string sql);

  const std::string& SQL() const { return sql_; }
  void SetSQL(std::string sql);
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool prepared);
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool check);
  TParams& Params() { return params_; }
  // The text is a lookup that finds at most one row (by key): opened as one
  // execution that brings the row, without a cursor. One that finds more
  // rows after all is opened again with a cursor, so its first row answers
  // as before.
  bool SingleRow() const { return singleRow_; }
  void SetSingleRow(bool single) { singleRow_ = single; }

  // Prepares when needed and binds the parameters for one execution.
  fb::Statement& Bind(Firebird::ITransaction* tra);
  // Frees the statement unless it is to stay prepared.
  void Unprepare(bool force = false);
  // Counts the preparations: the column layout of a result stays the same
  // while this does (a prepared query opened again with new parameters).
  uint64_t Preparations() const { return preparations_; }
  TRQDBProvider& Provider() const { return provider_; }

 private:
  void Parse();
  TRQDBProvider& provider_;
  std::string sql_;
  ParsedSql parsed_;
  std::vector<int> positionToParam_;
  bool prepared_ = false;
  bool paramCheck_ = true;
  bool singleRow_ = false;
  TParams params_;
  std::unique_ptr<fb::Statement> stmt_;
  uint64_t preparations_ = 0;
};

// Forward-only dataset over a statement's cursor.
class SqlDataSet : public DataSet {
 public:
  explicit SqlDataSet(QueryStatement& statement);
  ~SqlDataSet() override;
  void Open() override;
  void Close() override;
  bool Eof() const override { return eof_; }
  void Next() override;
  void First() override;
  int RecordCount() const override;

 protected:
  const Value& CurrentValue(int i) const override { return row_[static_cast<size_t>(i)]; }

 private:
  void FetchRow();
  void TakeRow(bool found);
  QueryStatement& statement_;
  fb::Statement* stmt_ = nullptr;
  Firebird::ITransaction* tra_ = nullptr;
  fb::Ref<Firebird::IResultSet> cursor_;
  std::vector<Value> row_;
  uint64_t columnsOf_ = 0;  // the preparation the columns were built from
  bool eof_ = true;
  int fetched_ = 0;
};

class TRQDBQuery {
 public:
  virtual ~TRQDBQuery();

  TRQDBProvider& Provider() const { return statement_.Provider(); }
  virtual DataSet& GetDataSet() = 0;
  TParams& Params() { return statement_.Params(); }

  const std::string& SQL() const { return statement_.SQL(); }
  void SetSQL(const std::string& sql);
  bool Prepared() const { return statement_.Prepared(); }
  void SetPrepared(bool prepared) { statement_.SetPrepared(prepared); }
  bool ParamCheck() const { return statement_.ParamCheck(); }
  void SetParamCheck(bool check) { statement_.SetParamCheck(check); }
  // See QueryStatement::SetSingleRow.
  void SetSingleRow(bool single) { statement_.SetSingleRow(single); }

  // Executes a statement without result set; the variant decides what it returns.
  virtual int ExecSQL() = 0;
  // Writes the dataset's pending changes; nothing on a read-only dataset.
  virtual void ApplyUpdates() = 0;
  void Open() { GetDataSet().Open(); }

 protected:
  TRQDBQuery(TRQDBProvider& provider, const std::string& sql) : statement_(provider, sql) {}
  // Executes once and returns the affected rows.
  uint64_t ExecuteStatement();
  QueryStatement statement_;
};

// dbExpress-style query: a forward-only dataset, or an in-memory editable
// one fed from it.
class TRQDBDBXQuery : public TRQDBQuery {
 public:
  TRQDBDBXQuery(TRQDBProvider& provider, const std::string& sql, bool editable);
  ~TRQDBDBXQuery() override;
  DataSet& GetDataSet() override;
  int ExecSQL() override;
  void ApplyUpdates() override;
  bool Editable() const { return static_cast<bool>(client_); }

 private:
  std::unique_ptr<SqlDataSet> sqlDataSet_;
  std::unique_ptr<TRQClientDataSet> client_;
};

// IBObjects-style query: always editable with cached updates; ExecSQL gives 1.
class TRQDBIBOQuery : public TRQDBQuery {
 public:
  TRQDBIBOQuery(TRQDBProvider& provider, const std::string& sql, bool editable);
  ~TRQDBIBOQuery() override;
  DataSet& GetDataSet() override;
  int ExecSQL() override;
  void ApplyUpdates() override;

 private:
  std::unique_ptr<TRQClientDataSet> client_;
};

// The column layout of a statement's result.
std::vector<ColumnDef> ColumnDefsOf(const fb::MessageBuffer& out);

// The table a SELECT reads ("... FROM ADRESSEN WHERE ..."), upper case;
// empty when the text names none.
std::string TableOfSelect(const std::string& sql);

}  // namespace nv
