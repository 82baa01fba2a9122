#pragma once
// One Paradox table being written: its layout (fields, key, secondary
// indexes) and a row that is filled by field name and appended. Record
// sources fill every field they know; fields the table does not have (an
// optional field left out) are ignored, so one record type serves several
// layouts. Text is given in UTF-8 and stored as windows-1252.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "paradox/table_writer.h"

namespace nv::sample {

struct SecondaryIndexDef {
  std::string Name;
  std::vector<std::string> Fields;
  bool CaseInsensitive = false;
};

struct TableSchema {
  std::string FileName;  // as the old product spells it
  std::vector<paradox::FieldDef> Fields;
  int KeyFields = 0;
  int BlockSizeKb = 4;
  std::vector<SecondaryIndexDef> SecondaryIndexes;
  std::string Password;  // non-empty: the table is protected, as the old product protected it

  bool HasField(std::string_view name) const;
};

class TableOutput {
 public:
  TableOutput(const std::filesystem::path& dir, const TableSchema& schema);
  ~TableOutput();

  void Set(std::string_view field, paradox::FieldValue value);  // as it is
  void Text(std::string_view field, std::string_view utf8);     // "" stays NULL
  void Date(std::string_view field, int year, int month, int day);

  // Writes the row and starts an empty one.
  void Append();
  int64_t Records() const { return records_; }
  std::filesystem::path Path() const { return path_; }
  void Close();

 private:
  int IndexOf(std::string_view field) const;

  std::filesystem::path path_;
  std::vector<std::string> names_;
  std::unique_ptr<paradox::TableWriter> writer_;
  std::vector<paradox::FieldValue> row_;
  int64_t records_ = 0;
};

}  // namespace nv::sample
