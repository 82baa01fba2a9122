#include "db/query.h"

#include <ibase.h>

#include <cctype>

#include "db/client_data_set.h"
#include "db/provider.h"
#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {

// ---------------------------------------------------------------- TParams

TParam* TParams::FindParam(std::string_view name) {
  const std::string key = UpperIso8859_1(name);
  for (auto& p : items_)
    if (UpperIso8859_1(p.Name()) == key) return &p;
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) {
  if (TParam* p = FindParam(name)) return *p;
  throw Error("Parameter '" + Cp1252ToUtf8(name) + "' nicht gefunden");
}

void TParams::Rebuild(const std::vector<std::string>& names) {
  std::vector<TParam> items;
  for (const auto& n : names) {
    bool seen = false;
    for (const auto& p : items) seen = seen || p.Name() == n;
    if (seen) continue;
    items.emplace_back(n);
    // Values set before a new text keep their value when the name stays.
    if (TParam* old = FindParam(n)) items.back().SetValue(old->AsValue());
  }
  items_ = std::move(items);
}

void TParams::EnsureCount(size_t n) {
  while (items_.size() < n) items_.emplace_back(std::to_string(items_.size()));
}

// ---------------------------------------------------------------- QueryStatement

QueryStatement::QueryStatement(TRQDBProvider& provider, std::string sql) : provider_(provider), sql_(std::move(sql)) {
  Parse();
}

void QueryStatement::Parse() {
  positionToParam_.clear();
  if (paramCheck_) {
    parsed_ = ParseNamedParameters(sql_);
    params_.Rebuild(parsed_.names);
    for (const auto& name : parsed_.names) {
      for (int i = 0; i < params_.Count(); ++i)
        if (params_[i].Name() == name) positionToParam_.push_back(i);
    }
  } else {
    parsed_ = ParsedSql{sql_, {}};
  }
}

void QueryStatement::SetSQL(std::string sql) {
  Unprepare(true);
  sql_ = std::move(sql);
  Parse();
}

void QueryStatement::SetPrepared(bool prepared) {
  prepared_ = prepared;
  if (!prepared) Unprepare(true);
}

void QueryStatement::SetParamCheck(bool check) {
  if (check == paramCheck_) return;
  Unprepare(true);
  paramCheck_ = check;
  Parse();
}

void QueryStatement::Unprepare(bool force) {
  if (force || !prepared_) stmt_.reset();
}

fb::Statement& QueryStatement::Bind(Firebird::ITransaction* tra) {
  if (!stmt_) {
    stmt_ = std::make_unique<fb::Statement>(provider_.Attachment(), tra, parsed_.sql);
    ++preparations_;
  }
  fb::MessageBuffer& in = stmt_->input();
  const bool byName = paramCheck_ && !positionToParam_.empty();
  if (!byName) params_.EnsureCount(in.count());
  Firebird::IAttachment* att = provider_.Attachment().get();
  for (unsigned pos = 0; pos < in.count(); ++pos) {
    const TParam& p = params_[byName ? positionToParam_.at(pos) : static_cast<int>(pos)];
    const Value& v = p.AsValue();
    fb::RequireFitsParameter(in.column(pos), v);
    in.Set(pos, v, att, tra);
  }
  return *stmt_;
}

// ---------------------------------------------------------------- SqlDataSet

std::vector<ColumnDef> ColumnDefsOf(const fb::MessageBuffer& out) {
  std::vector<ColumnDef> cols;
  for (unsigned i = 0; i < out.count(); ++i) {
    const fb::ColumnInfo& c = out.column(i);
    ColumnDef d;
    d.name = c.name;
    d.type = FieldTypeOf(c.type, c.subType, c.scale);
    d.size = (d.type == FieldType::String || d.type == FieldType::FixedChar) ? static_cast<int>(c.length) : 0;
    d.scale = -c.scale;
    d.storage = c.type == SQL_SHORT ? 2 : c.type == SQL_LONG ? 4 : c.type == SQL_INT64 ? 8 : 0;
    d.required = !c.nullable;
    cols.push_back(std::move(d));
  }
  return cols;
}

namespace {

void CloseCursor(fb::Ref<Firebird::IResultSet>& cursor) {
  if (!cursor) return;
  try {
    fb::Call([&](Firebird::ThrowStatusWrapper* st) { cursor->close(st); });
    cursor.detach();
  } catch (const DbError&) {
    cursor.reset();
  }
}

}  // namespace

SqlDataSet::SqlDataSet(QueryStatement& statement) : statement_(statement) { displayName_ = statement.SQL(); }

SqlDataSet::~SqlDataSet() { CloseCursor(cursor_); }

