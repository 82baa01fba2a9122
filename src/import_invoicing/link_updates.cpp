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

namespace {
// Within Firebird 3's limits of statement text and message size, and small
// enough for the server to compile quickly.
constexpr size_t kMaxBlockRows = 64;
constexpr size_t kMaxBlockText = 32 * 1024;
}  // namespace

std::string LinkUpdates::BlockSql(size_t rows) const {
  // A column without a value keeps its own; the row is touched only when a
  // column with a value differs, as in the single UPDATE.
  std::string params, body;
  const size_t n = columns_.size();
  for (size_t r = 0; r < rows; ++r) {
    const std::string row = std::to_string(r);
    params += (r == 0 ? "" : ", ") + std::string("L") + row + " BIGINT = ?";
    std::string set, differs;
    for (size_t c = 0; c < n; ++c) {
      const std::string v = ":V" + row + "_" + std::to_string(c);
      params += ", V" + row + "_" + std::to_string(c) + " BIGINT = ?";
      set += (c ? ", " : "") + columns_[c] + " = COALESCE(" + v + ", " + columns_[c] + ")";
      differs += (c ? " OR " : "") + std::string("(") + v + " IS NOT NULL AND " + columns_[c] + " IS DISTINCT FROM " +
                 v + ")";
    }
    body += "BEGIN\nUPDATE " + table_ + " SET " + set + " WHERE LFDNR = :L" + row + " AND (" + differs +
            ");\nN = ROW_COUNT;\nR = R || IIF(N > 0, '1', '0');\nWHEN ANY DO R = R || 'E';\nEND\n";
  }
  return "EXECUTE BLOCK (" + params + ")\nRETURNS (R VARCHAR(" + std::to_string(rows) +
         "))\nAS\nDECLARE VARIABLE N INTEGER;\nBEGIN\nR = '';\n" + body + "SUSPEND;\nEND";
}

size_t LinkUpdates::MaxBlockRows() const {
  if (blockLimit_ != 0) return blockLimit_;
  return std::max<size_t>(1, std::min(kMaxBlockRows, kMaxBlockText / BlockSql(1).size()));
}

fb::Statement* LinkUpdates::BlockFor(size_t rows, Firebird::ITransaction* tra) {
  auto& slot = blocks_[rows];
  if (slot) return slot.get();
  try {
    slot = std::make_unique<fb::Statement>(provider_.Attachment(), tra, BlockSql(rows));
  } catch (const DbError&) {
    // A block the server will not compile (one of its limits): smaller ones
    // from now on, down to single rows.
    blocks_.erase(rows);
    blockLimit_ = rows / 2;
    return nullptr;
  }
  return slot.get();
}

int LinkUpdates::ApplyOne(const Row& row, Firebird::ITransaction* tra) {
  try {
    return Apply(row, tra) ? 1 : 0;
  } catch (const DbError& e) {
    if (!IsRowRefusal(e)) throw;
    ReportRefusal(row, e.what());
    return 0;
  }
}

int LinkUpdates::ApplyBlocks(size_t first, size_t count, Firebird::ITransaction* tra) {
  int updated = 0;
  size_t next = first;
  const size_t end = first + count;
  while (next < end) {
    const size_t remaining = end - next;
    const size_t limit = MaxBlockRows();
    // A whole block, else halves, quarters, ...: a few shapes serve every length.
    size_t rows = 1;
    if (remaining >= limit) {
      rows = limit;
    } else {
      while (rows * 2 <= remaining) rows *= 2;
    }
    if (rows < 2 || limit < 2) {
      updated += ApplyOne(rows_[next], tra);
      ++next;
      continue;
    }
    fb::Statement* block = BlockFor(rows, tra);
    if (!block) continue;
    Firebird::IAttachment* att = provider_.Attachment().get();
    unsigned p = 0;
    for (size_t r = 0; r < rows; ++r) {
      const Row& row = rows_[next + r];
      block->input().Set(p++, Value::Integer(row.lfdnr), att, tra);
      for (const auto& v : row.values) block->input().Set(p++, v ? Value::Integer(*v) : Value(), att, tra);
    }
    std::string answers;
    try {
      if (block->ExecuteSingleRow(tra)) answers = block->output().Get(0, att, tra).AsString();
    } catch (const DbError& e) {
      if (!IsRowRefusal(e)) throw;
      answers.clear();  // undone whole: each row again by itself
    }
    if (answers.size() != rows) answers.assign(rows, 'E');
    for (size_t r = 0; r < rows; ++r) {
      if (answers[r] == '1')
        ++updated;
      else if (answers[r] == 'E')
        updated += ApplyOne(rows_[next + r], tra);
    }
    next += rows;
  }
  return updated;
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
    updated = ApplyBlocks(0, rows_.size(), tra);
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
