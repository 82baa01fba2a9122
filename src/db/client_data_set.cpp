#include "db/client_data_set.h"

#include <ibase.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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
  SetColumns(WithDeclaredPrecision(ColumnDefsOf(stmt.output())));
  columnsOf_ = 0;
  alwaysNamedKnown_ = false;
}

std::vector<ColumnDef> TRQClientDataSet::WithDeclaredPrecision(std::vector<ColumnDef> columns) {
  if (table_.empty() || !IsSqlIdentifier(table_)) return columns;
  const std::vector<std::string> declared = provider_.DeclaredPrecisionsOf(table_);
  for (const std::string& entry : declared) {
    const size_t blank = entry.rfind(' ');
    if (blank == std::string::npos) continue;
    const std::string name = entry.substr(0, blank);
    const int precision = std::atoi(entry.c_str() + blank + 1);
    for (ColumnDef& c : columns)
      if (c.storage != 0 && c.name == name) c.precision = precision;
  }
  return columns;
}

void TRQClientDataSet::Fill() {
  fb::Statement* stmt = nullptr;
  try {
    Firebird::ITransaction* tra = provider_.ReadTransaction();
    stmt = &source_->Bind(tra);
    // A prepared source opened again has the same columns: the fields the
    // caller holds stay valid and nothing is rebuilt per row looked up.
    if (columnsOf_ != source_->Preparations()) {
      SetColumns(WithDeclaredPrecision(ColumnDefsOf(stmt->output())));
      columnsOf_ = source_->Preparations();
    }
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
  if (rowKeySource_ && (GetState() == State::Insert || GetState() == State::Edit)) buffer_.sourceKey = rowKeySource_();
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

StatementBatch& TRQClientDataSet::BatchFor(std::map<std::string, std::unique_ptr<StatementBatch>>& cache,
                                           const std::string& signature, const std::string& sql,
                                           StatementBatch::Check check) {
  auto& slot = cache[signature];
  if (!slot) slot = std::make_unique<StatementBatch>(provider_.Attachment(), sql, check);
  return *slot;
}

namespace {
// A value the column cannot hold refuses its row (named with the column)
// instead of reaching the database as another number.
void RequireFits(const Value& v, const ColumnDef& c) {
  if (v.IsNull()) return;
  if (c.storage != 0) ExactColumnInteger(v, c.storage, c.scale, c.name, c.precision);
  // Texts reach this point cut to their column unless the column keeps them
  // whole (keys): such a text is never cut here either.
  if ((c.type == FieldType::String || c.type == FieldType::FixedChar) && c.size > 0 &&
      v.kind() == Value::Kind::Text && v.RawText().size() > static_cast<size_t>(c.size))
    throw EValueRange("Der Wert \"" + Cp1252ToUtf8(v.RawText()) + "\" ist länger als die Spalte " + c.name + " (" +
                      std::to_string(c.size) + " Zeichen); er wird nicht gekürzt, damit zwei Datensätze nicht "
                      "zusammenfallen");
}
}  // namespace

void TRQClientDataSet::QueueRow(const Row& row, Firebird::ITransaction* tra) {
  const auto& cols = Columns();
  std::vector<int>& set = setScratch_;
  set.clear();
  std::vector<bool>& named = namedScratch_;
  if (row.change == Change::Inserted) {
    // Unassigned columns are left out, so the table's defaults apply.
    if (!alwaysNamedKnown_) {
      alwaysNamed_.assign(cols.size(), false);
      if (!source_) {
        for (const std::string& name : provider_.ColumnsWithoutDefaultOf(table_))
          if (const DataField* f = FindField(name)) alwaysNamed_[static_cast<size_t>(f->Index())] = true;
      }
      alwaysNamedKnown_ = true;
    }
    named.assign(cols.size(), false);
    for (size_t i = 0; i < cols.size(); ++i)
      if (row.assigned[i] || alwaysNamed_[i]) {
        set.push_back(static_cast<int>(i));
        named[i] = true;
      }
  } else {
    for (size_t i = 0; i < cols.size(); ++i)
      if (!(row.values[i] == row.original[i])) set.push_back(static_cast<int>(i));
    if (set.empty()) {
      ++applyUpdated_;  // changed back to what it was: nothing to send
      return;
    }
  }
  const std::vector<int> keys = row.change == Change::Inserted ? std::vector<int>{} : KeyColumns();
  try {
    for (int i : set) RequireFits(row.values[static_cast<size_t>(i)], cols[static_cast<size_t>(i)]);
  } catch (const EValueRange& e) {
    // Refused before it reaches the database; the rows before it go first,
    // so the refusals keep the order of the rows.
    SendQueued(tra);
    ReportRefusal(row, e.what());
    ++applyRefused_;
    return;
  }
  std::vector<Value> params;
  params.reserve(set.size() + keys.size());
  for (int i : set) params.push_back(row.values[static_cast<size_t>(i)]);

  if (row.change == Change::Inserted) {
    // Pending rows of one table mostly assign the same columns: one prepared
    // INSERT serves them all.
    StatementBatch* batch = lastInsert_ && named == lastInsertColumns_ ? lastInsert_ : nullptr;
    if (!batch) {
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
      batch = &BatchFor(inserts_, signature, sql, StatementBatch::Check::None);
      lastInsert_ = batch;
      lastInsertColumns_ = named;
    }
    Queue(*batch, row, Kind::Insert, std::move(params), tra);
    return;
  }

  std::string signature(cols.size(), '0');
  for (int i : set) signature[static_cast<size_t>(i)] = '1';
  StatementBatch* batch = nullptr;
  if (auto it = updates_.find(signature); it != updates_.end()) batch = it->second.get();
  if (!batch) {
    std::string sql = "UPDATE " + table_ + " SET ";
    for (size_t k = 0; k < set.size(); ++k)
      sql += (k ? ", " : "") + cols[static_cast<size_t>(set[k])].name + " = ?";
    sql += " WHERE ";
    for (size_t k = 0; k < keys.size(); ++k)
      sql += (k ? " AND " : "") + cols[static_cast<size_t>(keys[k])].name + " = ?";
    batch = &BatchFor(updates_, signature, sql, StatementBatch::Check::OneRowEach);
  }
  for (int i : keys) params.push_back(row.original[static_cast<size_t>(i)]);
  Queue(*batch, row, Kind::Update, std::move(params), tra);
}

void TRQClientDataSet::QueueDelete(const Row& row, Firebird::ITransaction* tra) {
  const std::vector<int> keys = KeyColumns();
  if (!delete_) {
    std::string sql = "DELETE FROM " + table_ + " WHERE ";
    for (size_t k = 0; k < keys.size(); ++k)
      sql += (k ? " AND " : "") + Columns()[static_cast<size_t>(keys[k])].name + " = ?";
    delete_ = std::make_unique<StatementBatch>(provider_.Attachment(), sql);
  }
  std::vector<Value> params;
  for (int i : keys) params.push_back(row.values[static_cast<size_t>(i)]);
  Queue(*delete_, row, Kind::Delete, std::move(params), tra);
}

void TRQClientDataSet::Queue(StatementBatch& batch, const Row& row, Kind kind, std::vector<Value> params,
                             Firebird::ITransaction* tra) {
  // Only consecutive rows of one statement share a batch: the rows reach the
  // table in their order.
  if (filling_ != &batch) SendQueued(tra);
  filling_ = &batch;
  batch.Add(std::move(params));
  queued_.push_back({&row, kind});
  if (batch.Full()) SendQueued(tra);
}

void TRQClientDataSet::SendQueued(Firebird::ITransaction* tra) {
  if (!filling_) return;
  StatementBatch* batch = filling_;
  filling_ = nullptr;
  const std::vector<StatementBatch::Outcome> outcomes = batch->Flush(tra);
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const Queued& q = queued_[i];
    const StatementBatch::Outcome& o = outcomes[i];
    if (o.refused) {
      ReportRefusal(*q.row, o.message);
      ++applyRefused_;
    } else if (q.kind == Kind::Update && o.affected == 0) {
      ReportRefusal(*q.row, "Der Datensatz wurde nicht gefunden oder von einem anderen Benutzer geändert");
      ++applyRefused_;
    } else if (q.kind == Kind::Insert) {
      ++applyInserted_;
    } else if (q.kind == Kind::Update) {
      ++applyUpdated_;
    }
  }
  queued_.clear();
}

void TRQClientDataSet::ReportRefusal(const Row& row, const std::string& message) {
  ++rejected_;
  RejectSink* sink = provider_.GetRejectSink();
  if (!sink) return;
  RejectedRow r;
  r.table = table_;
  r.key = row.sourceKey;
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
  applyRefused_ = applyInserted_ = applyUpdated_ = 0;
  // Rows go to the server several at a time; only the database's refusal of
  // a row (or a value the column cannot hold) is a refusal: the row is
  // logged and the others are written. Any other error (a lost connection,
  // ...) ends the apply and the run, and the pending rows stay for nobody to
  // count as written.
  const bool outer = provider_.InTransaction();
  provider_.InWriteTransaction([&](Firebird::ITransaction* tra) {
    try {
      for (const Row& row : deleted_) QueueDelete(row, tra);
      for (const Row& row : rows_)
        if (row.change != Change::None) QueueRow(row, tra);
      SendQueued(tra);
    } catch (...) {
      if (filling_) filling_->Clear();
      filling_ = nullptr;
      queued_.clear();
      throw;
    }
  });
  MergeChangeLog();
  if (RejectSink* sink = provider_.GetRejectSink(); sink && applyInserted_ + applyUpdated_ > 0)
    sink->Applied(table_, applyInserted_, applyUpdated_, !outer);
  return applyRefused_;
}

}  // namespace nv
