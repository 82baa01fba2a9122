#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "db/client_data_set.h"
#include "db/fb_client.h"
#include "db/target_tables.h"
#include "db/value_range.h"
#include "import_common/run_logs.h"
#include "import_invoicing/invoicing_import.h"
#include "import_invoicing/source_value.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"
#include "platform/date_format.h"
#include "paradox/paradox_error.h"
#include "platform/error.h"

namespace nv {
namespace {

bool IsTrimmedChar(unsigned char c) { return c <= 32 || c == 160; }


// "dd.mm.yyyy" with an optional " hh:nn[:ss]", as the system shows dates
// (surrounding blanks allowed); nothing for any other text or an impossible
// day such as 31.02.
std::optional<TDateTime> ParseSystemDateTime(const std::string& text) {
  int d = 0, m = 0, y = 0, h = 0, n = 0, s = 0, used = 0;
  const int got = std::sscanf(text.c_str(), " %2d.%2d.%4d%n %2d:%2d%n:%2d%n", &d, &m, &y, &used, &h, &n, &used, &s,
                              &used);
  if (got != 3 && got != 5 && got != 6) return std::nullopt;
  if (text.find_first_not_of(' ', static_cast<size_t>(used)) != std::string::npos) return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || h > 23 || n > 59 || s > 59 || h < 0 || n < 0 || s < 0)
    return std::nullopt;
  const DateParts parts{y, m, d, h, n, s, 0};
  const TDateTime value = EncodeDateTime(parts);
  const DateParts back = DecodeDateTime(value);
  if (back.year != y || back.month != m || back.day != d) return std::nullopt;
  return value;
}

}  // namespace

std::string WithThousands(int64_t n) { return FormatThousands(n); }

