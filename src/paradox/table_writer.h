#pragma once
// Writes Paradox 7 tables: the .DB file with its records in primary-key
// order, the .MB file for memo and blob values longer than their leader, the
// primary index (.PX) of a keyed table and optional secondary indexes
// (.Xnn/.Ynn for a single case-sensitive field, .XGn/.YGn otherwise). Used for
// test fixtures and the sample installation.
//
//   TableWriter w(dir, "Kunden.db", {{"Nr", FieldType::Alpha, 8}, {"Name", FieldType::Alpha, 40}},
//                 {.primaryKeyFields = 1});
//   w.Append({"     123", "Müller"});
//   w.AddSecondaryIndex("NameIdx", {"Name"}, /*caseInsensitive=*/true);
//   w.Close();
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paradox/field_type.h"
#include "paradox/field_value.h"

namespace nv::paradox {

struct FieldDef {
  std::string name;  // windows-1252
  FieldType type = FieldType::Alpha;
  // Alpha and bytes: length (1..255). Memo, formatted memo, binary, OLE and
  // graphic: leader length (memo 1..240, others 0..240). BCD: places after
  // the point (0..32). Ignored for the other types.
  int size = 0;
};

struct WriterOptions {
  int primaryKeyFields = 0;  // the leading fields form the key; 0 = unkeyed
  int blockSizeKb = 4;       // 1, 2, 3, 4, 8, 16 or 32
  int codePage = 1252;
  // The sort order's name ("BLROM800" with code page 0 gives HP Roman-8).
  std::string sortOrder = "ANSIINTL";
  std::string password;      // non-empty: the table and its .MB are encrypted
};

class TableWriter {
 public:
  TableWriter(const std::filesystem::path& dir, std::string fileName, std::vector<FieldDef> fields,
              WriterOptions options = {});
  ~TableWriter();  // closes when Close() was not called (errors are swallowed there)
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // One value per field: NULL, text (windows-1252), integer, floating-point,
  // boolean, date-time or bytes, converted to the field's type. Auto-increment
  // fields given NULL get the next number.
  void Append(const std::vector<FieldValue>& values);

  // A secondary index over the named fields, written on Close().
  void AddSecondaryIndex(std::string name, std::vector<std::string> fields, bool caseInsensitive = false);

  // Sorts keyed tables, writes every file. Raises ParadoxError on failure.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nv::paradox
