#pragma once
// TRQClientDataSet: rows held in memory with a local change log, written to
// one table of the target database by ApplyUpdates. It serves editable
// queries and the pending rows of the import steps (a table opened by name
// with its column layout, rows appended, posted, applied, emptied).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/data_set.h"
#include "db/fb_client.h"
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
  };

  void LoadLayout();
  void Fill();
  void RequireBrowse(const char* what) const;
  std::vector<int> KeyColumns();
  fb::Statement& StatementFor(std::map<std::string, std::unique_ptr<fb::Statement>>& cache,
                              const std::string& signature, const std::string& sql,
                              Firebird::ITransaction* tra);
  void ApplyRow(const Row& row, Firebird::ITransaction* tra);
  void ApplyDelete(const Row& row, Firebird::ITransaction* tra);
  void ReportRefusal(const Row& row, const std::string& message);

  TRQDBProvider& provider_;
  std::string table_;
  std::unique_ptr<QueryStatement> ownedSource_;
  QueryStatement* source_;
  std::vector<Row> rows_;
  std::vector<Row> deleted_;
  size_t current_ = 0;
  Row buffer_;          // the row being edited or inserted
  bool appending_ = false;
  std::vector<Value> nullRow_;
  std::vector<std::string> keyFields_;
  std::map<std::string, std::unique_ptr<fb::Statement>> inserts_;
  std::map<std::string, std::unique_ptr<fb::Statement>> updates_;
  std::unique_ptr<fb::Statement> delete_;
  fb::Statement* lastInsert_ = nullptr;
  std::vector<bool> lastInsertColumns_;
  std::vector<int> setScratch_;
  int rejected_ = 0;
};

}  // namespace nv
