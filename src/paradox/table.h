#pragma once
// Read-only access to one Paradox table (.DB with its .MB blob file and its
// index files), in the way the import steps use it: iterate in primary-key
// order, read fields by name, search keys, select an index and restrict it
// to a range.
//
// A plain scan follows the table's chain of data blocks and holds one block
// in memory at a time. Key searches, ranges and secondary indexes read the
// table's index files when they are sound: a search on the primary key
// descends the .PX to its data block; a secondary index reads its
// .Xnn/.XGn through the .Ynn/.YGn and finds each record by its primary key.
// Only the order of the files' blocks is held in memory. Where an index file
// is missing or in doubt (the files are checked against the table when an
// index is first used), the table's record positions are ordered in memory
// by the index's fields instead (the stored keys sort as bytes;
// case-insensitive indexes compare upper-cased text). Both give the same
// rows, so a damaged index file costs time and memory, never a row.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "paradox/code_pages.h"
#include "paradox/field_type.h"
#include "paradox/field_value.h"
#include "paradox/table_header.h"
#include "platform/tdatetime.h"

namespace nv::paradox {

class Table;
struct TableState;

// One column of the open table; valid as long as its table. Values are those
// of the current record; at the end of the table every field is NULL.
class Field {
 public:
  const std::string& Name() const { return info_.name; }
  FieldType Type() const { return info_.type; }
  // Declared size: characters of an alpha field, leader length of a memo or
  // blob field, places after the point of a BCD field, bytes otherwise.
  int Size() const;
  int Index() const { return index_; }

  bool IsNull() const;
  // Text the way the BDE's AsString gives it (German settings): alpha and
  // memo text as stored (windows-1252), integers in decimal, floating-point
  // and BCD values with up to 15 significant digits and a decimal comma
  // ("12,5"), dates "dd.mm.yyyy", times "hh:nn:ss", timestamps
  // "dd.mm.yyyy hh:nn:ss" (the date alone at midnight), logicals
  // "True"/"False", blobs their bytes; NULL gives "".
  std::string AsString() const;
  // Integers as they are, floating-point values rounded (to even on .5),
  // text parsed as a decimal integer, logicals 1/0; NULL gives 0.
  int64_t AsInteger() const;
  double AsFloat() const;
  // Date, time and timestamp fields; NULL gives 0 (30.12.1899).
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  // Blob and memo contents, read whole; other fields give their text.
  std::string AsBytes() const;
  FieldValue Value() const;
  // Alpha and memo text converted straight from the table's code page to
  // UTF-8 (every character as stored); other fields their AsString as UTF-8.
  std::string AsUtf8() const;

 private:
  friend class Table;
  Field(TableState* state, int index, FieldInfo info) : state_(state), index_(index), info_(std::move(info)) {}
  const unsigned char* Raw() const;
  [[noreturn]] void ThrowConversion(const char* target) const;
  // Stored text to windows-1252, noting characters that had to become '?'.
  std::string TextFromTable(std::string text) const;

  TableState* state_;
  int index_;
  FieldInfo info_;
};

// A secondary index as the table's index files describe it.
struct IndexInfo {
  std::string name;
  std::vector<int> fields;  // table field indexes, in key order
  bool caseInsensitive = false;
};

class Table {
 public:
  // Opens `fileName` (with or without ".db") in `dir`, the name matched
  // without regard to case. Raises ParadoxError when the table is missing,
  // damaged or protected by a password none of the registered ones opens.
  Table(const std::filesystem::path& dir, std::string_view fileName);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::filesystem::path& Path() const;
  const TableHeader& Header() const;
  // The code page of the table's text, as its header names it.
  const CodePage& TextCodePage() const;
  // Names of the fields whose values read so far held characters that
  // windows-1252 lacks (each became '?'), in field order, so that a caller
  // can report each such field once.
  std::vector<std::string> LossyFields() const;
  // Called once per field, the first time one of its values held characters
  // windows-1252 lacks (they were read as "?").
  void SetLossyFieldHandler(std::function<void(const std::string& field)> handler);

  void First();
  void Next();
  bool Eof() const;
  // Whether a scan in the table's own order (no index selected, no key
  // searched, no range) reads the next blocks ahead on a thread of its own,
  // from the next First() on, with the values of the blob fields read so far. The records, their values,
  // their order and every error stay the same; only the time spent waiting
  // for the file moves to the other thread. Off by default.
  void SetReadAhead(bool on);
  bool ReadsAhead() const;
  // Records of the range when one is set, of the index once it was ordered,
  // else the header's count but never more than the file's blocks can hold
  // (a damaged count must not make a caller reserve memory for it).
  int64_t RecordCount() const;

  int FieldCount() const;
  Field& FieldAt(int index);
  const Field& FieldAt(int index) const;
  // Field names compare without regard to case.
  Field* FindField(std::string_view name);
  Field& FieldByName(std::string_view name);

  // "" selects the primary index. Raises when the table has no such index.
  void SetIndexName(std::string_view name);
  const std::string& IndexName() const;
  std::vector<IndexInfo> SecondaryIndexes() const;
  // Fields of the current index (the primary key fields for "").
  std::vector<int> IndexFields() const;

  // Positions on the first record of the current index (within the range, if
  // any) whose leading index fields equal `values`; false leaves the
  // position unchanged.
  bool FindKey(const std::vector<FieldValue>& values);
  // Restricts the current index to records whose leading fields equal
  // `values` and moves to the first of them.
  void SetRange(const std::vector<FieldValue>& values);
  void CancelRange();

  // Whether the current index's order was read from its index file (false
  // before the first key search or range, and where it was built in memory).
  bool OrderFromIndexFile() const;

 private:
  std::unique_ptr<TableState> state_;
  std::vector<std::unique_ptr<Field>> fields_;
};

}  // namespace nv::paradox
