#include "import_mail/folder_roots.h"

#include <exception>

#include "db/query.h"
#include "import_mail/mail_import.h"

namespace nv {

MailFolderRoots::MailFolderRoots(TdmMailImport& module) : module_(module) {}

MailFolderRoots::~MailFolderRoots() = default;

std::optional<int> MailFolderRoots::Of(int folderKey) {
  if (const auto it = roots_.find(folderKey); it != roots_.end()) return it->second;
  const std::optional<int> root = Ask(folderKey);
  roots_.emplace(folderKey, root);
  return root;
}

std::optional<int> MailFolderRoots::Ask(int folderKey) {
  if (!usable_) return std::nullopt;
  try {
    if (!query_) {
      query_ = module_.CreateImportQuery("SELECT P.IPARENTLFDNR FROM PRC_MAILBAUM_STAMM(:ORDNER) P");
      query_->SetPrepared(true);
    }
    DataSet& ds = query_->GetDataSet();
    if (ds.Active()) ds.Close();
    query_->Params().ParamByName("ORDNER").SetAsInteger(folderKey);
    // The closing statement takes the answer as a single value: no row gives
    // NULL there, two rows an error. Only one row is written ahead.
    std::optional<int> root;
    int rows = 0;
    for (query_->Open(); !ds.Eof() && rows < 2; ds.Next()) {
      ++rows;
      if (!ds.Field(0).IsNull()) root = static_cast<int>(ds.Field(0).AsInteger());
    }
    ds.Close();
    return rows == 1 ? root : std::nullopt;
  } catch (const std::exception&) {
    // A target without the procedure: the closing statement reports it.
    usable_ = false;
    query_.reset();
    return std::nullopt;
  }
}

void MailFolderRoots::Recheck(int firstKey, int lastKey) {
  if (firstKey > lastKey) return;
  std::unique_ptr<TRQDBQuery> empty;
  for (auto& [folder, root] : roots_) {
    if (!root) continue;
    const std::optional<int> now = Ask(folder);
    if (now == root) continue;
    if (!empty) {
      empty = module_.CreateImportQuery(
          "UPDATE EMAILS SET STAMMLFDNR = NULL\r\nWHERE ORDNERLFDNR = :ORDNER AND LFDNR BETWEEN :ERSTE AND :LETZTE");
      empty->SetPrepared(true);
    }
    empty->Params().ParamByName("ORDNER").SetAsInteger(folder);
    empty->Params().ParamByName("ERSTE").SetAsInteger(firstKey);
    empty->Params().ParamByName("LETZTE").SetAsInteger(lastKey);
    empty->ExecSQL();
    root = now;
  }
}

}  // namespace nv
