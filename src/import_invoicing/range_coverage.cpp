#include "import_invoicing/range_coverage.h"

#include "paradox/paradox_error.h"
#include "platform/cp1252.h"

namespace nv {

RangeCoverage::RangeCoverage(paradox::Table& table, const std::vector<std::string>& keyFields) : table_(table) {
  for (const std::string& name : keyFields) fields_.push_back(&table.FieldByName(name));
  // A secondary index may compare its texts without regard to case, and so
  // do its ranges.
  if (!table.IndexName().empty())
    for (const auto& index : table.SecondaryIndexes())
      if (UpperIso8859_1(index.name) == UpperIso8859_1(table.IndexName())) foldCase_ = index.caseInsensitive;
}

std::string RangeCoverage::Joined(const std::vector<std::string>& values) const {
  std::string key;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) key.push_back('\x1f');
    key += foldCase_ ? UpperIso8859_1(values[i]) : values[i];
  }
  return key;
}

void RangeCoverage::Note(const std::vector<std::string>& values) { keys_.insert(Joined(values)); }

void RangeCoverage::ForEachUnread(const std::function<void()>& unread) {
  table_.CancelRange();
  std::vector<std::string> values(fields_.size());
  for (table_.First(); !table_.Eof(); table_.Next()) {
    for (size_t i = 0; i < fields_.size(); ++i) {
      try {
        values[i] = fields_[i]->AsString();
      } catch (const paradox::ParadoxValueError&) {
        values[i].clear();  // no range can have named it
      }
    }
    if (!keys_.count(Joined(values))) unread();
  }
}

}  // namespace nv
