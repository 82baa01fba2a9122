#include "import_mail/pk_linker.h"

#include "import_common/run_logs.h"

#include "db/provider.h"
#include "db/query.h"
#include "platform/windows_paths.h"

namespace nv {
namespace {

struct LinkTableEntry {
  int code;
  LinkTableName names;
};

// Object type codes: the kind of a link's target and, as source type, the
// link table with its source column.
constexpr LinkTableEntry kLinkTables[] = {
    {10, {"ADRESSENZUORD", "ADRESSENLFDNR"}},       {20, {"ANSPRECHZUORD", "ANSPRECHLFDNR"}},
    {30, {"AUFGABENZUORD", "AUFGABENLFDNR"}},       {40, {"TERMINEZUORD", "TERMINELFDNR"}},
    {45, {"TERMINEZUORD2", "TERMINELFDNR"}},        {50, {"KONTAKTEZUORD", "KONTAKTELFDNR"}},
    {60, {"EMAILSZUORD", "EMAILSLFDNR"}},           {70, {"DOKUMENTEZUORD", "DOKUMENTELFDNR"}},
    {80, {"TEXTEZUORD", "TEXTELFDNR"}},             {90, {"PROJEKTEZUORD", "PROJEKTELFDNR"}},
    {100, {"AUFTRAGZUORD", "AUFTRAGLFDNR"}},        {110, {"ARTIKELZUORD", "ARTIKELLFDNR"}},
    {120, {"OFFPOSZUORD", "OFFPOSLFDNR"}},          {130, {"UMSATZZUORD", "UMSATZLFDNR"}},
    {140, {"WERBEAKTIONENZUORD", "WERBEAKTIONENLFDNR"}}, {150, {"WERBESESSIONSZUORD", "WERBESESSIONSLFDNR"}},
};

constexpr int kSourceTypeEMail = 60;
constexpr int kTargetTypeAddress = 10;
constexpr int kTargetTypeContactPerson = 20;

}  // namespace

LinkTableName LinkTableOf(int objectType) {
  for (const auto& e : kLinkTables)
    if (e.code == objectType) return e.names;
  return {"", ""};
}

TosPkLinker::TosPkLinker(TRQDBProvider& provider) : provider_(provider) {}

TosPkLinker::~TosPkLinker() { FreeQueries(); }

void TosPkLinker::Clear() {
  sourceLfdnr_ = targetLfdnr_ = sourceType_ = targetType_ = 0;
  text_.clear();
}

void TosPkLinker::FreeQueries() {
  for (auto* q : {&insert_, &exists_, &targets_, &countType_}) q->reset();
  cachedType_ = -1;
}

LinkTableName TosPkLinker::Names() const {
  const LinkTableName n = LinkTableOf(sourceType_);
  // An unknown source type has no table; the statement built from it fails
  // on the server as any other statement error would.
  return n;
}

TRQDBQuery& TosPkLinker::Cached(std::unique_ptr<TRQDBQuery>& slot, const std::string& sql) {
  if (cachedType_ != sourceType_) {
    FreeQueries();
    cachedType_ = sourceType_;
  }
  if (!slot) {
    slot = provider_.CreateQuery(sql);
    slot->SetPrepared(true);
  }
  return *slot;
}

int TosPkLinker::Scalar(TRQDBQuery& query) {
  DataSet& ds = query.GetDataSet();
  if (ds.Active()) ds.Close();
  query.SetSingleRow(true);  // a count is one row
  query.Open();
  const int value = ds.Eof() ? 0 : static_cast<int>(ds.Field(0).AsInteger());
  ds.Close();
  return value;
}

bool TosPkLinker::Add() {
  lastError_.clear();
  if (sourceLfdnr_ == 0 || targetLfdnr_ == 0) {
    lastError_ = "Quelle oder Ziel ist 0";
    return false;
  }
  try {
    const LinkTableName n = Names();
    const std::string table = n.table, column = n.sourceColumn;
    // The first link of a source is its master: the statement looks at the
    // source's links itself, so a link costs one call instead of a count
    // before the insert.
    TRQDBQuery& insert = Cached(insert_, "INSERT INTO " + table + "\r\n  (LFDNR, " + column +
                                             ", ZIELLFDNR, ZIELTYP, MASTER, TEXT)\r\nVALUES\r\n"
                                             "  (GEN_ID(GEN_LFDNR, 1), :SOURCE, :TARGET, :TARGETTYPE,\r\n"
                                             "   (SELECT IIF(COUNT(*) = 0, 1, 0) FROM " + table + " WHERE " + column +
                                             " = :SOURCE), :TEXT)");
    insert.Params().ParamByName("SOURCE").SetAsInteger(sourceLfdnr_);
    insert.Params().ParamByName("TARGET").SetAsInteger(targetLfdnr_);
    insert.Params().ParamByName("TARGETTYPE").SetAsInteger(targetType_);
    if (Trim(text_).empty())
      insert.Params().ParamByName("TEXT").Clear();
    else
      insert.Params().ParamByName("TEXT").SetAsString(text_);
    insert.ExecSQL();
    // Outside a transaction the statement committed on its own.
    if (logs_) logs_->Applied(table, 1, 0, !provider_.InTransaction());
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return false;
  }
  return true;
}

bool TosPkLinker::Exists() {
  const LinkTableName n = Names();
  TRQDBQuery& q = Cached(exists_, std::string("SELECT COUNT(LFDNR)\r\n\tFROM ") + n.table + "\r\nWHERE " +
                                      n.sourceColumn + " = :SOURCE AND\r\n      ZIELLFDNR = :TARGET AND\r\n"
                                      "      ZIELTYP = :TARGETTYPE");
  q.Params().ParamByName("SOURCE").SetAsInteger(sourceLfdnr_);
  q.Params().ParamByName("TARGET").SetAsInteger(targetLfdnr_);
  q.Params().ParamByName("TARGETTYPE").SetAsInteger(targetType_);
  return Scalar(q) > 0;
}

std::vector<int64_t> TosPkLinker::GetTargets() {
  const LinkTableName n = Names();
  TRQDBQuery& q = Cached(targets_, std::string("SELECT ZIELLFDNR\r\n\tFROM ") + n.table + "\r\nWHERE " +
                                       n.sourceColumn + " = :SOURCE AND\r\n      ZIELTYP = :TARGETTYPE");
  q.Params().ParamByName("SOURCE").SetAsInteger(sourceLfdnr_);
  q.Params().ParamByName("TARGETTYPE").SetAsInteger(targetType_);
  DataSet& ds = q.GetDataSet();
  if (ds.Active()) ds.Close();
  std::vector<int64_t> out;
  for (q.Open(); !ds.Eof(); ds.Next()) out.push_back(ds.Field(0).AsInteger());
  ds.Close();
  return out;
}

void TosPkLinker::Delete() {
  const LinkTableName n = Names();
  const std::string table = n.table, column = n.sourceColumn;
  auto del = provider_.CreateQuery("DELETE FROM " + table + "\r\nWHERE " + column +
                                   " = :SOURCE AND\r\n      ZIELTYP = :TARGETTYPE AND\r\n      ZIELLFDNR = :TARGET");
  del->Params().ParamByName("SOURCE").SetAsInteger(sourceLfdnr_);
  del->Params().ParamByName("TARGETTYPE").SetAsInteger(targetType_);
  del->Params().ParamByName("TARGET").SetAsInteger(targetLfdnr_);
  del->ExecSQL();
  if (sourceType_ == kSourceTypeEMail && targetType_ == kTargetTypeAddress) {
    // The e-mail's links to the contact persons of that address go too.
    auto persons = provider_.CreateQuery(
        "DELETE FROM " + table + "\r\nWHERE " + table + "." + column + " = :SOURCE AND\r\n      " + table +
        ".ZIELTYP = :PERSONTYPE AND\r\n      " + table +
        ".ZIELLFDNR IN (SELECT ANSPRECH.LFDNR FROM ANSPRECH\r\n                         WHERE "
        "ANSPRECH.ADRESSENLFDNR = :ADDRESS)");
    persons->Params().ParamByName("SOURCE").SetAsInteger(sourceLfdnr_);
    persons->Params().ParamByName("PERSONTYPE").SetAsInteger(kTargetTypeContactPerson);
    persons->Params().ParamByName("ADDRESS").SetAsInteger(targetLfdnr_);
    persons->ExecSQL();
  }
}

int TosPkLinker::Count(int targetType) {
  const LinkTableName n = Names();
  std::string sql = std::string("SELECT COUNT(*)\r\n\tFROM ") + n.table + "\r\nWHERE " + n.sourceColumn + " = :SOURCE";
  if (targetType != 0) sql += " AND\r\n      ZIELTYP = :TARGETTYPE";
  auto q = provider_.CreateQuery(sql);
  q->Params().ParamByName("SOURCE").SetAsInteger(sourceLfdnr_);
  if (targetType != 0) q->Params().ParamByName("TARGETTYPE").SetAsInteger(targetType);
  return Scalar(*q);
}

}  // namespace nv
