// The folder tree: the system folders with their fixed keys, folder paths of
// the old data turned into keys (creating folders on the way), and the
// root key of every folder.
#include "import_common/run_logs.h"
#include "import_mail/mail_import.h"
#include "paradox/directory_query.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"

namespace nv {
namespace {

struct SystemFolder {
  int key;
  int parent;  // 0: none
  const char* name;  // UTF-8
};

// In the order they are written.
constexpr SystemFolder kSystemFolders[] = {
    {-1, 0, "Nachricht nach dem Senden löschen"}, {1, 0, "Norvane Posthaus"}, {2, 1, "Private Ordner"},
    {3, 2, "Gesendet"}, {4, 2, "Papierkorb"}, {5, 2, "Entwürfe"}, {6, 2, "Postausgang"}, {7, 2, "Posteingang"}};

// The five folders an old path may start with.
constexpr int kPathRoots[] = {3, 4, 6, 5, 7};

constexpr size_t kNameWidth = 80;  // MAILBAUM.BEZEICHNUNG

std::string Cp(const char* utf8) { return Utf8ToCp1252(utf8); }

const char* SystemName(int key) {
  for (const SystemFolder& f : kSystemFolders)
    if (f.key == key) return f.name;
  return "";
}

}  // namespace

void TdmMailImport::PrepareSystemFolders() {
  folderKeys_.clear();
  if (TableIsEmpty("MAILBAUM")) {
    auto insert = provider_.CreateQuery(
        "INSERT INTO MAILBAUM\r\n   (LFDNR, VATERLFDNR, BEZEICHNUNG)\r\nVALUES   (:LFDNR, :VATERLFDNR, :BEZEICHNUNG)");
    for (const SystemFolder& f : kSystemFolders) {
      insert->Params()[0].SetAsInteger(f.key);
      if (f.parent == 0) insert->Params()[1].Clear(); else insert->Params()[1].SetAsInteger(f.parent);
      insert->Params()[2].SetAsString(Cp(f.name));
      try {
        insert->ExecSQL();
        if (logs_) logs_->Written("MAILBAUM", 1);
      } catch (const std::exception&) {
        // a row that exists already stays as it is
      }
    }
    return;
  }
  try {
    provider_.ExecSQL("UPDATE MAILBAUM SET VATERLFDNR = NULL WHERE LFDNR = 1");
  } catch (const std::exception&) {
  }
  auto rename = provider_.CreateQuery(
      "UPDATE MAILBAUM\r\nSET BEZEICHNUNG = :BEZEICHNUNG,\r\n    BENUTZERLFDNR = NULL\r\nWHERE LFDNR = :LFDNR");
  for (const SystemFolder& f : kSystemFolders) {
    rename->Params().ParamByName("BEZEICHNUNG").SetAsString(Cp(f.name));
    rename->Params().ParamByName("LFDNR").SetAsInteger(f.key);
    try {
      rename->ExecSQL();
    } catch (const std::exception&) {
      // a missing system folder is not created here
    }
  }
}

int TdmMailImport::FindOrCreateFolder(const std::string& folderName, int userKey, bool create, int parentKey) {
  std::string name = folderName;
  if (name.size() > kNameWidth) {
    // Looked up and stored as the column holds it, so one old name gives one folder.
    if (logs_ && create) logs_->Cut("MAILBAUM", lastKey_, "BEZEICHNUNG", name.size(), static_cast<int>(kNameWidth));
    name.resize(kNameWidth);
  }
  const auto known = std::make_tuple(parentKey, userKey, UpperIso8859_1(name));
  if (const auto it = folderKeys_.find(known); it != folderKeys_.end()) return it->second;
  if (!qryMailTree_) {
    qryMailTree_ = provider_.CreateQuery(
        "SELECT * FROM MAILBAUM\r\nWHERE (UPPER(BEZEICHNUNG) = :BEZEICHNUNG) AND\r\n      (VATERLFDNR = :VATERLFDNR) AND\r\n"
        "      ((BENUTZERLFDNR IS NULL) OR (BENUTZERLFDNR = :BENUTZERLFDNR))");
    qryMailTree_->SetPrepared(true);
    qryMailTree_->SetSingleRow(true);
  }
  DataSet& ds = qryMailTree_->GetDataSet();
  if (ds.Active()) ds.Close();
  qryMailTree_->Params().ParamByName("VATERLFDNR").SetAsInteger(parentKey);
  qryMailTree_->Params().ParamByName("BEZEICHNUNG").SetAsString(UpperIso8859_1(name));
  qryMailTree_->Params().ParamByName("BENUTZERLFDNR").SetAsInteger(userKey);
  qryMailTree_->Open();
  if (!ds.Eof()) {
    const int key = static_cast<int>(ds.FieldByName("LFDNR").AsInteger());
    ds.Close();
    folderKeys_.emplace(known, key);
    return key;
  }
  ds.Close();
  if (!create) return 0;

  if (!qryMailTreeInsert_) {
    qryMailTreeInsert_ = provider_.CreateQuery(
        "INSERT INTO MAILBAUM (LFDNR, VATERLFDNR, BENUTZERLFDNR, BEZEICHNUNG, MAXTAGEANZ, STAMMLFDNR)\r\n"
        "VALUES (:LFDNR, :VATERLFDNR, :BENUTZERLFDNR, :BEZEICHNUNG, :MAXTAGEANZ, :STAMMLFDNR)");
    qryMailTreeInsert_->SetPrepared(true);
  }
  const int key = genLfdNr.NextValue();
  TParams& p = qryMailTreeInsert_->Params();
  p.ParamByName("LFDNR").SetAsInteger(key);
  p.ParamByName("VATERLFDNR").SetAsInteger(parentKey);
  p.ParamByName("BENUTZERLFDNR").SetAsInteger(userKey);
  p.ParamByName("BEZEICHNUNG").SetAsString(name);
  p.ParamByName("MAXTAGEANZ").Clear();
  p.ParamByName("STAMMLFDNR").Clear();
  qryMailTreeInsert_->ExecSQL();
  folderKeys_.emplace(known, key);
  if (logs_) logs_->Written("MAILBAUM", 1);
  IncCounter(TImportCounter::imcMailTree);
  return key;
}

int TdmMailImport::ResolveFolder(const std::string& folderPath, int userKey, bool create) {
  std::string path = folderPath;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) return 0;
  const std::string privatePrefix = UpperIso8859_1(Cp("Private Ordner\\"));
  if (UpperIso8859_1(path.substr(0, privatePrefix.size())) == privatePrefix) path.erase(0, privatePrefix.size());
  const std::string upper = UpperIso8859_1(path);
  for (int key : kPathRoots)
    if (upper == UpperIso8859_1(Cp(SystemName(key)))) return key;

