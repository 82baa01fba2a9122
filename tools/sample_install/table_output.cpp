#include "sample_install/table_output.h"

#include "platform/cp1252.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/tdatetime.h"

namespace nv::sample {

bool TableSchema::HasField(std::string_view name) const {
  for (const auto& f : Fields)
    if (NamesEqualIgnoringCase(f.name, name)) return true;
  return false;
}

namespace {

// Files of an earlier table of the same name (blob file, indexes) would be
// read with the new one; they go first.
void RemoveTableFiles(const std::filesystem::path& dir, const std::string& fileName) {
  const std::string stem = std::filesystem::path(fileName).stem().string();
  std::vector<std::filesystem::path> old;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (NamesEqualIgnoringCase(e.path().stem().string(), stem)) old.push_back(e.path());
  for (const auto& p : old) std::filesystem::remove(p);
}

}  // namespace

TableOutput::TableOutput(const std::filesystem::path& dir, const TableSchema& schema)
    : path_(dir / schema.FileName), row_(schema.Fields.size()) {
  RemoveTableFiles(dir, schema.FileName);
  for (const auto& f : schema.Fields) names_.push_back(f.name);
  paradox::WriterOptions options;
  options.primaryKeyFields = schema.KeyFields;
  options.blockSizeKb = schema.BlockSizeKb;
  options.password = schema.Password;
  writer_ = std::make_unique<paradox::TableWriter>(dir, schema.FileName, schema.Fields, options);
  for (const auto& x : schema.SecondaryIndexes) writer_->AddSecondaryIndex(x.Name, x.Fields, x.CaseInsensitive);
}

TableOutput::~TableOutput() = default;

int TableOutput::IndexOf(std::string_view field) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (NamesEqualIgnoringCase(names_[i], field)) return static_cast<int>(i);
  return -1;
}

void TableOutput::Set(std::string_view field, paradox::FieldValue value) {
  const int i = IndexOf(field);
  if (i >= 0) row_[static_cast<size_t>(i)] = std::move(value);
}

void TableOutput::Text(std::string_view field, std::string_view utf8) {
  if (utf8.empty()) return;
  Set(field, paradox::FieldValue(Utf8ToCp1252(utf8)));
}

void TableOutput::Date(std::string_view field, int year, int month, int day) {
  Set(field, paradox::FieldValue::DateTime(EncodeDate(year, month, day)));
}

void TableOutput::Append() {
  writer_->Append(row_);
  ++records_;
  for (auto& v : row_) v = paradox::FieldValue();
}

void TableOutput::Close() { writer_->Close(); }

}  // namespace nv::sample
