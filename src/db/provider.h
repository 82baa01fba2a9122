#pragma once
// The provider family through which every statement reaches the target
// database. One Firebird client serves both variants: the dbExpress-style
// provider of the invoicing import and the IBObjects-style provider of the
// mail import; they differ where the old libraries differed (parameter
// parsing in ExecuteDirect, ExecSQL's result, editable datasets).
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/fb_client.h"
#include "platform/delphi_format.h"

namespace nv {

class TRQDBQuery;
class RejectSink;

enum class TDBaseType { dbtFirebird, dbtInterbase, dbtMySQL };
enum class TTransIsolationLevel { xilREADCOMMITTED, xilREPEATABLEREAD, xilDIRTYREAD, xilCUSTOM };

// A "Name=Value" list whose names compare without regard to case, as the
// connection parameter lists of the old platform.
class TParamList {
 public:
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, std::string value);
  bool Has(std::string_view name) const;
  void Clear() { items_.clear(); }
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

class TRQDBProvider {
 public:
  using NotifyEvent = std::function<void(TRQDBProvider&)>;
  using SQLExecNotify = std::function<void(TRQDBProvider&, const std::string&)>;

  virtual ~TRQDBProvider();

  TDBaseType DBaseType() const { return dbaseType_; }
  virtual void SetDBaseType(TDBaseType t) { dbaseType_ = t; }
  TTransIsolationLevel IsolationLevel() const { return isolation_; }
  void SetIsolationLevel(TTransIsolationLevel l) { isolation_ = l; }

  NotifyEvent OnStartTransaction;
  NotifyEvent OnCommit;
  NotifyEvent OnRollback;
  SQLExecNotify OnSQLExec;  // kept for callers; no operation raises it

  virtual bool Connected() const;
  const std::string& Database() const { return database_; }
  const std::string& Server() const { return server_; }
  virtual bool InTransaction() const;
  virtual std::string Password() const = 0;
  virtual std::string RoleName() const = 0;
  virtual std::string UserName() const = 0;

  virtual void SetDatabase(const std::string& database) = 0;
  virtual void SetServer(const std::string& server) = 0;
  virtual void SetPassword(const std::string& password) = 0;
  virtual void SetRoleName(const std::string& role) = 0;
  virtual void SetUserName(const std::string& user) = 0;

  // A new provider of the same variant with the same connection settings.
  virtual std::unique_ptr<TRQDBProvider> Clone() const = 0;

  virtual void Open();
  virtual void Close();
  virtual void StartTransaction();
  virtual void Commit();
  virtual void Rollback();
  // Executes one text without parameters and without result set, in the
  // running transaction or, when none runs, in one of its own.
  virtual void ExecuteDirect(const std::string& sql);

  std::unique_ptr<TRQDBQuery> CreateQuery(const std::string& sql, bool editable = false);
  std::unique_ptr<TRQDBQuery> CreateQueryFmt(std::string_view format, std::initializer_list<FormatArg> args,
                                             bool editable = false);
  // ExecuteDirect inside a transaction of its own unless one is running.
  void ExecSQL(const std::string& sql);

  // When the transaction running now was started (none between transactions).
  std::optional<std::chrono::system_clock::time_point> TransactionStart() const { return txStart_; }

  // Where refused rows of applied pending rows go (not owned; may be none).
  void SetRejectSink(RejectSink* sink) { rejectSink_ = sink; }
  RejectSink* GetRejectSink() const { return rejectSink_; }

  // ---- used by the layer's queries and datasets
  fb::Attachment& Attachment();
  // The running transaction, or a shared read-committed one for reading.
  Firebird::ITransaction* ReadTransaction();
  // Runs work(tra) in the running transaction, or in one of its own that is
  // committed afterwards (rolled back when work raises).
  void InWriteTransaction(const std::function<void(Firebird::ITransaction*)>& work);
  // True when something ran through InWriteTransaction in the running
  // transaction since it started: a commit without it would only cost a
  // (synchronous) write of the transaction's state.
  bool WroteInTransaction() const { return wroteInTransaction_; }
  // Runs work(tra) in a transaction of its own, committed at once, whatever runs.
  void InOwnTransaction(const std::function<void(Firebird::ITransaction*)>& work);
  // Write transactions committed through any provider of this process so
  // far. On a database with forced writes every such commit waits for the
  // disk, so the benchmarks print it beside the rows written.
  static uint64_t WriteCommits();
  // Primary-key columns of a table (cached), upper case; empty when it has none.
  const std::vector<std::string>& PrimaryKeyOf(const std::string& table);
  // Columns of a table (cached; none for a view) that take NULL when an
  // INSERT leaves them out: no default of their own or of their domain, not
  // computed, not an identity. Naming them with NULL inserts the same row.
  const std::vector<std::string>& ColumnsWithoutDefaultOf(const std::string& table);
  // Columns of a table (cached) declared NUMERIC(p,s) or DECIMAL(p,s), each as
  // "NAME p": the database stores more digits than p in such a column, so
  // the declared limit is checked before a value is sent.
  const std::vector<std::string>& DeclaredPrecisionsOf(const std::string& table);
  // The variant's own query class.
  virtual std::unique_ptr<TRQDBQuery> MakeQuery(const std::string& sql, bool editable) = 0;
  // The values Open attaches with (for the services manager, which logs in
  // the same way); the password is among them and is never to be shown.
  fb::AttachParams AttachParameters() const { return ConnectionParams(); }

