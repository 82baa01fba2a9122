#include "import_invoicing/link_updates.h"

#include <algorithm>

#include "db/db_error.h"
#include "db/provider.h"
#include "db/query.h"
#include "db/reject_log.h"

namespace nv {

LinkUpdates::LinkUpdates(TRQDBProvider& provider, std::string table, std::vector<std::string> columns)
    : provider_(provider), table_(std::move(table)), columns_(std::move(columns)) {}

LinkUpdates::~LinkUpdates() = default;

void LinkUpdates::Add(int64_t lfdnr, const std::vector<std::optional<int64_t>>& values,
                      std::vector<std::pair<std::string, std::string>> described) {
  if (std::none_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); })) return;
  rows_.push_back(Row{lfdnr, values, std::move(described)});
}

fb::Statement& LinkUpdates::StatementFor(unsigned mask, Firebird::ITransaction* tra) {
  auto& slot = statements_[mask];
  if (slot) return *slot;
  // Only a row whose columns change is touched, so the count of changed rows
  // is that of rows that differ, as when the row was read, edited and posted.
  // RETURNING brings that count back with the execution itself.
  std::string set, differs;
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (!(mask & (1u << c))) continue;
    set += (set.empty() ? "" : ", ") + columns_[c] + " = ?";
    differs += (differs.empty() ? "" : " OR ") + columns_[c] + " IS DISTINCT FROM ?";
  }
  const std::string sql =
      "UPDATE " + table_ + " SET " + set + " WHERE LFDNR = ? AND (" + differs + ") RETURNING LFDNR";
  slot = std::make_unique<fb::Statement>(provider_.Attachment(), tra, sql);
  return *slot;
}

bool LinkUpdates::Apply(const Row& row, Firebird::ITransaction* tra) {
  unsigned mask = 0;
  std::vector<int64_t> set;
  for (size_t c = 0; c < row.values.size(); ++c)
    if (row.values[c]) {
      mask |= 1u << c;
      set.push_back(*row.values[c]);
    }
  fb::Statement& stmt = StatementFor(mask, tra);
  Firebird::IAttachment* att = provider_.Attachment().get();
  unsigned p = 0;
  for (int64_t v : set) stmt.input().Set(p++, Value::Integer(v), att, tra);
  stmt.input().Set(p++, Value::Integer(row.lfdnr), att, tra);
  for (int64_t v : set) stmt.input().Set(p++, Value::Integer(v), att, tra);
  stmt.Execute(tra, /*countRows=*/false);
  return !stmt.output().IsNull(0);
}

void LinkUpdates::ReportRefusal(const Row& row, const std::string& message) {
  RejectSink* sink = provider_.GetRejectSink();
  if (!sink) return;
  RejectedRow r;
  r.table = table_;
  r.message = message;
  r.columns.emplace_back("LFDNR", std::to_string(row.lfdnr));
  for (const auto& d : row.described) r.columns.push_back(d);
  for (size_t c = 0; c < columns_.size(); ++c)
    if (row.values[c]) r.columns.emplace_back(columns_[c], std::to_string(*row.values[c]));
  sink->Rejected(r);
}

int LinkUpdates::Flush() {
  if (rows_.empty()) return 0;
  int updated = 0;
  const bool outer = provider_.InTransaction();
  provider_.InWriteTransaction([&](Firebird::ITransaction* tra) {
    for (const Row& row : rows_) {
      try {
        if (Apply(row, tra)) ++updated;
      } catch (const DbError& e) {
        if (!IsRowRefusal(e)) throw;
        ReportRefusal(row, e.what());
      }
    }
  });
  rows_.clear();
  if (RejectSink* sink = provider_.GetRejectSink(); sink && updated > 0) sink->Applied(table_, 0, updated, !outer);
  return updated;
}

WrittenKeys::WrittenKeys(TRQDBProvider& provider, const std::string& table, const std::string& where) {
  auto query = provider.CreateQuery("SELECT LFDNR FROM " + table + (where.empty() ? "" : " WHERE " + where), false);
  DataSet& ds = query->GetDataSet();
  for (ds.Open(); !ds.Eof(); ds.Next()) keys_.push_back(static_cast<int32_t>(ds.Field(0).AsInteger()));
  ds.Close();
  std::sort(keys_.begin(), keys_.end());
}

bool WrittenKeys::Contains(int64_t lfdnr) const {
  return std::binary_search(keys_.begin(), keys_.end(), static_cast<int32_t>(lfdnr));
}

}  // namespace nv
