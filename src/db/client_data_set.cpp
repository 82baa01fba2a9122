#include "db/client_data_set.h"

#include <algorithm>
#include <cctype>

#include "db/db_error.h"
#include "db/diagnosys.h"
#include "db/provider.h"
#include "db/query.h"
#include "db/reject_log.h"
#include "db/value_range.h"
#include "db/sql_params.h"
#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {

TRQClientDataSet::TRQClientDataSet(TRQDBProvider& provider, std::string table, QueryStatement* source)
    : provider_(provider), table_(UpperIso8859_1(table)), source_(source) {
  displayName_ = table_.empty() && source ? source->SQL() : table_;
}

TRQClientDataSet::TRQClientDataSet(TRQDBProvider& provider, std::string table,
                                   std::unique_ptr<QueryStatement> source)
    : TRQClientDataSet(provider, std::move(table), source.get()) {
  ownedSource_ = std::move(source);
}

TRQClientDataSet::~TRQClientDataSet() = default;

void TRQClientDataSet::LoadLayout() {
  RequireSqlIdentifier(table_);
  fb::Statement stmt(provider_.Attachment(), provider_.ReadTransaction(), "SELECT * FROM " + table_);
  SetColumns(ColumnDefsOf(stmt.output()));
}

void TRQClientDataSet::Fill() {
  fb::Statement* stmt = nullptr;
  try {
    Firebird::ITransaction* tra = provider_.ReadTransaction();
    stmt = &source_->Bind(tra);
    SetColumns(ColumnDefsOf(stmt->output()));
    auto cursor = stmt->OpenCursor(tra);
    while (fb::FetchNext(cursor.get(), stmt->output())) {
      Row row;
      row.values.reserve(stmt->output().count());
      for (unsigned i = 0; i < stmt->output().count(); ++i)
        row.values.push_back(stmt->output().Get(i, provider_.Attachment().get(), tra));
      rows_.push_back(std::move(row));
    }
    fb::Call([&](Firebird::ThrowStatusWrapper* st) { cursor->close(st); });
    cursor.detach();
    source_->Unprepare();
  } catch (const std::exception& e) {
    TDiagnosys::Instance().DoGetRecordsException(e, static_cast<int>(rows_.size()), source_->SQL());
    source_->Unprepare();
    rows_.clear();
    throw;
  }
}

void TRQClientDataSet::Open() {
  if (Active()) return;
  rows_.clear();
  deleted_.clear();
  if (source_) {
    Fill();
  } else {
    LoadLayout();
  }
  nullRow_.assign(static_cast<size_t>(FieldCount()), Value());
  current_ = 0;
  SetState(State::Browse);
}

void TRQClientDataSet::Close() {
  rows_.clear();
  deleted_.clear();
  current_ = 0;
  SetState(State::Inactive);
}

bool TRQClientDataSet::Eof() const { return current_ >= rows_.size(); }

void TRQClientDataSet::Next() {
  RequireBrowse("Next");
  if (current_ < rows_.size()) ++current_;
}

void TRQClientDataSet::First() {
  RequireBrowse("First");
  current_ = 0;
}

void TRQClientDataSet::RequireBrowse(const char* what) const {
  if (GetState() == State::Inactive) throw Error("Datenmenge ist geschlossen: " + displayName_);
  if (GetState() != State::Browse)
    throw Error(std::string(what) + " ist während der Bearbeitung nicht möglich: " + displayName_);
}

const Value& TRQClientDataSet::CurrentValue(int i) const {
  if (GetState() == State::Edit || GetState() == State::Insert) return buffer_.values[static_cast<size_t>(i)];
  if (current_ >= rows_.size()) return nullRow_[static_cast<size_t>(i)];
  return rows_[current_].values[static_cast<size_t>(i)];
}

void TRQClientDataSet::StoreValue(int i, Value v) {
  buffer_.values[static_cast<size_t>(i)] = std::move(v);
  buffer_.assigned[static_cast<size_t>(i)] = true;
}

void TRQClientDataSet::Append() {
  RequireBrowse("Append");
  buffer_ = Row{};
  buffer_.values.assign(static_cast<size_t>(FieldCount()), Value());
  buffer_.assigned.assign(static_cast<size_t>(FieldCount()), false);
  buffer_.change = Change::Inserted;
  appending_ = true;
  SetState(State::Insert);
}

void TRQClientDataSet::Insert() {
  Append();
  appending_ = false;
}

