#pragma once
// TRQClientDataSet: rows held in memory with a local change log, written to
// one table of the target database by ApplyUpdates. It serves editable
// queries and the pending rows of the import steps (a table opened by name
// with its column layout, rows appended, posted, applied, emptied).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/data_set.h"
#include "db/fb_client.h"
#include "db/statement_batch.h"
#include "platform/error.h"

namespace nv {

class TRQDBProvider;

// A row to change that is gone or was changed by someone else meanwhile.
class ERowChanged : public Error {
 public:
  using Error::Error;
};
class QueryStatement;

class TRQClientDataSet : public DataSet {
 public:
  // `table` is where ApplyUpdates writes; `source` (optional) is the
  // statement whose rows Open fetches. Without a source Open only reads
  // the table's column layout and holds no rows.
  TRQClientDataSet(TRQDBProvider& provider, std::string table, QueryStatement* source = nullptr);
  // The same with a statement the dataset owns.
  TRQClientDataSet(TRQDBProvider& provider, std::string table, std::unique_ptr<QueryStatement> source);
  ~TRQClientDataSet() override;

  void Open() override;
  void Close() override;
  bool Eof() const override;
  void Next() override;
  void First() override;
  int RecordCount() const override { return static_cast<int>(rows_.size()); }

  void Append() override;
  void Insert() override;
  void Edit() override;
  void Post() override;
  void Cancel() override;
  void Delete() override;

  const std::string& TableName() const { return table_; }
  // Pending inserts, changes and deletions.
  int ChangeCount() const;
  // Writes the pending changes in one transaction (the running one, or one of
  // its own). A row the database refuses is reported to the provider's reject
  // sink with its values and message and counted; the other rows are written.
  // Returns the number of refused rows of this call.
  int ApplyUpdates();
  // Forgets the change log, keeping the rows as they are now.
  void MergeChangeLog();
  // Drops every row and the change log.
  void EmptyDataSet();
  // Refused rows over the dataset's life.
  int RejectedCount() const { return rejected_; }
  // Columns that identify a row for changes and deletions (default: the
  // table's primary key, else LFDNR).
  void SetKeyFields(std::vector<std::string> keys) { keyFields_ = std::move(keys); }
  // Gives, when a row is posted, the old record's key the row came from
  // (windows-1252); a refused row is reported with it, since its new key
  // tells the administrator nothing.
  void SetRowKeySource(std::function<std::string()> source) { rowKeySource_ = std::move(source); }

 protected:
  const Value& CurrentValue(int i) const override;
  void StoreValue(int i, Value v) override;

 private:
  enum class Change { None, Inserted, Modified };
  struct Row {
    std::vector<Value> values;
    std::vector<Value> original;   // before the first change, for modified rows
    std::vector<bool> assigned;    // columns set since insertion
    Change change = Change::None;
    std::string sourceKey;         // the old record's key, when known
  };

  enum class Kind { Insert, Update, Delete };
  // A row in the batch being filled, with what is done to it.
  struct Queued {
    const Row* row;
    Kind kind;
  };

  void LoadLayout();
  void Fill();
  // The layout with the declared precision of the table's NUMERIC/DECIMAL
  // columns, which the statement's own description does not carry.
  std::vector<ColumnDef> WithDeclaredPrecision(std::vector<ColumnDef> columns);
  void RequireBrowse(const char* what) const;
  std::vector<int> KeyColumns();
  StatementBatch& BatchFor(std::map<std::string, std::unique_ptr<StatementBatch>>& cache,
                           const std::string& signature, const std::string& sql, StatementBatch::Check check);
  void QueueRow(const Row& row, Firebird::ITransaction* tra);
  void QueueDelete(const Row& row, Firebird::ITransaction* tra);
  void Queue(StatementBatch& batch, const Row& row, Kind kind, std::vector<Value> params,
             Firebird::ITransaction* tra);
  void SendQueued(Firebird::ITransaction* tra);
  void ReportRefusal(const Row& row, const std::string& message);

  TRQDBProvider& provider_;
  std::string table_;
  std::function<std::string()> rowKeySource_;
  std::unique_ptr<QueryStatement> ownedSource_;
  QueryStatement* source_;
  std::vector<Row> rows_;
  std::vector<Row> deleted_;
  size_t current_ = 0;
  Row buffer_;          // the row being edited or inserted
  bool appending_ = false;
  std::vector<Value> nullRow_;
  uint64_t columnsOf_ = 0;  // the source's preparation the columns were built from
  std::vector<std::string> keyFields_;
  // Prepared statements with their block shapes, by the columns they set.
  std::map<std::string, std::unique_ptr<StatementBatch>> inserts_;
  std::map<std::string, std::unique_ptr<StatementBatch>> updates_;
  std::unique_ptr<StatementBatch> delete_;
  StatementBatch* lastInsert_ = nullptr;
  std::vector<bool> lastInsertColumns_;
  // Per column: named in every INSERT of a table opened by its layout (with
  // NULL when unassigned), since leaving it out would insert NULL anyway;
  // the rows then share one statement whichever of them they assign.
  std::vector<bool> alwaysNamed_;
  bool alwaysNamedKnown_ = false;
  std::vector<bool> namedScratch_;
  std::vector<int> setScratch_;
  // During ApplyUpdates: the batch being filled, its rows, the counts.
  StatementBatch* filling_ = nullptr;
  std::vector<Queued> queued_;
  int applyRefused_ = 0;
  int applyInserted_ = 0;
  int applyUpdated_ = 0;
  int rejected_ = 0;
};

}  // namespace nv
