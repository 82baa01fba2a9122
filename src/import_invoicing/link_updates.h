#pragma once
// Key columns that a second pass sets on rows written before (a document's
// origin, an address's second address, an article's last purchase order).
// Such a pass needs no row read back: each change is an UPDATE by LFDNR of
// the columns it found, collected and written several at a time in the
// running transaction. A row whose columns already hold the values is not
// changed and not counted; a row that is not there changes nothing; a row
// the database refuses is logged by itself and the others are written.
//
// The rows go to the server as EXECUTE BLOCKs of many UPDATEs, each in a
// block of its own that catches its error (the server then undoes that row
// alone), and the block answers with one letter per row: changed, unchanged
// or failed. A failed row is sent again by itself, where its error is the
// refusal logged.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/fb_client.h"

namespace nv {

class TRQDBProvider;

class LinkUpdates {
 public:
  // `columns`: the integer columns of `table` a pass may set.
  LinkUpdates(TRQDBProvider& provider, std::string table, std::vector<std::string> columns);
  ~LinkUpdates();

  // One row's change: per column of the constructor a value, or none where
  // the column stays as it is; `described` names the row in the reject log
  // (its number and kind) beside its LFDNR. A row without any value is left out.
  void Add(int64_t lfdnr, const std::vector<std::optional<int64_t>>& values,
           std::vector<std::pair<std::string, std::string>> described = {});
  size_t Pending() const { return rows_.size(); }

  // Writes the collected rows (in the running transaction, or in one of its
  // own) and tells the provider's reject sink the changed and the refused
  // rows; returns the rows changed.
  int Flush();

 private:
  struct Row {
    int64_t lfdnr = 0;
    std::vector<std::optional<int64_t>> values;
    std::vector<std::pair<std::string, std::string>> described;
  };
  fb::Statement& StatementFor(unsigned mask, Firebird::ITransaction* tra);
  bool Apply(const Row& row, Firebird::ITransaction* tra);
  // Rows `first` .. `first + count` as blocks; returns the rows changed.
  int ApplyBlocks(size_t first, size_t count, Firebird::ITransaction* tra);
  // One row by itself: the database's refusal is logged.
  int ApplyOne(const Row& row, Firebird::ITransaction* tra);
  fb::Statement* BlockFor(size_t rows, Firebird::ITransaction* tra);
  std::string BlockSql(size_t rows) const;
  size_t MaxBlockRows() const;
  void ReportRefusal(const Row& row, const std::string& message);

  TRQDBProvider& provider_;
  std::string table_;
  std::vector<std::string> columns_;
  std::vector<Row> rows_;
  // One prepared UPDATE per set of columns a row sets.
  std::map<unsigned, std::unique_ptr<fb::Statement>> statements_;
  // Prepared blocks by their row count; a count the server would not
  // prepare is not asked for again.
  std::map<size_t, std::unique_ptr<fb::Statement>> blocks_;
  size_t blockLimit_ = 0;  // 0 until the first block
};

// The LFDNR values of a table's rows (`where` a condition of the program's
// own, may be empty), sorted: a pass asks it whether a row was written.
class WrittenKeys {
 public:
  WrittenKeys(TRQDBProvider& provider, const std::string& table, const std::string& where = {});
  bool Contains(int64_t lfdnr) const;
  size_t Size() const { return keys_.size(); }

 private:
  std::vector<int32_t> keys_;
};

}  // namespace nv