  const size_t slash = path.find('\\');
  if (slash == std::string::npos) return 0;
  int key = ResolveFolder(path.substr(0, slash), userKey, create);
  std::string rest = path.substr(slash + 1);
  while (key > 0 && !rest.empty()) {
    const size_t next = rest.find('\\');
    const std::string name = rest.substr(0, next);
    rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
    key = FindOrCreateFolder(name, userKey, create, key);
  }
  return key;
}

void TdmMailImport::ImportFolders() {
  KeyProgress("");
  PrepareSystemFolders();
  const int tables = ImportMailArchive ? 5 : 3;
  // One transaction for the lookups and inserts of the step: each lookup
  // sees the folders made before it, and what was made stays also when a
  // later path fails.
  provider_.StartTransaction();
  try {
    ResolveUserFolders(tables);
  } catch (...) {
    try {
      provider_.Commit();
    } catch (const std::exception&) {
      // the step's error is the one to report
    }
    throw;
  }
  provider_.Commit();
  KeyProgress("");
  ExecImportSQL(0,
                "UPDATE MAILBAUM M\r\nSET M.STAMMLFDNR = (SELECT P.iParentLfdnr FROM PRC_MAILBAUM_STAMM(M.LFDNR) P)\r\n"
                "WHERE M.STAMMLFDNR IS NULL");
}

void TdmMailImport::ResolveUserFolders(int tables) {
  for (int i = 0; i < LnkUserImport.Count(); ++i) {
    const std::string oldUser = LnkUserImport.Names(i);
    const int userKey = static_cast<int>(LnkUserImport.IntValueFromIndex(i));
    int64_t oldNumber = 0;
    try {
      oldNumber = std::stoll(oldUser);
    } catch (const std::exception&) {
      continue;  // no old number: no folders of its own
    }
    for (int t = 0; t < tables; ++t) {
      const char* file = kMailTableFiles[t];
      if (!SourceExists(pdx_->MailDir(), file)) continue;
      std::vector<std::string> folders;
      try {
        folders = paradox::GroupedValues(
            pdx_->MailDir(), file, "Ordner",
            {{"Benutzer", paradox::QueryCondition::Op::Equal, paradox::FieldValue(oldNumber)},
             {"Ordner", paradox::QueryCondition::Op::NotEqual, paradox::FieldValue(std::string(kCounterRowFolder))}});
      } catch (const std::exception& e) {
        throw Error(Format("Die Tabelle \"%0:s\" konnte nicht gelesen werden.",
                           {pdx_->MailDir() + "/" + file}) + "\r\n\r\n" + e.what());
      }
      for (const std::string& folder : folders) {
        KeyProgress(folder);
        ResolveFolder(folder, userKey, true);
      }
    }
  }
}

}  // namespace nv
