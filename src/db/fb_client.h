#pragma once
// A thin layer over Firebird's OO API (libfbclient): reference holders, error
// translation, attachments, transactions, prepared statements and message
// buffers that read and write nv::Value. Everything above it speaks Value.
#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <vector>

#include "db/db_error.h"
#include "db/value.h"

namespace nv::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Turns a failed status into nv::DbError with the database's own text.
[[noreturn]] void RaiseStatus(const Firebird::IStatus* status);

// Runs f(status) with a throwing status wrapper; Firebird errors leave as DbError.
template <class F>
decltype(auto) Call(F&& f) {
  Firebird::ThrowStatusWrapper status(Master()->getStatus());
  struct Disposer {
    Firebird::ThrowStatusWrapper& s;
    ~Disposer() { s.dispose(); }
  } disposer{status};
  try {
    return f(&status);
  } catch (const Firebird::FbException& e) {
    RaiseStatus(e.getStatus());
  }
}

// Owns one reference of a reference-counted interface.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~Ref() { reset(); }
  void reset(T* p = nullptr) {
    if (p_) {
      // Reference-counted interfaces are released, disposable ones disposed.
      if constexpr (requires(T* t) { t->release(); })
        p_->release();
      else
        p_->dispose();
    }
    p_ = p;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_ = nullptr;
};

struct AttachParams {
  std::string database;  // "server:path" or a bare path (embedded)
  std::string user;
  std::string password;
  std::string role;
  std::string charset = "ISO8859_1";
  int dialect = 3;
  // Only when creating a scratch database of the project's own (benchmarks):
  // made with asynchronous writes. Never used on attaching, since Firebird
  // stores the setting in the database.
  bool createWithAsyncWrites = false;
};

// "host:path" or "host/port:path" -> {"host", "path"}; a bare path (or a
// Windows drive "C:...") -> {"", path}: the engine inside this process.
std::pair<std::string, std::string> SplitServerAndFile(const std::string& database);

// One attachment. Holds no transaction of its own.
class Attachment {
 public:
  static std::unique_ptr<Attachment> Attach(const AttachParams& p);
  // Creates a new database (page size 8192, default character set ISO8859_1).
  static std::unique_ptr<Attachment> Create(const AttachParams& p);
  ~Attachment();

  Firebird::IAttachment* get() const { return att_.get(); }
  int dialect() const { return dialect_; }
  // True when the database is reached through a server ("server:path"),
  // where every call is a round trip; false for the embedded engine.
  bool Remote() const { return remote_; }
  // Whether many executions of one statement go as blocks. Over a server a
  // block saves a round trip per execution. In-process there is none to save,
  // while every block shape costs a prepare and the engine's room for its
  // whole message, so executions go one at a time through the prepared
  // statement; tests switch blocks on to exercise their path without a server.
  bool SendsBlocks() const { return remote_ || blocksInProcess_; }
  void SetBlocksInProcess(bool on) { blocksInProcess_ = on; }
  void Detach();
  // Drops the database and ends the attachment.
  void Drop();

  // Read committed, record version, wait; read-only when asked.
  Ref<Firebird::ITransaction> StartTransaction(bool readOnly = false);

  // Runs a text without parameters and without result (DDL, SET GENERATOR).
  void ExecuteImmediate(Firebird::ITransaction* tra, const std::string& sql);

 private:
  Ref<Firebird::IAttachment> att_;
  int dialect_ = 3;
  bool remote_ = false;
  bool blocksInProcess_ = false;
};

// Column or parameter description taken from message metadata.
struct ColumnInfo {
  std::string name;      // field name (or alias for computed columns)
  std::string relation;  // table it comes from, empty for expressions
  unsigned type = 0;     // SQL_* without the null flag
  int subType = 0;
  unsigned length = 0;   // bytes in the message (characters for ISO8859_1 text)
  int scale = 0;
  bool nullable = true;
  unsigned charSet = 0;  // Firebird's character set id of text and text blobs
};