void SqlDataSet::Open() {
  if (Active()) return;
  displayName_ = statement_.SQL();
  tra_ = statement_.Provider().ReadTransaction();
  stmt_ = &statement_.Bind(tra_);
  if (columnsOf_ != statement_.Preparations()) {
    SetColumns(ColumnDefsOf(stmt_->output()));
    columnsOf_ = statement_.Preparations();
  }
  row_.assign(stmt_->output().count(), Value());
  fetched_ = 0;
  if (statement_.SingleRow() && stmt_->type() == isc_info_sql_stmt_select) {
    bool found = false;
    try {
      found = stmt_->ExecuteSingleRow(tra_);
    } catch (const DbError& e) {
      if (!e.HasCode(isc_sing_select_err)) throw;
      // More than one row: the cursor gives the first, as without the hint.
      cursor_ = stmt_->OpenCursor(tra_);
      SetState(State::Browse);
      FetchRow();
      return;
    }
    SetState(State::Browse);
    TakeRow(found);
    return;
  }
  cursor_ = stmt_->OpenCursor(tra_);
  SetState(State::Browse);
  FetchRow();
}

void SqlDataSet::TakeRow(bool found) {
  if (found) {
    Firebird::IAttachment* att = statement_.Provider().Attachment().get();
    for (unsigned i = 0; i < stmt_->output().count(); ++i) row_[i] = stmt_->output().Get(i, att, tra_);
    eof_ = false;
    ++fetched_;
  } else {
    eof_ = true;
    for (auto& v : row_) v = Value();
  }
}

void SqlDataSet::FetchRow() {
  // Without a cursor (a single row taken at the open) the row was the last.
  TakeRow(cursor_ && fb::FetchNext(cursor_.get(), stmt_->output()));
}

void SqlDataSet::Close() {
  CloseCursor(cursor_);
  if (Active()) statement_.Unprepare();
  stmt_ = nullptr;
  eof_ = true;
  SetState(State::Inactive);
}

void SqlDataSet::Next() {
  if (!Active()) throw Error("Datenmenge ist geschlossen: " + displayName_);
  if (!eof_) FetchRow();
}

void SqlDataSet::First() {
  if (!Active()) throw Error("Datenmenge ist geschlossen: " + displayName_);
  if (fetched_ > 1) throw Error("Die Datenmenge kann nur vorwärts gelesen werden: " + displayName_);
}

int SqlDataSet::RecordCount() const {
  throw Error("Die Datenmenge kann nur vorwärts gelesen werden: " + displayName_);
}

// ---------------------------------------------------------------- queries

std::string TableOfSelect(const std::string& sql) {
  const std::string upper = UpperIso8859_1(sql);
  size_t pos = 0;
  while ((pos = upper.find("FROM", pos)) != std::string::npos) {
    const bool startOk = pos == 0 || !std::isalnum(static_cast<unsigned char>(upper[pos - 1]));
    const size_t after = pos + 4;
    if (startOk && after < upper.size() && std::isspace(static_cast<unsigned char>(upper[after]))) {
      size_t b = after;
      while (b < upper.size() && std::isspace(static_cast<unsigned char>(upper[b]))) ++b;
      size_t e = b;
      while (e < upper.size() && (std::isalnum(static_cast<unsigned char>(upper[e])) || upper[e] == '_' || upper[e] == '$'))
        ++e;
      return upper.substr(b, e - b);
    }
    pos = after;
  }
  return {};
}

TRQDBQuery::~TRQDBQuery() = default;

void TRQDBQuery::SetSQL(const std::string& sql) {
  if (GetDataSet().Active()) GetDataSet().Close();
  statement_.SetSQL(sql);
}

uint64_t TRQDBQuery::ExecuteStatement() {
  uint64_t affected = 0;
  Provider().InWriteTransaction([&](Firebird::ITransaction* tra) {
    try {
      affected = statement_.Bind(tra).Execute(tra);
    } catch (...) {
      statement_.Unprepare();
      throw;
    }
    statement_.Unprepare();
  });
  return affected;
}

TRQDBDBXQuery::TRQDBDBXQuery(TRQDBProvider& provider, const std::string& sql, bool editable)
    : TRQDBQuery(provider, sql) {
  if (editable)
    client_ = std::make_unique<TRQClientDataSet>(provider, TableOfSelect(sql), &statement_);
  else
    sqlDataSet_ = std::make_unique<SqlDataSet>(statement_);
}

TRQDBDBXQuery::~TRQDBDBXQuery() = default;

DataSet& TRQDBDBXQuery::GetDataSet() {
  if (client_) return *client_;
  return *sqlDataSet_;
}

int TRQDBDBXQuery::ExecSQL() { return static_cast<int>(ExecuteStatement()); }

void TRQDBDBXQuery::ApplyUpdates() {
  if (client_) client_->ApplyUpdates();
}

TRQDBIBOQuery::TRQDBIBOQuery(TRQDBProvider& provider, const std::string& sql, bool /*editable: always*/)
    : TRQDBQuery(provider, sql),
      client_(std::make_unique<TRQClientDataSet>(provider, TableOfSelect(sql), &statement_)) {}

TRQDBIBOQuery::~TRQDBIBOQuery() = default;

DataSet& TRQDBIBOQuery::GetDataSet() { return *client_; }

int TRQDBIBOQuery::ExecSQL() {
  ExecuteStatement();
  return 1;
}

void TRQDBIBOQuery::ApplyUpdates() { client_->ApplyUpdates(); }

}  // namespace nv