void TRQClientDataSet::Edit() {
  RequireBrowse("Edit");
  if (current_ >= rows_.size()) throw Error("Kein Datensatz zum Bearbeiten: " + displayName_);
  buffer_ = rows_[current_];
  if (buffer_.assigned.empty()) buffer_.assigned.assign(static_cast<size_t>(FieldCount()), false);
  SetState(State::Edit);
}

void TRQClientDataSet::Post() {
  if (GetState() == State::Insert) {
    const size_t at = appending_ ? rows_.size() : std::min(current_, rows_.size());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(buffer_));
    current_ = at;
  } else if (GetState() == State::Edit) {
    Row& row = rows_[current_];
    if (row.change == Change::None && buffer_.values != row.values) {
      buffer_.original = row.values;
      buffer_.change = Change::Modified;
    }
    row = std::move(buffer_);
  } else {
    return;
  }
  buffer_ = Row{};
  SetState(State::Browse);
}

void TRQClientDataSet::Cancel() {
  if (GetState() == State::Insert || GetState() == State::Edit) {
    buffer_ = Row{};
    SetState(State::Browse);
  }
}

void TRQClientDataSet::Delete() {
  RequireBrowse("Delete");
  if (current_ >= rows_.size()) return;
  Row row = std::move(rows_[current_]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_));
  if (row.change != Change::Inserted) {
    if (row.change == Change::Modified) row.values = row.original;
    deleted_.push_back(std::move(row));
  }
}

int TRQClientDataSet::ChangeCount() const {
  int n = static_cast<int>(deleted_.size());
  for (const Row& r : rows_)
    if (r.change != Change::None) ++n;
  return n;
}

void TRQClientDataSet::MergeChangeLog() {
  deleted_.clear();
  for (Row& r : rows_) {
    r.change = Change::None;
    r.original.clear();
    r.assigned.clear();
  }
}

void TRQClientDataSet::EmptyDataSet() {
  if (GetState() == State::Insert || GetState() == State::Edit) Cancel();
  rows_.clear();
  deleted_.clear();
  current_ = 0;
}

std::vector<int> TRQClientDataSet::KeyColumns() {
  std::vector<std::string> keys = keyFields_;
  if (keys.empty()) keys = provider_.PrimaryKeyOf(table_);
  if (keys.empty() && FindField("LFDNR")) keys = {"LFDNR"};
  if (keys.empty()) throw Error("Die Tabelle " + table_ + " hat keinen Schlüssel zum Ändern von Zeilen");
  std::vector<int> cols;
  for (const auto& k : keys) cols.push_back(FieldByName(k).Index());
  return cols;
}

fb::Statement& TRQClientDataSet::StatementFor(std::map<std::string, std::unique_ptr<fb::Statement>>& cache,
                                              const std::string& signature, const std::string& sql,
                                              Firebird::ITransaction* tra) {
  auto& slot = cache[signature];
  if (!slot) slot = std::make_unique<fb::Statement>(provider_.Attachment(), tra, sql);
  return *slot;
}

namespace {
// A value the column cannot hold refuses its row (named with the column)
// instead of reaching the database as another number.
void RequireFits(const Value& v, const ColumnDef& c) {
  if (v.IsNull()) return;
  if (c.storage != 0) ExactColumnInteger(v, c.storage, c.scale, c.name);
  // Texts reach this point cut to their column unless the column keeps them
  // whole (keys): such a text is never cut here either.
  if ((c.type == FieldType::String || c.type == FieldType::FixedChar) && c.size > 0 &&
      v.kind() == Value::Kind::Text && v.RawText().size() > static_cast<size_t>(c.size))
    throw EValueRange("Der Wert \"" + Cp1252ToUtf8(v.RawText()) + "\" ist länger als die Spalte " + c.name + " (" +
                      std::to_string(c.size) + " Zeichen); er wird nicht gekürzt, damit zwei Datensätze nicht "
                      "zusammenfallen");
}
}  // namespace