std::string TrimNumber(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmedChar(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsTrimmedChar(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

InvoicingImport::InvoicingImport(TRQDBProvider& provider, ImportUi& ui, ImportSettings settings)
    : sgenLfdnr("GEN_LFDNR", &provider), sgenKunnr("GEN_KUNNR", &provider), sgenLfrnr("GEN_LFRNR", &provider),
      sgenMabnr("GEN_MABNR", &provider), sgenArtnr("GEN_ARTNR", &provider), sgenAtrANNr("GEN_ATRANNR", &provider),
      sgenAtrABNr("GEN_ATRABNR", &provider), sgenAtrLSNr("GEN_ATRLSNR", &provider),
      sgenAtrRGNr("GEN_ATRRGNR", &provider), sgenAtrRBNr("GEN_ATRRBNR", &provider),
      sgenAtrGSNr("GEN_ATRGSNR", &provider), sgenBstBANr("GEN_BSTBANR", &provider),
      sgenBstBENr("GEN_BSTBENR", &provider), sgenBstWENr("GEN_BSTWENR", &provider),
      sgenBstSTNr("GEN_BSTSTNR", &provider), sgenBstSONr("GEN_BSTSONR", &provider),
      provider_(provider), ui_(ui), settings_(std::move(settings)) {}

InvoicingImport::~InvoicingImport() = default;

void InvoicingImport::SetLogs(RunLogs& logs) {
  logs_ = &logs;
  provider_.SetRejectSink(&logs);
}

RunLogs& InvoicingImport::Logs() {
  if (!logs_) throw Error("Die Protokolle des Importlaufs sind nicht angelegt.");
  return *logs_;
}

void InvoicingImport::ImportKeyProgress(const std::string& key) {
  if (StopRequested && StopRequested()) throw EImportStopped();
  if (DebugLog && !key.empty()) DebugLog(Format("KeyValue: %s", {key}));
  keyValue_ = key;
  ui_.ShowKey(key);
}

void InvoicingImport::ClearKeyProgress() {
  keyValue_.clear();
  ui_.ShowKey("");
}

// ---------------------------------------------------------------- lookups

void InvoicingImport::PrepareLookups() {
  auto make = [&](const char* sql, bool editable) {
    auto q = provider_.CreateQuery(sql, editable);
    q->SetPrepared(true);
    // A number finds one row (the first of duplicates otherwise).
    q->SetSingleRow(!editable);
    return q;
  };
  qryArtikel_ = make("SELECT LFDNR FROM ARTIKEL WHERE ARTIKELNR = :NR", false);
  qryAuftrag_ = make("SELECT LFDNR FROM AUFTRAG WHERE AUFTRAGNR = :AUFTRAGNR AND ART = 'A'", false);
  qryBestellung_ = make("SELECT LFDNR FROM AUFTRAG WHERE AUFTRAGNR = :AUFTRAGNR AND ART = 'B'", false);
  qryKunde_ = make("SELECT LFDNR FROM ADRESSEN WHERE Nr = :NR AND ART = 'K'", false);
  qryMitarbeiter_ = make("SELECT LFDNR FROM ADRESSEN WHERE Nr = :NR AND ART = 'M'", false);
  qryLieferant_ = make("SELECT LFDNR FROM ADRESSEN WHERE Nr = :NR AND ART = 'L'", false);
  qryAdressenRow_ = make("SELECT * FROM ADRESSEN WHERE LFDNR = :LFDNR", true);
  qryArtikelRow_ = make("SELECT * FROM ARTIKEL WHERE LFDNR = :LFDNR", true);
  qryAuftragRow_ = make("SELECT * FROM AUFTRAG WHERE LFDNR = :LFDNR", true);

  // The key widths come from the row queries' column layouts (no row fetched).
  auto width = [](TRQDBQuery& q, const char* column) {
    q.Params()[0].SetAsInteger(0);
    q.Open();
    const int w = q.GetDataSet().FieldByName(column).Size();
    q.GetDataSet().Close();
    return w;
  };
  nrWidth_ = width(*qryAdressenRow_, "NR");
  artikelNrWidth_ = width(*qryArtikelRow_, "ARTIKELNR");
  auftragNrWidth_ = width(*qryAuftragRow_, "AUFTRAGNR");
  kurzBezWidth_ = OpenAppendTable("GRUPPEN")->FieldByName("KURZBEZ").Size();

  for (auto& c : caches_) c = settings_.useCache ? std::make_unique<NumberCache>() : nullptr;
}

void InvoicingImport::ReleaseLookups() {
  for (auto* q : {&qryArtikel_, &qryAuftrag_, &qryBestellung_, &qryKunde_, &qryMitarbeiter_, &qryLieferant_,
                  &qryAdressenRow_, &qryArtikelRow_, &qryAuftragRow_, &qryGruppe_, &qryGrZuord_, &qryKunLief_})
    q->reset();
  for (auto& c : caches_) c.reset();
}

NumberCache* InvoicingImport::Cache(CacheKind kind) { return caches_[static_cast<size_t>(kind)].get(); }

std::string InvoicingImport::AlignNumber(const std::string& key, int width) {
  const std::string t = TrimNumber(key);
  if (t.empty()) return t;
  for (char c : t)
    if (c < '0' || c > '9') return t;
  if (static_cast<int>(t.size()) >= width) return t;
  return std::string(static_cast<size_t>(width) - t.size(), ' ') + t;
}

int InvoicingImport::LookupLfdnr(const std::string& key, TRQDBQuery& query, NumberCache* cache, int width) {
  // An over-long key was never stored (its row was refused), also when a
  // step put it into the cache.
  if (width > 0 && static_cast<int>(key.size()) > width) return 0;
  int32_t found = 0;
  if (cache && cache->Find(key, found)) return found;
  DataSet& ds = query.GetDataSet();
  ds.Close();
  query.Params()[0].SetAsString(key);
  ds.Open();  // stays open until the next use
  return ds.Eof() ? 0 : static_cast<int>(ds.Field(0).AsInteger());
}

int InvoicingImport::ArtikelLfdnr(const std::string& nr) {
  return LookupLfdnr(AlignNumber(nr, artikelNrWidth_), *qryArtikel_, Cache(CacheKind::Articles), artikelNrWidth_);
}
int InvoicingImport::AuftragLfdnr(const std::string& nr) {
  return LookupLfdnr(AlignNumber(nr, auftragNrWidth_), *qryAuftrag_, Cache(CacheKind::Orders), auftragNrWidth_);
}
int InvoicingImport::BestellungLfdnr(const std::string& nr) {
  return LookupLfdnr(AlignNumber(nr, auftragNrWidth_), *qryBestellung_, Cache(CacheKind::PurchaseOrders),
                     auftragNrWidth_);
}
int InvoicingImport::KundeLfdnr(const std::string& nr) {
  return LookupLfdnr(AlignNumber(nr, nrWidth_), *qryKunde_, Cache(CacheKind::Customers), nrWidth_);
}
int InvoicingImport::LieferantLfdnr(const std::string& nr) {
  return LookupLfdnr(AlignNumber(nr, nrWidth_), *qryLieferant_, Cache(CacheKind::Suppliers), nrWidth_);
}
int InvoicingImport::MitarbeiterLfdnr(const std::string& nr) {
  return LookupLfdnr(AlignNumber(nr, nrWidth_), *qryMitarbeiter_, Cache(CacheKind::Employees), nrWidth_);
}

std::string InvoicingImport::StoredGroupName(const std::string& name) const {
  if (kurzBezWidth_ > 0 && name.size() > static_cast<size_t>(kurzBezWidth_))
    return name.substr(0, static_cast<size_t>(kurzBezWidth_));
  return name;
}

int InvoicingImport::GruppeLfdnr(const std::string& name) {
  // Groups are found by the name as it is stored (cut to KURZBEZ), so one
  // name gives one group with the cache on or off.
  const std::string kurzBez = StoredGroupName(name);
  int32_t found = 0;
  if (NumberCache* cache = Cache(CacheKind::Groups); cache && cache->Find(kurzBez, found)) return found;
  if (!qryGruppe_) {
    qryGruppe_ = provider_.CreateQuery("SELECT LFDNR\r\n\tFROM GRUPPEN\r\n\tWHERE UPPER(KURZBEZ) = :KURZBEZ");
    qryGruppe_->SetPrepared(true);
    qryGruppe_->SetSingleRow(true);
  }
  return LookupLfdnr(UpperIso8859_1(kurzBez), *qryGruppe_, nullptr, kurzBezWidth_);
}

bool InvoicingImport::RowExists(TRQDBQuery& check, std::initializer_list<Value> params) {
  DataSet& ds = check.GetDataSet();
  ds.Close();
  int i = 0;
  for (const Value& v : params) check.Params()[i++].SetValue(v);
  ds.Open();
  const bool exists = !ds.Eof();
  ds.Close();
  return exists;
}

bool InvoicingImport::GrZuordExists(int kundenLfdnr, int gruppeLfdnr) {
  // A pair still waiting to be written is written first: the database alone
  // says whether it took the row.
  if (std::find(grZuordPending_.begin(), grZuordPending_.end(), std::make_pair(kundenLfdnr, gruppeLfdnr)) !=
      grZuordPending_.end())
    ApplyGroupAssignments();
  if (grZuordInMemory_) return grZuordPairs_.Contains(kundenLfdnr, gruppeLfdnr);
  if (!qryGrZuord_) {
    qryGrZuord_ = provider_.CreateQuery(
        "SELECT LFDNR\r\n\tFROM GRZUORD\r\n\tWHERE KUNDENLFDNR = :KUNDENLFDNR AND\r\n\tGRUPPELFDNR = :GRUPPELFDNR");
    qryGrZuord_->SetPrepared(true);
    qryGrZuord_->SetSingleRow(true);
  }
  return RowExists(*qryGrZuord_, {Value::Integer(kundenLfdnr), Value::Integer(gruppeLfdnr)});
}

void InvoicingImport::BeginGroupAssignments(TRQClientDataSet& target, bool checked) {
  grZuordTarget_ = &target;
  grZuordPending_.clear();
  grZuordPairs_.Clear();
  grZuordInMemory_ = false;
  if (!checked || !settings_.useCache) return;
  // The target's pairs once, so that each check is answered from memory.
  auto q = provider_.CreateQuery("SELECT KUNDENLFDNR, GRUPPELFDNR FROM GRZUORD");
  for (q->Open(); !q->GetDataSet().Eof(); q->GetDataSet().Next()) {
    const DataField& k = q->GetDataSet().Field(0);
    const DataField& g = q->GetDataSet().Field(1);
    if (!k.IsNull() && !g.IsNull())
      grZuordPairs_.Add(static_cast<int32_t>(k.AsInteger()), static_cast<int32_t>(g.AsInteger()));
  }
  grZuordInMemory_ = true;
}

void InvoicingImport::AddGroupAssignment(int kundenLfdnr, int gruppeLfdnr) {
  grZuordPending_.emplace_back(kundenLfdnr, gruppeLfdnr);
}

void InvoicingImport::ApplyGroupAssignments() {
  if (!grZuordTarget_) return;
  std::vector<std::pair<int, int>> sent;
  sent.swap(grZuordPending_);
  const int refused = grZuordTarget_->ApplyUpdates();
  grZuordTarget_->EmptyDataSet();
  if (!grZuordInMemory_) return;
  // A refused row (in the reject log) is not in the table: with refusals
  // the database says which of the pairs it took.
  for (const auto& [k, g] : sent) {
    if (refused > 0) {
      grZuordInMemory_ = false;
      const bool written = GrZuordExists(k, g);
      grZuordInMemory_ = true;
      if (!written) continue;
    }
    grZuordPairs_.Add(k, g);
  }
}

void InvoicingImport::EndGroupAssignments() {
  ApplyGroupAssignments();
  DropGroupAssignments();
}

void InvoicingImport::AbandonGroupAssignments() {
  if (grZuordTarget_) WritePostedRows({grZuordTarget_});
  DropGroupAssignments();
}

void InvoicingImport::WritePostedRows(std::initializer_list<TRQClientDataSet*> datasets) noexcept {
  try {
    for (TRQClientDataSet* ds : datasets) {
      if (ds->GetState() == DataSet::State::Insert) ds->Cancel();
      ds->ApplyUpdates();
      ds->EmptyDataSet();
    }
  } catch (...) {
  }
}

void InvoicingImport::DropGroupAssignments() {
  grZuordTarget_ = nullptr;
  grZuordPending_.clear();
  grZuordPairs_.Clear();
  grZuordInMemory_ = false;
}

bool InvoicingImport::KunLiefExists(int kundenLfdnr, int zweitLfdnr) {
  if (!qryKunLief_) {
    qryKunLief_ = provider_.CreateQuery(
        "SELECT LFDNR\r\n\tFROM KUNLIEF\r\nWHERE KUNDENLFDNR       = :KUNDENLFDNR AND\r\n      LFDNRZWEITADRESSE = "
        ":LFDNRZWEITADRESSE");
    qryKunLief_->SetPrepared(true);
    qryKunLief_->SetSingleRow(true);
  }
  return RowExists(*qryKunLief_, {Value::Integer(kundenLfdnr), Value::Integer(zweitLfdnr)});
}

// ---------------------------------------------------------------- writing

void InvoicingImport::AppendWithLfdnr(DataSet& ds) {
  ds.Append();
  ds.FieldByName("LFDNR").SetAsInteger(sgenLfdnr.NextValue());
  const TDateTime now = Now();
  if (DataField* f = ds.FindField("ANGELEGTAM")) f->SetAsDateTime(now);
  if (DataField* f = ds.FindField("ANGELEGTVON")) f->SetAsString("ADM");
  if (DataField* f = ds.FindField("GEAENDERTAM")) f->SetAsDateTime(now);
  if (DataField* f = ds.FindField("GEAENDERTVON")) f->SetAsString("ADM");
}

int InvoicingImport::CountRecords(const std::string& table) {
  RequireSqlIdentifier(table);
  auto q = provider_.CreateQuery("SELECT COUNT(*) FROM " + table);
  q->Open();
  return static_cast<int>(q->GetDataSet().Field(0).AsInteger());
}

namespace {
// "DELETE FROM ADRESSEN ..." gives "ADRESSEN"; anything else "".
std::string DeletedTable(const std::string& sql) {
  static const std::string kDelete = "DELETE FROM ";
  if (sql.size() <= kDelete.size() || !std::equal(kDelete.begin(), kDelete.end(), sql.begin(), [](char a, char b) {
        return a == std::toupper(static_cast<unsigned char>(b));
      }))
    return {};
  size_t end = kDelete.size();
  while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
  return sql.substr(kDelete.size(), end - kDelete.size());
}
}  // namespace

void InvoicingImport::ExecuteSQL(const std::vector<std::string>& statements) {
  ui_.PushBusy();
  try {
    for (const auto& sql : statements) {
      // Deleted rows are counted, so the report can check the target's
      // counts after the run against what the run wrote.
      const std::string table = DeletedTable(sql);
      const int64_t before = table.empty() ? 0 : CountRecords(table);
      provider_.ExecSQL(sql);
      if (!table.empty()) deletedRows_[table] += before - CountRecords(table);
    }
  } catch (...) {
    ui_.PopBusy();
    throw;
  }
  ui_.PopBusy();
}

namespace {
// Key columns by which the old records are told apart: never cut, so two old
// records never merge into one (an over-long key refuses its row).
struct KeyColumn {
  const char* table;
  const char* column;
};
constexpr KeyColumn kKeyColumns[] = {
    {"ADRESSEN", "NR"},
    {"ARTIKEL", "ARTIKELNR"},
    {"AUFTRAG", "AUFTRAGNR"},
};

template <class Open>
std::unique_ptr<TRQClientDataSet> WithCutReports(Open open, InvoicingImport& imp, const std::string& table) {
  auto ds = open();
  const std::string name = ds->TableName().empty() ? table : ds->TableName();
  ds->SetTruncationHandler([&imp, name](const std::string& column, const std::string& full, int width) {
    imp.Logs().Cut(name, imp.LogKey(), column, full.size(), width);
  });
  std::vector<std::string> whole;
  for (const KeyColumn& k : kKeyColumns)
    if (UpperIso8859_1(name) == k.table) whole.emplace_back(k.column);
  // A refused row of a table without an old number column of its own is
  // named by the old record it came from (a position by its document and
  // position, a bill-of-materials line by its articles), not by its new key.
  if (whole.empty()) ds->SetRowKeySource([&imp] { return imp.LogKey(); });
  ds->SetWholeColumns(std::move(whole));
  return ds;
}
}  // namespace

std::unique_ptr<TRQClientDataSet> InvoicingImport::OpenAppendTable(const std::string& table) {
  return WithCutReports([&] { return nv::OpenAppendTable(provider_, table); }, *this, table);
}
std::unique_ptr<TRQClientDataSet> InvoicingImport::OpenTargetTable(const std::string& table) {
  return WithCutReports([&] { return nv::OpenTargetTable(provider_, table); }, *this, table);
}
std::unique_ptr<TRQClientDataSet> InvoicingImport::OpenTargetQuery(const std::string& sql) {
  return WithCutReports([&] { return nv::OpenTargetQuery(provider_, sql); }, *this, TableOfSelect(sql));
}

std::unique_ptr<paradox::Table> InvoicingImport::OpenTable(const std::filesystem::path& dir, const std::string& file) {
  std::unique_ptr<paradox::Table> t;
  ReopenTable(t, dir, file);
  return t;
}

void InvoicingImport::ReopenTable(std::unique_ptr<paradox::Table>& table, const std::filesystem::path& dir,
                                  const std::string& file) {
  table.reset();
  try {
    table = std::make_unique<paradox::Table>(dir, file);
    table->SetReadAhead(settings_.readAhead);
    // Once per table and field: characters the target's windows-1252 lacks.
    table->SetLossyFieldHandler([this, file](const std::string& field) {
      if (logs_)
        logs_->Warning(file, LogKey(), field,
                       "Zeichen ohne Entsprechung in windows-1252 wurden durch \"?\" ersetzt");
    });
  } catch (const std::exception& e) {
    std::string folder = dir.string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    throw Error(Format("Die Tabelle \"%0:s\" konnte nicht geöffnet werden.", {folder + Cp1252ToUtf8(file)}) +
                "\r\n\r\n" + e.what());
  }
}

const InvoicingImport::CopyPlan& InvoicingImport::CopyPlanFor(paradox::Table& source, DataSet& target) {
  // A plan holds while both sides still have the same fields under the
  // same names (a table or dataset opened anew may sit where an old one was).
  auto holds = [&](const CopyPlan& plan) {
    if (plan.sourceFields != source.FieldCount() || plan.targetFields != target.FieldCount()) return false;
    for (int i = 0; i < plan.sourceFields; ++i) {
      const CopyPair& p = plan.pairs[static_cast<size_t>(i)];
      const paradox::Field& src = source.FieldAt(i);
      if (&src != p.source || src.Name() != p.sourceName) return false;
      if (p.target && (&target.Field(p.targetIndex) != p.target || p.target->Name() != p.targetName)) return false;
    }
    return true;
  };
  for (auto it = copyPlans_.begin(); it != copyPlans_.end(); ++it)
    if (it->source == &source && it->target == &target) {
      if (holds(*it)) return *it;
      copyPlans_.erase(it);
      break;
    }
  CopyPlan plan;
  plan.source = &source;
  plan.target = &target;
  plan.sourceFields = source.FieldCount();
  plan.targetFields = target.FieldCount();
  for (int i = 0; i < plan.sourceFields; ++i) {
    paradox::Field& src = source.FieldAt(i);
    CopyPair pair{&src, target.FindField(src.Name()), -1, src.Name(), {}};
    if (pair.target)
      for (int j = 0; j < plan.targetFields; ++j)
        if (&target.Field(j) == pair.target) pair.targetIndex = j;
    if (pair.target && pair.targetIndex < 0) pair.target = nullptr;  // not one of the dataset's columns
    if (pair.target) pair.targetName = pair.target->Name();
    plan.pairs.push_back(pair);
  }
  copyPlans_.push_back(std::move(plan));
  return copyPlans_.back();
}

bool InvoicingImport::CopyFields(paradox::Table& source, DataSet& target, std::initializer_list<const char*> setByStep) {
  bool unreadable = false;
  // Named only in the rare warning: a file name per row would cost more
  // than most of the row's fields.
  const auto table = [&source] { return source.Path().filename().string(); };
  const CopyPlan& plan = CopyPlanFor(source, target);
  for (const CopyPair& pair : plan.pairs) {
    paradox::Field& src = *pair.source;
    DataField* dst = pair.target;
    if (!dst) continue;
    try {
      switch (dst->Type()) {
        case FieldType::Date:
        case FieldType::DateTime: {
          // Dates are copied when their text is a date of the system's format
          // with a year from 1900 to 2500; a text field holding such a date
          // counts as well. What is left out is named (the column stays
          // empty as before): an old date never goes without a word.
          const std::string shown = src.AsString();
          const bool named = std::none_of(setByStep.begin(), setByStep.end(),
                                          [&](const char* c) { return pair.targetName == c; });
          std::optional<TDateTime> value = ParseSystemDateTime(shown);
          if (!value) {
            if (named && !TrimNumber(shown).empty())
              Logs().Warning(table(), LogKey(), src.Name(),
                             "\"" + Cp1252ToUtf8(shown) + "\" ist kein Datum; der Wert wurde nicht übernommen");
            continue;
          }
          const int year = DecodeDateTime(*value).year;
          if (year < 1900 || year > 2500) {
            if (named)
              Logs().Warning(table(), LogKey(), src.Name(),
                             "Datum " + Cp1252ToUtf8(shown) +
                                 " liegt außerhalb der Jahre 1900 bis 2500; der Wert wurde nicht übernommen");
            continue;
          }
          const bool text = src.Type() == paradox::FieldType::Alpha || src.Type() == paradox::FieldType::Memo;
          dst->SetAsDateTime(text ? *value : src.AsDateTime());
          break;
        }
        default: {
          const Value v = SourceValue(src.Value(), dst->Type());
          if (const std::string why = WhyColumnCannotHold(v, dst->Def()); !why.empty()) {
            Logs().Warning(table(), LogKey(), src.Name(), why + "; der Wert wurde nicht übernommen");
            continue;
          }
          dst->SetValue(v);
        }
      }
    } catch (const paradox::ParadoxValueError& e) {
      // A value that cannot be read leaves its field out; the record is
      // imported and the value named in the warning log.
      unreadable = true;
      NameUnreadable(source, src, e.what());
    } catch (const ELogWrite&) {
      throw;
    } catch (const std::exception& e) {
      Logs().Warning(table(), LogKey(), src.Name(), std::string(e.what()) + "; der Wert wurde nicht übernommen");
    }
  }
  return unreadable;
}

void InvoicingImport::NameUnreadable(const paradox::Table& source, const paradox::Field& field,
                                     const std::string& reason) {
  Logs().Unreadable(source.Path().filename().string(), LogKey(), field.Name(), reason);
}

Value InvoicingImport::ReadValue(const paradox::Table& source, const paradox::Field& field, FieldType target) {
  try {
    return SourceValue(field.Value(), target);
  } catch (const paradox::ParadoxValueError& e) {
    NameUnreadable(source, field, e.what());
    return Value();
  }
}

std::string InvoicingImport::ReadText(const paradox::Table& source, const paradox::Field& field) {
  try {
    return field.AsString();
  } catch (const paradox::ParadoxValueError& e) {
    NameUnreadable(source, field, e.what());
    return {};
  }
}

double InvoicingImport::ReadFloat(const paradox::Table& source, const paradox::Field& field) {
  try {
    return field.AsFloat();
  } catch (const paradox::ParadoxValueError& e) {
    NameUnreadable(source, field, e.what());
    return 0;
  }
}

std::optional<TDateTime> InvoicingImport::ReadDateTime(const paradox::Table& source, const paradox::Field& field,
                                                       bool copiedToo) {
  if (field.IsNull()) return std::nullopt;
  try {
    return field.AsDateTime();
  } catch (const paradox::ParadoxValueError& e) {
    if (!copiedToo) NameUnreadable(source, field, e.what());
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- batches

void InvoicingImport::BeginBatch() {
  if (settings_.commitInBatches && !provider_.InTransaction()) provider_.StartTransaction();
}

void InvoicingImport::CommitBatch() {
  // Nothing written since the last commit: nothing to commit (on a database
  // with forced writes every commit waits for the disk). Written rows wait
  // for some flush points more: each commit writes the pages its rows
  // touched, and the same index and data pages would be written again at
  // the next one. An error or a stop commits them (EndBatch) before it is
  // reported.
  if (!settings_.commitInBatches || !provider_.InTransaction() || !provider_.WroteInTransaction()) return;
  if (++flushPointsSinceCommit_ < kFlushPointsPerCommit) return;
  flushPointsSinceCommit_ = 0;
  provider_.Commit();
  if (logs_) logs_->Committed();
  provider_.StartTransaction();
}

void InvoicingImport::EndBatch() {
  flushPointsSinceCommit_ = 0;
  if (settings_.commitInBatches && provider_.InTransaction()) {
    provider_.Commit();
    if (logs_) logs_->Committed();
  }
}

void InvoicingImport::ProcessMessages() {
  CommitBatch();
  KeepResponsive();
}

void InvoicingImport::KeepResponsive() {
  ui_.ProcessMessages();
  if (StopRequested && StopRequested()) throw EImportStopped();
}

// ---------------------------------------------------------------- counters

InvoicingImport::CounterStat& InvoicingImport::StatFor(Panel panel) {
  for (auto& s : stats_)
    if (s.panel == panel) return s;
  stats_.push_back(CounterStat{panel});
  return stats_.back();
}

// Every tick gives the time since the previous tick of any counter to one
// line, so nested counters (contact persons inside customers) never count the
// same second twice and the lines add up to the counted part of the run.
void InvoicingImport::TickInto(CounterStat* s) {
  const auto now = std::chrono::steady_clock::now();
  if (s && ticking_) s->seconds += std::chrono::duration<double>(now - lastTick_).count();
  fb::AttributeServerCalls(s && ticking_ ? static_cast<int>(s->panel) : -1);
  lastTick_ = now;
  ticking_ = true;
}

void InvoicingImport::StartCounter(std::optional<Panel> panel, std::optional<Panel> totalPanel, int64_t total) {
  if (panel) {
    // What ran since the last counted record (a step's last writes, a pass
    // without counter) belongs to the line counted before.
    TickInto(currentPanel_ ? &StatFor(*currentPanel_) : nullptr);
    currentPanel_ = panel;
    ui_.SetPanelText(*panel, "0");
    CounterStat& s = StatFor(*panel);
    s.total = totalPanel ? total : -1;
  }
  currentCount_ = 0;
  if (totalPanel) ui_.SetPanelText(*totalPanel, WithThousands(total));
}

void InvoicingImport::StepCounter(std::optional<Panel> panel) {
  if (!panel) {
    ++currentCount_;
    if (currentPanel_) {
      ui_.SetPanelText(*currentPanel_, WithThousands(currentCount_));
      CounterStat& s = StatFor(*currentPanel_);
      s.processed = currentCount_;
      TickInto(&s);
    }
    return;
  }
  // Continue from what the panel shows (thousands separators removed).
  std::string digits;
  for (char c : ui_.PanelText(*panel))
    if (c != '.') digits.push_back(c);
  int64_t n = 0;
  bool ok = !digits.empty();
  for (char c : digits) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    n = n * 10 + (c - '0');
  }
  ui_.SetPanelText(*panel, WithThousands((ok ? n : 0) + 1));
  CounterStat& s = StatFor(*panel);
  ++s.processed;
  TickInto(&s);
}

}  // namespace nv