// A buffer laid out after one message's metadata, with typed access.
class MessageBuffer {
 public:
  MessageBuffer() = default;
  explicit MessageBuffer(Firebird::IMessageMetadata* meta);

  Firebird::IMessageMetadata* meta() const { return meta_.get(); }
  unsigned char* data() { return buffer_.data(); }
  unsigned count() const { return static_cast<unsigned>(columns_.size()); }
  const ColumnInfo& column(unsigned i) const { return columns_[i]; }

  void SetNull(unsigned i);
  // Converts v to the column's type; blobs are written through att/tra.
  void Set(unsigned i, const Value& v, Firebird::IAttachment* att, Firebird::ITransaction* tra);
  bool IsNull(unsigned i) const;
  // CHAR values come back right-trimmed; blobs are read whole through att/tra.
  Value Get(unsigned i, Firebird::IAttachment* att, Firebird::ITransaction* tra) const;

 private:
  struct Slot {
    unsigned offset = 0;
    unsigned nullOffset = 0;
  };
  Ref<Firebird::IMessageMetadata> meta_;
  std::vector<ColumnInfo> columns_;
  std::vector<Slot> slots_;
  std::vector<unsigned char> buffer_;
};

// A text longer than parameter `c` is refused (DbError, string truncation, in
// the database's own wording), since the message buffer cannot hold it.
void RequireFitsParameter(const ColumnInfo& c, const Value& v);

// A prepared statement with its input and output buffers.
class Statement {
 public:
  Statement(Attachment& att, Firebird::ITransaction* tra, const std::string& sql);
  ~Statement();

  MessageBuffer& input() { return in_; }
  MessageBuffer& output() { return out_; }
  bool HasCursor() const { return hasCursor_; }
  unsigned type() const { return type_; }

  // Executes a statement without cursor (or a singleton EXECUTE PROCEDURE);
  // returns the affected rows of INSERT/UPDATE/DELETE, else 0.
  uint64_t Execute(Firebird::ITransaction* tra, bool countRows = true);
  Ref<Firebird::IResultSet> OpenCursor(Firebird::ITransaction* tra);
  // Runs a SELECT that finds at most one row as one execution that brings
  // the row into output() (one round trip instead of a cursor and a fetch).
  // Returns false when it finds none; more than one raises DbError
  // ("multiple rows in singleton select").
  bool ExecuteSingleRow(Firebird::ITransaction* tra);
  Firebird::IStatement* get() const { return stmt_.get(); }
  Attachment& attachment() const { return att_; }

 private:
  Attachment& att_;
  Ref<Firebird::IStatement> stmt_;
  MessageBuffer in_;
  MessageBuffer out_;
  bool hasCursor_ = false;
  unsigned type_ = 0;
};

// Fetches the next row into `out`; false at the end.
bool FetchNext(Firebird::IResultSet* rs, MessageBuffer& out);

// Calls of this process that go to the server on a remote connection:
// statement preparations and executions, cursor opens, the first fetch of
// each cursor (later rows arrive in prefetched batches), transaction starts
// and ends. Counted for the benchmarks' round trips per written row.
uint64_t ServerCalls();
void CountServerCall();

// Gives the calls counted since the previous attribution to `step` (the
// import's counter lines call it as they count, numbered by their panel), so
// a benchmark can show where the calls go. Other numbers (a negative one:
// between counted lines) collect in a bucket of their own, ServerCallsOf(-1).
constexpr int kCallSteps = 128;
void AttributeServerCalls(int step);
uint64_t ServerCallsOf(int step);

// ISC_DATE/ISC_TIME conversions (days since 1858-11-17, 1/10000 s).
int IscDateFromDateTime(TDateTime v);
unsigned IscTimeFromDateTime(TDateTime v);
TDateTime DateTimeFromIsc(int date, unsigned time);

}  // namespace nv::fb