void TRQClientDataSet::ApplyRow(const Row& row, Firebird::ITransaction* tra) {
  Firebird::IAttachment* att = provider_.Attachment().get();
  const auto& cols = Columns();
  std::vector<int>& set = setScratch_;
  set.clear();
  if (row.change == Change::Inserted) {
    // Unassigned columns are left out, so the table's defaults apply.
    for (size_t i = 0; i < cols.size(); ++i)
      if (row.assigned[i]) set.push_back(static_cast<int>(i));
  } else {
    for (size_t i = 0; i < cols.size(); ++i)
      if (!(row.values[i] == row.original[i])) set.push_back(static_cast<int>(i));
    if (set.empty()) return;
  }
  if (row.change == Change::Inserted) {
    // Pending rows of one table mostly assign the same columns: one prepared
    // INSERT serves them all.
    fb::Statement* stmt = lastInsert_ && row.assigned == lastInsertColumns_ ? lastInsert_ : nullptr;
    if (!stmt) {
      std::string signature(cols.size(), '0');
      for (int i : set) signature[static_cast<size_t>(i)] = '1';
      std::string sql = "INSERT INTO " + table_ + " (";
      std::string values;
      for (size_t k = 0; k < set.size(); ++k) {
        sql += (k ? ", " : "") + cols[static_cast<size_t>(set[k])].name;
        values += k ? ", ?" : "?";
      }
      sql += ") VALUES (" + values + ")";
      if (set.empty()) sql = "INSERT INTO " + table_ + " DEFAULT VALUES";
      stmt = &StatementFor(inserts_, signature, sql, tra);
      lastInsert_ = stmt;
      lastInsertColumns_ = row.assigned;
    }
    for (size_t k = 0; k < set.size(); ++k) {
      RequireFits(row.values[static_cast<size_t>(set[k])], cols[static_cast<size_t>(set[k])]);
      stmt->input().Set(static_cast<unsigned>(k), row.values[static_cast<size_t>(set[k])], att, tra);
    }
    stmt->Execute(tra, false);
    return;
  }

  std::string signature(cols.size(), '0');
  for (int i : set) signature[static_cast<size_t>(i)] = '1';
  const std::vector<int> keys = KeyColumns();
  std::string sql = "UPDATE " + table_ + " SET ";
  for (size_t k = 0; k < set.size(); ++k) sql += (k ? ", " : "") + cols[static_cast<size_t>(set[k])].name + " = ?";
  sql += " WHERE ";
  for (size_t k = 0; k < keys.size(); ++k) sql += (k ? " AND " : "") + cols[static_cast<size_t>(keys[k])].name + " = ?";
  fb::Statement& stmt = StatementFor(updates_, signature, sql, tra);
  unsigned p = 0;
  for (int i : set) {
    RequireFits(row.values[static_cast<size_t>(i)], cols[static_cast<size_t>(i)]);
    stmt.input().Set(p++, row.values[static_cast<size_t>(i)], att, tra);
  }
  for (int i : keys) stmt.input().Set(p++, row.original[static_cast<size_t>(i)], att, tra);
  if (stmt.Execute(tra) == 0)
    throw Error("Der Datensatz wurde nicht gefunden oder von einem anderen Benutzer geändert");
}

void TRQClientDataSet::ApplyDelete(const Row& row, Firebird::ITransaction* tra) {
  const std::vector<int> keys = KeyColumns();
  if (!delete_) {
    std::string sql = "DELETE FROM " + table_ + " WHERE ";
    for (size_t k = 0; k < keys.size(); ++k) sql += (k ? " AND " : "") + Columns()[static_cast<size_t>(keys[k])].name + " = ?";
    delete_ = std::make_unique<fb::Statement>(provider_.Attachment(), tra, sql);
  }
  unsigned p = 0;
  for (int i : keys) delete_->input().Set(p++, row.values[static_cast<size_t>(i)], provider_.Attachment().get(), tra);
  delete_->Execute(tra);
}

void TRQClientDataSet::ReportRefusal(const Row& row, const std::string& message) {
  ++rejected_;
  RejectSink* sink = provider_.GetRejectSink();
  if (!sink) return;
  RejectedRow r;
  r.table = table_;
  r.message = message;
  for (size_t i = 0; i < Columns().size(); ++i) {
    const Value& v = row.values[i];
    r.columns.emplace_back(Columns()[i].name, v.IsNull() ? "NULL" : v.AsString());
  }
  sink->Rejected(r);
}

int TRQClientDataSet::ApplyUpdates() {
  if (GetState() == State::Insert || GetState() == State::Edit) Post();
  if (ChangeCount() == 0) return 0;
  int refused = 0;
  const int changes = ChangeCount();
  provider_.InWriteTransaction([&](Firebird::ITransaction* tra) {
    for (const Row& row : deleted_) {
      try {
        ApplyDelete(row, tra);
      } catch (const Error& e) {
        ReportRefusal(row, e.what());
        ++refused;
      }
    }
    for (const Row& row : rows_) {
      if (row.change == Change::None) continue;
      try {
        ApplyRow(row, tra);
      } catch (const Error& e) {
        ReportRefusal(row, e.what());
        ++refused;
      }
    }
  });
  MergeChangeLog();
  if (RejectSink* sink = provider_.GetRejectSink(); sink && changes > refused) sink->Written(table_, changes - refused);
  return refused;
}

}  // namespace nv
