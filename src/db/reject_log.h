#pragma once
// Rows the database refused while pending rows were applied. The other rows
// of the batch are written; each refused row is reported here with every
// column value and the database's message, and counted.
#include <fstream>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nv {

struct RejectedRow {
  std::string table;
  // Column names and values as text (windows-1252), in column order.
  std::vector<std::pair<std::string, std::string>> columns;
  std::string message;  // the database's own text (UTF-8)
  // The old record's key the row came from (windows-1252); empty: unknown,
  // the row's own key and number columns name it.
  std::string key;
};

class RejectSink {
 public:
  virtual ~RejectSink() = default;
  virtual void Rejected(const RejectedRow& row) = 0;
  // Rows of a table the database took in one apply.
  virtual void Written(const std::string& /*table*/, int /*rows*/) {}
  // The same, told apart: new rows and changed rows of one apply.
  // `committed` is false while they wait for the commit of the running
  // transaction (they are not in the database before it).
  virtual void Applied(const std::string& table, int inserted, int updated, bool /*committed*/) {
    if (inserted + updated > 0) Written(table, inserted + updated);
  }
};

// Counts refusals per table and appends each to a text file (windows-1252,
// CR LF) made on the first refusal: one line naming the table, the key
// (LFDNR) and old number where the row has them, and the message, then one
// line per column.
class RejectLogFile : public RejectSink {
 public:
  explicit RejectLogFile(std::string path) : path_(std::move(path)) {}
  void Rejected(const RejectedRow& row) override;
  void Written(const std::string& table, int rows) override;

  const std::string& path() const { return path_; }
  int Total() const;
  const std::map<std::string, int>& PerTable() const { return perTable_; }
  const std::map<std::string, int64_t>& WrittenPerTable() const { return written_; }

 private:
  std::string path_;
  std::map<std::string, int> perTable_;
  std::map<std::string, int64_t> written_;
  mutable std::mutex mutex_;
};

// "LFDNR=17, NR=   10042" from the key and number columns of a row; with the
// old record's key known, "A 10001;4, LFDNR=17".
std::string DescribeRowKey(const RejectedRow& row);

}  // namespace nv
