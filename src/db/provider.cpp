#include "db/provider.h"

#include <atomic>
#include <cstdlib>

#include "db/query.h"
#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {
namespace {

std::atomic<uint64_t> writeCommits{0};

void CountWriteCommit() { writeCommits.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

uint64_t TRQDBProvider::WriteCommits() { return writeCommits.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------- TParamList

std::string TParamList::Values(std::string_view name) const {
  const std::string key = UpperIso8859_1(name);
  for (const auto& [n, v] : items_)
    if (UpperIso8859_1(n) == key) return v;
  return {};
}

bool TParamList::Has(std::string_view name) const {
  const std::string key = UpperIso8859_1(name);
  for (const auto& [n, v] : items_)
    if (UpperIso8859_1(n) == key) return true;
  return false;
}

void TParamList::SetValue(std::string_view name, std::string value) {
  const std::string key = UpperIso8859_1(name);
  for (auto& [n, v] : items_) {
    if (UpperIso8859_1(n) == key) {
      v = std::move(value);
      return;
    }
  }
  items_.emplace_back(std::string(name), std::move(value));
}

std::string CombineServerAndDatabase(const std::string& server, const std::string& database) {
  return server.empty() ? database : server + ":" + database;
}

// ---------------------------------------------------------------- TRQDBProvider

TRQDBProvider::~TRQDBProvider() {
  try {
    Close();
  } catch (const std::exception&) {
    // nobody to tell at teardown
  }
}

bool TRQDBProvider::Connected() const { return att_ != nullptr; }
bool TRQDBProvider::InTransaction() const { return static_cast<bool>(transaction_); }

void TRQDBProvider::Open() {
  if (att_) return;
  att_ = fb::Attachment::Attach(ConnectionParams());
}

void TRQDBProvider::EndReadTransaction() {
  if (!readTransaction_) return;
  fb::CountServerCall();
  fb::Call([&](Firebird::ThrowStatusWrapper* st) { readTransaction_->commit(st); });
  readTransaction_.detach();
}

void TRQDBProvider::Close() {
  if (!att_) return;
  if (transaction_) {
    try {
      fb::CountServerCall();
      fb::Call([&](Firebird::ThrowStatusWrapper* st) { transaction_->rollback(st); });
      transaction_.detach();
    } catch (const DbError&) {
      transaction_.reset();
    }
  }
  try {
    EndReadTransaction();
  } catch (const DbError&) {
    readTransaction_.reset();
  }
  txStart_.reset();
  primaryKeys_.clear();
  columnsWithoutDefault_.clear();
  auto att = std::move(att_);
  att->Detach();
}

fb::Attachment& TRQDBProvider::Attachment() {
  if (!att_) Open();
  return *att_;
}

void TRQDBProvider::StartTransaction() {
  if (OnStartTransaction) OnStartTransaction(*this);
  // A refused second transaction leaves the running one's start time alone.
  if (transaction_) throw Error("Es läuft bereits eine Transaktion");
  transaction_ = Attachment().StartTransaction(false);
  txStart_ = std::chrono::system_clock::now();
  wroteInTransaction_ = false;
}

void TRQDBProvider::Commit() {
  if (OnCommit) OnCommit(*this);
  txStart_.reset();
  if (!transaction_) return;
  fb::CountServerCall();
  fb::Call([&](Firebird::ThrowStatusWrapper* st) { transaction_->commit(st); });
  transaction_.detach();
  CountWriteCommit();
}

void TRQDBProvider::Rollback() {
  if (OnRollback) OnRollback(*this);
  txStart_.reset();
  if (!transaction_) return;
  try {
    fb::CountServerCall();
    fb::Call([&](Firebird::ThrowStatusWrapper* st) { transaction_->rollback(st); });
    transaction_.detach();
  } catch (...) {
    transaction_.reset();
    throw;
  }
}

Firebird::ITransaction* TRQDBProvider::ReadTransaction() {
  if (transaction_) return transaction_.get();
  if (!readTransaction_) readTransaction_ = Attachment().StartTransaction(true);
  return readTransaction_.get();
}

void TRQDBProvider::InOwnTransaction(const std::function<void(Firebird::ITransaction*)>& work) {
  fb::Ref<Firebird::ITransaction> tra = Attachment().StartTransaction(false);
  try {
    work(tra.get());
    fb::CountServerCall();
    fb::Call([&](Firebird::ThrowStatusWrapper* st) { tra->commit(st); });
    tra.detach();
    CountWriteCommit();
  } catch (...) {
    try {
      fb::CountServerCall();
      fb::Call([&](Firebird::ThrowStatusWrapper* st) { tra->rollback(st); });
      tra.detach();
    } catch (const DbError&) {
    }
    throw;
  }
}

void TRQDBProvider::InWriteTransaction(const std::function<void(Firebird::ITransaction*)>& work) {
  if (transaction_) {
    wroteInTransaction_ = true;
    work(transaction_.get());
    return;
  }
  InOwnTransaction(work);
}

void TRQDBProvider::ExecuteDirect(const std::string& sql) {
  InWriteTransaction([&](Firebird::ITransaction* tra) { Attachment().ExecuteImmediate(tra, sql); });
}

void TRQDBProvider::ExecSQL(const std::string& sql) {
  const bool wasRunning = InTransaction();
  if (!wasRunning) StartTransaction();
  try {
    ExecuteDirect(sql);
    if (!wasRunning) Commit();
  } catch (...) {
    if (!wasRunning && InTransaction()) {
      try {
        Rollback();
      } catch (const std::exception&) {
        // the statement's error is the one to report
      }
    }
    throw;
  }
}

std::unique_ptr<TRQDBQuery> TRQDBProvider::CreateQuery(const std::string& sql, bool editable) {
  return MakeQuery(sql, editable);
}

std::unique_ptr<TRQDBQuery> TRQDBProvider::CreateQueryFmt(std::string_view format,
                                                          std::initializer_list<FormatArg> args, bool editable) {
  return CreateQuery(Format(format, args), editable);
}

namespace {

using ColumnLists = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The column names a catalogue query gives for a table, asked once per
// table and connection.
const std::vector<std::string>& ColumnsOf(TRQDBProvider& provider, ColumnLists& known, const std::string& table,
                                          const char* sql) {
  const std::string name = UpperIso8859_1(table);
  for (const auto& [t, columns] : known)
    if (t == name) return columns;
  std::vector<std::string> columns;
  Firebird::ITransaction* tra = provider.ReadTransaction();
  fb::Statement stmt(provider.Attachment(), tra, sql);
  stmt.input().Set(0, Value::Text(name), provider.Attachment().get(), tra);
  auto cursor = stmt.OpenCursor(tra);
  while (fb::FetchNext(cursor.get(), stmt.output()))
    columns.push_back(stmt.output().Get(0, provider.Attachment().get(), tra).AsString());
  fb::Call([&](Firebird::ThrowStatusWrapper* st) { cursor->close(st); });
  cursor.detach();
  known.emplace_back(name, std::move(columns));
  return known.back().second;
}

}  // namespace

const std::vector<std::string>& TRQDBProvider::PrimaryKeyOf(const std::string& table) {
  return ColumnsOf(*this, primaryKeys_, table,
                   "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                   "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                   "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                   "ORDER BY S.RDB$FIELD_POSITION");
}

const std::vector<std::string>& TRQDBProvider::ColumnsWithoutDefaultOf(const std::string& table) {
  return ColumnsOf(*this, columnsWithoutDefault_, table,
                   "SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                   "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                   "WHERE RF.RDB$RELATION_NAME = ? AND R.RDB$VIEW_BLR IS NULL "
                   "AND RF.RDB$DEFAULT_VALUE IS NULL AND F.RDB$DEFAULT_VALUE IS NULL "
                   "AND F.RDB$COMPUTED_BLR IS NULL AND RF.RDB$IDENTITY_TYPE IS NULL");
}

const std::vector<std::string>& TRQDBProvider::DeclaredPrecisionsOf(const std::string& table) {
  return ColumnsOf(*this, declaredPrecisions_, table,
                   "SELECT TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_PRECISION FROM RDB$RELATION_FIELDS RF "
                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                   "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$FIELD_SUB_TYPE IN (1, 2) "
                   "AND F.RDB$FIELD_TYPE IN (7, 8, 16) AND F.RDB$FIELD_PRECISION > 0");
}

void TRQDBProvider::CopyBaseSettingsTo(TRQDBProvider& other) const {
  other.dbaseType_ = dbaseType_;
  other.isolation_ = isolation_;
  other.database_ = database_;
  other.server_ = server_;
  other.rejectSink_ = rejectSink_;
}

// ---------------------------------------------------------------- dbExpress variant

TRQDBDBXProvider::TRQDBDBXProvider() = default;

void TRQDBDBXProvider::RebuildDatabaseParam() {
  if (DBaseType() == TDBaseType::dbtMySQL) return;
  connection_.Params.SetValue("Database", CombineServerAndDatabase(server_, database_));
}

void TRQDBDBXProvider::SetDatabase(const std::string& database) {
  database_ = database;
  if (DBaseType() == TDBaseType::dbtMySQL)
    connection_.Params.SetValue("Database", database);
  else
    RebuildDatabaseParam();
}

void TRQDBDBXProvider::SetServer(const std::string& server) {
  server_ = server;
  if (DBaseType() == TDBaseType::dbtMySQL)
    connection_.Params.SetValue("HostName", server);
  else
    RebuildDatabaseParam();
}

fb::AttachParams TRQDBDBXProvider::ConnectionParams() const {
  fb::AttachParams p;
  p.database = connection_.Params.Values("Database");
  p.user = connection_.Params.Values("User_Name");
  p.password = connection_.Params.Values("Password");
  p.role = connection_.Params.Values("RoleName");
  const std::string charset = connection_.Params.Values("ServerCharSet");
  if (!charset.empty()) p.charset = charset;
  const std::string dialect = connection_.Params.Values("SQLDialect");
  if (!dialect.empty()) p.dialect = std::atoi(dialect.c_str());
  return p;
}

std::unique_ptr<TRQDBProvider> TRQDBDBXProvider::Clone() const {
  auto copy = std::make_unique<TRQDBDBXProvider>();
  CopyBaseSettingsTo(*copy);
  copy->connection_ = connection_;
  return copy;
}

std::unique_ptr<TRQDBQuery> TRQDBDBXProvider::MakeQuery(const std::string& sql, bool editable) {
  return std::make_unique<TRQDBDBXQuery>(*this, sql, editable);
}

// ---------------------------------------------------------------- IBObjects variant

TRQDBIBOProvider::TRQDBIBOProvider() = default;

void TRQDBIBOProvider::RebuildDatabaseName() {
  database_obj_.DatabaseName = CombineServerAndDatabase(server_, database_);
  database_obj_.Server = server_;
}

void TRQDBIBOProvider::SetDatabase(const std::string& database) {
  database_ = database;
  RebuildDatabaseName();
}

void TRQDBIBOProvider::SetServer(const std::string& server) {
  server_ = server;
  RebuildDatabaseName();
}

fb::AttachParams TRQDBIBOProvider::ConnectionParams() const {
  fb::AttachParams p;
  p.database = database_obj_.DatabaseName;
  p.user = database_obj_.Username;
  p.password = database_obj_.Password;
  p.role = database_obj_.SQLRole;
  if (!database_obj_.CharSet.empty()) p.charset = database_obj_.CharSet;
  p.dialect = database_obj_.SQLDialect;
  return p;
}

std::unique_ptr<TRQDBProvider> TRQDBIBOProvider::Clone() const {
  auto copy = std::make_unique<TRQDBIBOProvider>();
  CopyBaseSettingsTo(*copy);
  copy->database_obj_ = database_obj_;
  return copy;
}

std::unique_ptr<TRQDBQuery> TRQDBIBOProvider::MakeQuery(const std::string& sql, bool editable) {
  return std::make_unique<TRQDBIBOQuery>(*this, sql, editable);
}

}  // namespace nv
