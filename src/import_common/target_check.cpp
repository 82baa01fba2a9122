#include "import_common/target_check.h"

#include <sys/stat.h>

#include <exception>

#include "db/provider.h"
#include "db/query.h"
#include "platform/cp1252.h"
#include "platform/delphi_format.h"

namespace nv {

namespace {

std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

TargetCheck::TargetCheck(TRQDBProvider& db) : db_(db) {
  remote_ = db.Attachment().Remote();
  if (remote_) return;
  // The engine's own name of the file, else the name it was opened by.
  std::string engineName;
  try {
    auto q = db.CreateQuery("SELECT MON$DATABASE_NAME FROM MON$DATABASE");
    q->Open();
    engineName = q->GetDataSet().Field(0).AsString();
  } catch (const std::exception&) {
    // the name it was opened by must do
  }
  for (const std::string& name : {engineName, db.Database()}) {
    if (name.empty()) continue;
    identity_ = FileIdentity(name);
    if (identity_) {
      file_ = name;
      return;
    }
  }
}

std::string TargetCheck::Problem() const {
  if (!remote_) {
    if (!identity_) return {};  // a file this program cannot see by its name: nothing to compare
    const auto now = FileIdentity(file_);
    if (!now)
      return Format("Die Zieldatenbank %s gibt es nicht mehr: sie wurde während des Imports gelöscht oder "
                    "verschoben. Was der Import geschrieben hat, ist nicht in einer Datenbankdatei gespeichert.",
                    {Cp1252ToUtf8(file_)});
    if (*now != *identity_)
      return Format("Die Zieldatenbank %s ist nicht mehr die Datei, in die der Import geschrieben hat: sie wurde "
                    "während des Imports ersetzt.",
                    {Cp1252ToUtf8(file_)});
    return {};
  }
  try {
    auto probe = db_.Clone();
    probe->Open();
    probe->Close();
  } catch (const std::exception& e) {
    return Format("Die Zieldatenbank %0:s ist nach dem Import nicht mehr erreichbar: %1:s", {Cp1252ToUtf8(db_.Database()), e.what()});
  }
  return {};
}

}  // namespace nv