 protected:
  TRQDBProvider() = default;
  // Connection values the variant hands to Open.
  virtual fb::AttachParams ConnectionParams() const = 0;
  void CopyBaseSettingsTo(TRQDBProvider& other) const;

  std::string database_;
  std::string server_;

 private:
  void EndReadTransaction();

  TDBaseType dbaseType_ = TDBaseType::dbtFirebird;
  TTransIsolationLevel isolation_ = TTransIsolationLevel::xilREADCOMMITTED;
  std::unique_ptr<fb::Attachment> att_;
  fb::Ref<Firebird::ITransaction> transaction_;
  bool wroteInTransaction_ = false;
  fb::Ref<Firebird::ITransaction> readTransaction_;
  std::optional<std::chrono::system_clock::time_point> txStart_;
  std::vector<std::pair<std::string, std::vector<std::string>>> primaryKeys_;
  std::vector<std::pair<std::string, std::vector<std::string>>> columnsWithoutDefault_;
  std::vector<std::pair<std::string, std::vector<std::string>>> declaredPrecisions_;
  RejectSink* rejectSink_ = nullptr;
};

// The connection object of the dbExpress-style variant: a parameter list
// ("Database", "HostName", "User_Name", "Password", "RoleName", and the
// owner's "ServerCharSet", "SQLDialect", "Trim Char") and the driver data the
// owner fills in. The driver names are kept as data only; the Firebird
// client is linked, nothing is loaded by name.
struct TSQLConnection {
  std::string Name = "InternalSQLConnection";
  std::string ConnectionName;
  std::string DriverName;
  std::string LibraryName;
  std::string GetDriverFunc;
  std::string VendorLib;
  bool LoadParamsOnConnect = false;
  bool LoginPrompt = false;
  TParamList Params;
};

class TRQDBDBXProvider : public TRQDBProvider {
 public:
  TRQDBDBXProvider();

  TSQLConnection& SQLConnection() { return connection_; }
  const TSQLConnection& SQLConnection() const { return connection_; }

  std::string Password() const override { return connection_.Params.Values("Password"); }
  std::string RoleName() const override { return connection_.Params.Values("RoleName"); }
  std::string UserName() const override { return connection_.Params.Values("User_Name"); }
  void SetDatabase(const std::string& database) override;
  void SetServer(const std::string& server) override;
  void SetPassword(const std::string& v) override { connection_.Params.SetValue("Password", v); }
  void SetRoleName(const std::string& v) override { connection_.Params.SetValue("RoleName", v); }
  void SetUserName(const std::string& v) override { connection_.Params.SetValue("User_Name", v); }
  std::unique_ptr<TRQDBProvider> Clone() const override;
  std::unique_ptr<TRQDBQuery> MakeQuery(const std::string& sql, bool editable) override;

 protected:
  fb::AttachParams ConnectionParams() const override;

 private:
  void RebuildDatabaseParam();
  TSQLConnection connection_;
};

// The connection object of the IBObjects-style variant.
struct TIBODatabase {
  std::string Name = "InternalIBODatabase";
  std::string CharSet = "ISO8859_1";
  int Protocol = 2;  // TCP/IP
  int SQLDialect = 3;
  std::string Server;
  std::string DatabaseName;
  std::string Username;
  std::string Password;
  std::string SQLRole;
  // Kept as configured; the connection never changes the database's own
  // forced-writes setting, which Firebird stores in the database.
  int ForcedWrites = 1;
};

class TRQDBIBOProvider : public TRQDBProvider {
 public:
  TRQDBIBOProvider();

  TIBODatabase& IBODatabase() { return database_obj_; }
  const TIBODatabase& IBODatabase() const { return database_obj_; }

  std::string Password() const override { return database_obj_.Password; }
  std::string RoleName() const override { return database_obj_.SQLRole; }
  std::string UserName() const override { return database_obj_.Username; }
  void SetDatabase(const std::string& database) override;
  void SetServer(const std::string& server) override;
  void SetPassword(const std::string& v) override { database_obj_.Password = v; }
  void SetRoleName(const std::string& v) override { database_obj_.SQLRole = v; }
  void SetUserName(const std::string& v) override { database_obj_.Username = v; }
  std::unique_ptr<TRQDBProvider> Clone() const override;
  std::unique_ptr<TRQDBQuery> MakeQuery(const std::string& sql, bool editable) override;

 protected:
  fb::AttachParams ConnectionParams() const override;

 private:
  void RebuildDatabaseName();
  TIBODatabase database_obj_;
};

// "server:path", or the bare path when the server is empty.
std::string CombineServerAndDatabase(const std::string& server, const std::string& database);

}  // namespace nv
